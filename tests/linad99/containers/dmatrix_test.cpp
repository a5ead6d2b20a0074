// Constant double matrices: ragged allocation, empty states, shared row
// arrays and their holder counts, sub-range views, assignment rules, shifts,
// fills, selection, the lower-triangle matrix, element counts, and every
// fatal report with its exact text and status.
#include <fvar.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// Builds an index vector whose range starts at lb, so ints(0, {4, 2}) is indexed 0..1 and v(0) is
// 4. The range matters as much as the values: the ragged constructors compare it with the row
// range, and tests pick lb to match that range or to miss it on purpose.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// A full matrix whose element (i, j) holds 10 * i + j.
dmatrix numbered(int nrl, int nrh, int ncl, int nch) {
  dmatrix x(nrl, nrh, ncl, nch);
  // The digits tell where a cell came from, even after a shift or a selection: numbered(1, 5, 1,
  // 2)(3, 1) is 31. Tests keep the columns within one digit so that row and column stay readable.
  for (int i = nrl; i <= nrh; ++i)
    for (int j = ncl; j <= nch; ++j) x(i, j) = 10.0 * i + j;
  return x;
}

// Takes the bounds from the row itself, so a row with range 1..0 gives an empty vector. The result
// starts at 0 whatever the row's lower bound, so comparing two results checks the values but not
// the column numbering.
std::vector<double> row_values(const dvector& row) {
  std::vector<double> out;
  for (int j = row.indexmin(); j <= row.indexmax(); ++j) out.push_back(row.elem(j));
  return out;
}

// Shape records of row vectors in use: every allocated or shared row block
// holds one, so a count back at its starting value means every row was freed.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }

// Expected state of one row. An unallocated row is written {1, 0, false}, because those are the
// bounds it reports, whatever empty range was asked for.
struct row_bounds {
  int lb, ub;
  bool allocated;
};

// Checks the row range before any row is read, because elem() is the unchecked access and the loop
// below must not run past the row array. A failed ASSERT leaves this helper but not the calling
// test.
void expect_rows(const dmatrix& x, int nrl, const std::vector<row_bounds>& rows) {
  ASSERT_EQ(x.rowmin(), nrl);
  ASSERT_EQ(x.rowmax(), nrl + static_cast<int>(rows.size()) - 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const dvector& row = x.elem(nrl + static_cast<int>(k));
    EXPECT_EQ(row.indexmin(), rows[k].lb) << "row " << k;
    EXPECT_EQ(row.indexmax(), rows[k].ub) << "row " << k;
    EXPECT_EQ(row.allocated() != 0, rows[k].allocated) << "row " << k;
  }
}

}  // namespace

TEST(Dmatrix, RaggedAllocationsGiveEachRowItsOwnColumns) {
  // Rows of lengths 3, 1 and 0 through each ragged form; an empty row range
  // of a dvector leaves that row unallocated (1..0).
  const std::vector<row_bounds> ragged = {{1, 3, true}, {3, 3, true}, {1, 0, false}};
  // The third row is empty in each form but is asked for differently: 5..4 in the first, 1..0 in
  // the second and 4..3 in the third. All three must end up as the same unallocated 1..0 row.
  const dmatrix forms[] = {
      dmatrix(1, 3, ints(1, {1, 3, 5}), ints(1, {3, 3, 4})),
      dmatrix(1, 3, 1, ints(1, {3, 1, 0})),
      dmatrix(1, 3, ints(1, {1, 3, 4}), 3),
  };
  for (const dmatrix& x : forms) {
    ASSERT_NE(x.get_shape(), nullptr);
    EXPECT_EQ(x.rowsize(), 3);
    EXPECT_EQ(x.colmin(), 1);  // the first row's range, not one over all rows
    EXPECT_EQ(x.colmax(), 3);
    EXPECT_EQ(x.colsize(), 3);
    // The count adds the lengths of the rows: 3 + 1 + 0.
    EXPECT_EQ(size_count(x), 4);
  }
  expect_rows(forms[0], 1, ragged);
  // With a common first column the middle row is 1..1, where the other two forms give 3..3. The
  // length is the same, so the size checks above can't tell them apart.
  expect_rows(forms[1], 1, {{1, 3, true}, {1, 1, true}, {1, 0, false}});
  expect_rows(forms[2], 1, ragged);

  // The first column moves with the row while the last stays at 3. The column queries still answer
  // 1 and 3, since the first row happens to be the widest.
  dmatrix triangle(1, 3, ints(1, {1, 2, 3}), ints(1, {3, 3, 3}));
  expect_rows(triangle, 1, {{1, 3, true}, {2, 3, true}, {3, 3, true}});
  EXPECT_EQ(triangle.colmin(), 1);
  EXPECT_EQ(triangle.colmax(), 3);

  dmatrix full(-1, 1, 0, 1);
  expect_rows(full, -1, {{0, 1, true}, {0, 1, true}, {0, 1, true}});
  EXPECT_EQ(full.rowsize(), 3);
  EXPECT_EQ(full.colsize(), 2);
  EXPECT_EQ(size_count(full), 6);

  // Given a row range alone, the matrix has its row array but no cells. Its rows are there to be
  // read, each one unallocated.
  dmatrix bare(2, 4);
  expect_rows(bare, 2, {{1, 0, false}, {1, 0, false}, {1, 0, false}});
  EXPECT_EQ(size_count(bare), 0);
}

TEST(Dmatrix, EveryWayToAnEmptyMatrixGivesRowsOneToZero) {
  // deallocate() on its own keeps the old row bounds, here 1..2. The following allocate() without
  // arguments is what resets them to 1..0, so both calls are needed for this entry to match the
  // others.
  dmatrix emptied(1, 2, 1, 2);
  emptied.deallocate();
  emptied.allocate();
  testing::internal::CaptureStderr();  // copies of empty matrices warn
  // The empty-range test comes before the index vectors are compared.
  const dmatrix empties[] = {dmatrix(),
                             dmatrix(3, 1),
                             dmatrix(3, 1, 1, 2),
                             dmatrix(3, 1, ints(0, {1}), ints(0, {1})),
                             dmatrix(3, 1, 1, ints(0, {1})),
                             dmatrix(3, 1, ints(0, {1}), 2),
                             emptied};
  for (const dmatrix& x : empties) {
    EXPECT_EQ(x.rowmin(), 1);
    EXPECT_EQ(x.rowmax(), 0);
    EXPECT_EQ(x.rowsize(), 0);
    EXPECT_EQ(x.get_shape(), nullptr);
    EXPECT_EQ(size_count(x), 0);
  }
  // The text is dropped because the number of warnings is not the subject here. The capture still
  // has to be closed, since googletest allows one stderr capture at a time.
  testing::internal::GetCapturedStderr();
}

TEST(Dmatrix, CopiesShareTheRowArrayAndTheLastHolderFreesIt) {
  // The record pool is shared by the whole process, so the tests compare with a starting count and
  // don't expect an absolute number.
  const int records_before = row_records_in_use();
  {
    // Created with new so that it can be destroyed while the other two matrices still hold its
    // rows; a plain local would outlive them.
    dmatrix* source = new dmatrix(numbered(1, 2, 1, 3));
    dmatrix copy(*source);
    dmatrix second;
    second.shallow_copy(copy);
    EXPECT_EQ(copy.get_shape(), source->get_shape());
    EXPECT_EQ(second.get_shape(), source->get_shape());
    // The count is of holders beyond the first: source, copy and second make three holders and a
    // count of 2. A count of 0 therefore means one holder, not none.
    EXPECT_EQ(source->get_shape()->get_ncopies(), 2u);
    EXPECT_EQ(&copy[1], &(*source)[1]);
    (*source)(2, 3) = -1.0;
    EXPECT_EQ(second(2, 3), -1.0);

    delete source;  // the rows stay for the other holders
    EXPECT_EQ(copy.get_shape()->get_ncopies(), 1u);
    EXPECT_EQ(row_values(copy[2]), (std::vector<double>{21, 22, -1}));
    // Both rows of the two-row matrix are still in use, although the object that allocated them is
    // gone.
    EXPECT_EQ(row_records_in_use(), records_before + 2);
  }
  EXPECT_EQ(row_records_in_use(), records_before);
}

TEST(Dmatrix, DeallocateDropsOneHolderAndKeepsTheRowBounds) {
  const int records_before = row_records_in_use();
  dmatrix x = numbered(2, 4, 1, 2);
  dmatrix copy(x);
  // With copy still holding the row array, this only lowers the count from 1 to 0 and clears x's
  // own shape pointer. The cells must stay readable through copy, and the records are returned
  // when copy lets go.
  x.deallocate();
  EXPECT_EQ(x.get_shape(), nullptr);
  EXPECT_EQ(x.rowmin(), 2);
  EXPECT_EQ(x.rowmax(), 4);
  EXPECT_EQ(copy.get_shape()->get_ncopies(), 0u);
  EXPECT_EQ(copy(4, 2), 42.0);
  copy.deallocate();
  EXPECT_EQ(copy.get_shape(), nullptr);
  EXPECT_EQ(row_records_in_use(), records_before);
  x.deallocate();  // nothing left to release
}

TEST(Dmatrix, CopyingAnUnallocatedMatrixWarnsOnlyInTheSafeBuild) {
  const dmatrix empty;
  testing::internal::CaptureStderr();
  // The copy and the sub() call below account for one warning each in the safe build. sub(1, 2) of
  // an empty matrix ignores the requested range and gives an empty matrix with rows 1..0.
  dmatrix copy(empty);
  dmatrix view = empty.sub(1, 2);
  const std::string warnings = testing::internal::GetCapturedStderr();
#ifdef MORVIL_SAFE_BUILD
  EXPECT_EQ(warnings,
            "Making a copy of an unallocated dmatrix\nMaking a copy of an unallocated dmatrix\n");
#else
  EXPECT_EQ(warnings, "");
#endif
  EXPECT_EQ(copy.get_shape(), nullptr);
  EXPECT_EQ(view.get_shape(), nullptr);
  EXPECT_EQ(view.rowmin(), 1);
  EXPECT_EQ(view.rowmax(), 0);
}

TEST(Dmatrix, SubSharesTheRowBlocksThroughANewRowArray) {
  const int records_before = row_records_in_use();
  // Declared outside the block so that it outlives x, which shows that the view holds its rows by
  // itself.
  dmatrix view;
  {
    dmatrix x = numbered(1, 5, 1, 2);
    // The view is still unallocated, so this assignment shares the row array that sub() returned.
    // Into an allocated matrix it would copy values, and the write through the view below would
    // not reach x.
    view = x.sub(2, 3);
    EXPECT_NE(view.get_shape(), x.get_shape());
    EXPECT_EQ(view.rowmin(), 2);
    EXPECT_EQ(view.rowmax(), 3);
    EXPECT_EQ(view(3, 1), 31.0);
    // Row 2 now has two holders, one in x's row array and one in the view's, so its own count is
    // 1. The row arrays are separate and only the row blocks are shared.
    EXPECT_EQ(x[2].get_shape()->get_ncopies(), 1u);
    view(2, 2) = 0.5;
    EXPECT_EQ(x(2, 2), 0.5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(x.sub(4, 3).get_shape(), nullptr);  // an empty range, quietly
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The source is gone; its rows 2 and 3 live on in the view.
  EXPECT_EQ(row_values(view[2]), (std::vector<double>{21, 0.5}));
  // Rows 1, 4 and 5 were freed with x, which leaves two of the five.
  EXPECT_EQ(row_records_in_use(), records_before + 2);
  view.deallocate();
  EXPECT_EQ(row_records_in_use(), records_before);
}

TEST(Dmatrix, AllocateLikeAnotherTakesItsShapeButNotItsValues) {
  const dmatrix source(0, 2, ints(0, {1, 4, 2}), ints(0, {2, 4, 1}));
  dmatrix x;
  x.allocate(source);
  // Row 2 of the source was asked for as 2..1 and became 1..0; the copy of the shape must carry
  // that empty row over without allocating it.
  expect_rows(x, 0, {{1, 2, true}, {4, 4, true}, {1, 0, false}});
  EXPECT_NE(&x[0][1], &source[0][1]);

  dmatrix from_empty;
  from_empty.allocate(dmatrix());
  EXPECT_NE(from_empty.get_shape(), nullptr);  // allocated, with no rows
  EXPECT_EQ(from_empty.rowsize(), 0);
  EXPECT_EQ(size_count(from_empty), 0);
}

TEST(Dmatrix, AssignmentSharesIntoAnEmptyMatrixAndCopiesIntoAnAllocatedOne) {
  const dmatrix x = numbered(1, 3, 1, 3);
  dmatrix shared;
  // The target has no shape yet, so it becomes a second holder and no cell is copied. A later
  // write through either matrix would show in both.
  shared = x;
  EXPECT_EQ(shared.get_shape(), x.get_shape());
  EXPECT_EQ(x.get_shape()->get_ncopies(), 1u);

  dmatrix copied(1, 3, 1, 3);
  copied = x;
  EXPECT_NE(&copied(1, 1), &x(1, 1));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(row_values(copied[i]), row_values(x[i]));
  copied(1, 1) = 0.0;
  EXPECT_EQ(x(1, 1), 11.0);

  shared = x;  // the same row array: nothing to copy, nothing to count
  EXPECT_EQ(x.get_shape()->get_ncopies(), 1u);

  // An unallocated row of the target becomes a holder of the source's row.
  dmatrix rows_only(1, 3, 1, ints(1, {3, 0, 0}));
  // Each row takes a different path: row 1 is allocated on both sides and is copied, row 2 exists
  // just in the source and is shared, and row 3 is empty on both sides and stays unallocated.
  const dmatrix ragged(1, 3, 1, ints(1, {3, 2, 0}));
  rows_only = ragged;
  EXPECT_EQ(&rows_only(2, 2), &ragged(2, 2));
  EXPECT_EQ(rows_only[3].get_shape(), nullptr);

  // Two matrices without rows over one range match.
  dmatrix no_rows;
  no_rows.allocate(dmatrix());
  dmatrix other_no_rows;
  other_no_rows.allocate(dmatrix());
  // Both sides have a shape but no rows, so the target counts as allocated and the ranges are
  // compared. 1..0 agrees with 1..0, and there is no row to copy.
  no_rows = other_no_rows;
  EXPECT_EQ(no_rows.rowsize(), 0);
}

TEST(DmatrixDeathTest, AssignmentBetweenMismatchedMatricesEnds) {
  // Reported when the row ranges or the first rows' columns differ. Equal sizes are not enough:
  // columns 0..2 against 1..3 hold three cells each and still fail.
  const char* matrix_text = " Incompatible array bounds in dmatrix& operator = (_CONST dmatrix&)\n";
  // Each case builds its matrices inside the lambda, so nothing is constructed until the statement
  // given to EXPECT_FATAL runs. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  const struct {
    const char* name;
    void (*assign)();
    int status;
    const char* text;
  } cases[] = {
      {"3x3 into 3x4", [] { dmatrix y(1, 3, 1, 4); y = numbered(1, 3, 1, 3); }, 21, matrix_text},
      {"rows differ", [] { dmatrix y(1, 4, 1, 3); y = numbered(1, 3, 1, 3); }, 21, matrix_text},
      {"first columns shifted", [] { dmatrix y(1, 3, 0, 2); y = numbered(1, 3, 1, 3); }, 21, matrix_text},
      {"source without rows", [] { dmatrix y(1, 3, 1, 3); dmatrix x(1, 3, 1, 3); x.deallocate(); y = x; },
       21, matrix_text},
      {"a later row differs",
       [] {
         // The row ranges and first rows agree, so the matrix test passes. Row 2 then meets 1..2
         // with 1..3, and the row's own assignment reports it, hence the dvector text and status 1
         // instead of 21.
         dmatrix y(1, 2, 1, ints(1, {3, 3}));
         y = dmatrix(1, 2, 1, ints(1, {3, 2}));
       },
       1, "Index bounds do not match in dvector& operator = (_CONST dvector&)\n"},
  };
  for (const auto& c : cases) EXPECT_FATAL(c.assign(), c.status, c.text) << c.name;
}

TEST(Dmatrix, ShiftsRenumberRowsAndColumns) {
  dmatrix x = numbered(1, 3, 1, 2);
  // The argument is the new first row, not a distance. The values stay in place, so the row that
  // held 11 and 12 is now row 0.
  x.rowshift(0);
  EXPECT_EQ(x.rowmin(), 0);
  EXPECT_EQ(x.rowmax(), 2);
  EXPECT_EQ(x(0, 1), 11.0);
  EXPECT_EQ(x(2, 2), 32.0);

  dmatrix ragged(1, 2, ints(1, {1, 3}), 4);
  ragged.fill_seqadd(1, 1);
  // Both rows are moved to start at 0 and keep their lengths: 1..4 becomes 0..3 and 3..4 becomes
  // 0..1. The fill put 1 to 4 in the first row, so the second starts with 5.
  ragged.colshift(0);
  expect_rows(ragged, 1, {{0, 3, true}, {0, 1, true}});
  EXPECT_EQ(ragged(2, 0), 5.0);

  ++x;
  EXPECT_EQ(x.rowmin(), 1);
  EXPECT_EQ(x.rowmax(), 3);
  EXPECT_EQ(x(1, 1), 11.0);
  --x;
  // From 1..3 two steps down give -1..1, so index 1 is now the last row, the one holding 31 and
  // 32.
  --x;
  EXPECT_EQ(x.rowmin(), -1);
  EXPECT_EQ(x(1, 2), 32.0);

  dmatrix empty;
  // Without a row array the bounds still move and keep their zero length: 1..0 becomes 5..4.
  empty.rowshift(5);
  EXPECT_EQ(empty.rowmin(), 5);
  EXPECT_EQ(empty.rowmax(), 4);
  EXPECT_EQ(empty.get_shape(), nullptr);
}

TEST(Dmatrix, FillsRunAlongRowsColumnsAndTheWholeMatrix) {
  dmatrix x(1, 2, 1, 3);
  // The return value is the next number in the sequence: six cells take 0 to 5, so 6 comes back.
  // Each row continues from where the row before it ended.
  EXPECT_EQ(x.fill_seqadd(0, 1), 6.0);
  EXPECT_EQ(row_values(x[1]), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(row_values(x[2]), (std::vector<double>{3, 4, 5}));

  // A ragged matrix with an unallocated row: the next base skips no value.
  dmatrix ragged(1, 3, 1, ints(1, {2, 0, 1}));
  // Three cells take 10, 8 and 6, and 4 is returned. The empty middle row uses up no step.
  EXPECT_EQ(ragged.fill_seqadd(10, -2), 4.0);
  EXPECT_EQ(row_values(ragged[1]), (std::vector<double>{10, 8}));
  EXPECT_EQ(row_values(ragged[3]), (std::vector<double>{6}));

  dvector v(1, 3);
  v.fill_seqadd(-1, -1);
  x.rowfill(2, v);
  EXPECT_EQ(row_values(x[2]), (std::vector<double>{-1, -2, -3}));
  dvector w(1, 2);
  w.fill_seqadd(7, 1);
  x.colfill(3, w);
  EXPECT_EQ(x(1, 3), 7.0);
  EXPECT_EQ(x(2, 3), 8.0);

  // The seqadd fills add the step repeatedly: 0.1 three times is not 0.3.
  x.rowfill_seqadd(1, 0.0, 0.1);
  // The expected values are written as the same additions, because EXPECT_EQ on vectors of double
  // allows no rounding difference.
  EXPECT_EQ(row_values(x[1]), (std::vector<double>{0.0, 0.1, 0.1 + 0.1}));
  x.colfill_seqadd(2, 5.0, 0.5);
  EXPECT_EQ(x(1, 2), 5.0);
  EXPECT_EQ(x(2, 2), 5.5);

  x.initialize();
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(row_values(x[i]), (std::vector<double>{0, 0, 0}));
  dmatrix empty;
  empty.initialize();
  // With no cell to fill, the base is returned unchanged.
  EXPECT_EQ(empty.fill_seqadd(2, 3), 2.0);
}

TEST(Dmatrix, SelectionByAnIndexVectorPicksRowsAndColumns) {
  const dmatrix x = numbered(1, 4, 1, 4);
  // The one vector picks both rows and columns, and the result is numbered by the vector's own
  // range 0..1. picked(0, 1) is x(4, 2), which is 42.
  const dmatrix picked = x(ints(0, {4, 2}));
  expect_rows(picked, 0, {{0, 1, true}, {0, 1, true}});
  EXPECT_EQ(row_values(picked[0]), (std::vector<double>{44, 42}));
  EXPECT_EQ(row_values(picked[1]), (std::vector<double>{24, 22}));
}

TEST(Dmatrix, UncheckedAccessReachesTheSameCells) {
  dmatrix x = numbered(1, 2, 1, 2);
  const dmatrix& cx = x;
  // Addresses are compared instead of values, so a copy holding an equal number would not pass.
  EXPECT_EQ(&x.elem(2, 1), &x(2, 1));
  EXPECT_EQ(&cx.elem(2, 1), &cx(2, 1));
  EXPECT_EQ(&x.elem(2), &x[2]);
  EXPECT_EQ(&cx(2), &cx[2]);
}

TEST(Sdmatrix, HoldsTheLowerTriangleRowByRow) {
  const int records_before = row_records_in_use();
  {
    sdmatrix s(3);
    expect_rows(s, 1, {{1, 1, true}, {1, 2, true}, {1, 3, true}});
    // Row i has i cells: 1 + 2 + 3.
    EXPECT_EQ(size_count(s), 6);
    sdmatrix copy(s);
    EXPECT_EQ(copy.get_shape(), s.get_shape());
    // Only this holder lets go; the copy keeps the rows until the block ends.
    s.deallocate();
    EXPECT_EQ(copy.get_shape()->get_ncopies(), 0u);
  }
  EXPECT_EQ(row_records_in_use(), records_before);
  EXPECT_EQ(sdmatrix().get_shape(), nullptr);
  EXPECT_EQ(sdmatrix(0).get_shape(), nullptr);
  sdmatrix later;
  later.allocate(2);
  expect_rows(later, 1, {{1, 1, true}, {1, 2, true}});
}

TEST(DmatrixDeathTest, RaggedAllocationWithMisplacedIndexVectorsEndsWithStatusOne) {
  // The vectors have the right length but run 0..2 against rows 1..3. In the next case just the
  // second vector is short, which shows that both are tested.
  EXPECT_FATAL(dmatrix(1, 3, ints(0, {1, 2, 3}), ints(0, {3, 3, 3})), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,"
               "_CONST ivector& nch)\n");
  EXPECT_FATAL(dmatrix(1, 3, ints(1, {1, 2, 3}), ints(1, {3, 3})), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,"
               "_CONST ivector& nch)\n");
  EXPECT_FATAL(dmatrix(1, 3, 1, ints(2, {3, 3, 3})), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n");
  EXPECT_FATAL(dmatrix(1, 3, ints(1, {1, 1}), 3), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,int nch)\n");
}

TEST(DmatrixDeathTest, ARowArrayThatCannotBeHadEndsWithStatusTwentyOne) {
  // The rows-only form asks for no cells, so the request that fails has to be the row array. The
  // limit is declared first in the block and is therefore in force when the constructor runs.
  EXPECT_FATAL(
      {
        data_growth_limit limit(1 << 20);
        dmatrix x(1, 400000000);
      },
      21, " Error allocating memory in dmatrix contructor\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(DmatrixDeathTest, SafeBuildAccessorsReportRowsAndColumnsOutsideTheRange) {
  // Status 21 goes with an index below the range and 22 with one above it. The "empty row" case
  // counts as too high because column 1 lies above the upper bound of 1..0. sub(2, 4) is caught at
  // row 4, the first one missing from 1..3.
  const struct {
    const char* name;
    void (*access)();
    int status;
    const char* text;
  } cases[] = {
      {"() row high", [] { (void)numbered(1, 5, 1, 2)(7); }, 22,
       "matrix bound exceeded -- row index too high in dmatrix::operator()value was7"},
      {"() row low", [] { (void)numbered(1, 5, 1, 2)(0); }, 21,
       "matrix bound exceeded -- row index too low in dmatrix::operator()value was0"},
      {"[] row high", [] { (void)numbered(1, 5, 1, 2)[6]; }, 22,
       "matrix bound exceeded -- row index too high in dmatrix::operator[]value was6"},
      {"[] row low", [] { (void)numbered(-1, 1, 1, 2)[-2]; }, 21,
       "matrix bound exceeded -- row index too low in dmatrix::operator[]value was-2"},
      {"const [] high", [] { const dmatrix x = numbered(1, 2, 1, 2); (void)x[3]; }, 22,
       "matrix bound exceeded -- row index too high in dmatrix::operator[]value was3"},
      {"const () low", [] { const dmatrix x = numbered(1, 2, 1, 2); (void)x(0); }, 21,
       "matrix bound exceeded -- row index too low in dmatrix::operator()value was0"},
      {"(i, j) row high", [] { numbered(1, 2, 1, 2)(3, 1) = 0; }, 22,
       "matrix bound exceeded -- row index too high in dmatrix::operator()value was3"},
      {"(i, j) column high", [] { numbered(1, 2, 1, 2)(2, 3) = 0; }, 22,
       "matrix bound exceeded -- column index too high in dmatrix::operator()value was3"},
      {"const (i, j) column low", [] { const dmatrix x = numbered(1, 2, 1, 2); (void)x(1, -4); }, 21,
       "matrix bound exceeded -- column index too low in dmatrix::operator()value was-4"},
      {"empty row", [] { (void)dmatrix(1, 2)(1, 1); }, 22,
       "matrix bound exceeded -- column index too high in dmatrix::operator()value was1"},
      {"sub outside", [] { (void)numbered(1, 3, 1, 2).sub(2, 4); }, 22,
       "matrix bound exceeded -- row index too high in dmatrix::operator[]value was4"},
      // Fills along a row run over the first row's columns; a shorter row
      // is caught rather than written past.
      {"rowfill ragged", [] { dmatrix(1, 2, 1, ints(1, {3, 2})).rowfill(2, dvector(1, 3)); }, 22,
       "matrix bound exceeded -- column index too high in dmatrix::operator()value was3"},
      {"rowfill_seqadd ragged", [] { dmatrix(1, 2, 1, ints(1, {3, 2})).rowfill_seqadd(2, 0, 1); }, 22,
       "matrix bound exceeded -- column index too high in dmatrix::operator()value was3"},
      {"colfill_seqadd ragged", [] { dmatrix(1, 2, 1, ints(1, {3, 2})).colfill_seqadd(3, 0, 1); }, 22,
       "matrix bound exceeded -- column index too high in dmatrix::operator()value was3"},
  };
  // The table exists in the safe build alone, since the other build doesn't test these indices and
  // the accesses would run outside the arrays.
  for (const auto& c : cases) EXPECT_FATAL_ENDING(c.access(), c.status, c.text) << c.name;
}
#endif
