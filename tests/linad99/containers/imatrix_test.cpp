// Constant int matrices: the 0..-1 empty state, ragged allocation, rows that
// share one vector, shared row arrays, sub views, the assignment that never
// shares and its eight-bound report, and the safe build's accessor reports.
#include <fvar.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// The vector is indexed from lb, and that start has to match the row range of the matrix it
// describes; the death tests below pass mismatched ones on purpose.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// A full matrix whose element (i, j) holds 10 * i + j.
imatrix numbered(int nrl, int nrh, int ncl, int nch) {
  // Values stay distinct while columns are single digits: numbered(1, 2, 1, 3) has 21, 22, 23 in
  // row 2.
  imatrix x(nrl, nrh, ncl, nch);
  for (int i = nrl; i <= nrh; ++i)
    for (int j = ncl; j <= nch; ++j) x(i, j) = 10 * i + j;
  return x;
}

// Copying a row into a standard vector lets one comparison cover its length and values. An
// unallocated row, 1..-1, gives an empty result.
std::vector<int> row_values(const ivector& row) {
  std::vector<int> out;
  for (int j = row.indexmin(); j <= row.indexmax(); ++j) out.push_back(row.elem(j));
  return out;
}

// The pool serves other vectors as well, so tests compare against a reading taken at their start.
// Each allocated row uses one record.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }

}  // namespace

TEST(Imatrix, EmptyMatricesHaveRowsZeroToMinusOne) {
  // This one had rows, lost them and was then given the allocate() without bounds, which must end
  // in the same state as a default matrix.
  imatrix emptied(1, 2, 1, 2);
  emptied.deallocate();
  emptied.allocate();
  // Rows 3..1 become 0..-1 whichever constructor is used. The bound vectors in these forms do not
  // cover rows 3..1, and with no rows that is not reported.
  const imatrix empties[] = {imatrix(),      imatrix(3, 1),           imatrix(3, 1, 1, 2),
                             imatrix(3, 1, ints(1, {1})), imatrix(3, 1, ints(0, {1}), ints(0, {1})),
                             emptied,        imatrix(imatrix())};
  for (const imatrix& x : empties) {
    EXPECT_EQ(x.rowmin(), 0);
    EXPECT_EQ(x.rowmax(), -1);
    EXPECT_EQ(x.rowsize(), 0);
    EXPECT_EQ(x.get_shape(), nullptr);
  }
}

TEST(Imatrix, RaggedAllocationsGiveEachRowItsOwnColumns) {
  // Rows of lengths 3, 1 and 0; an empty ivector range is the unallocated 1..-1.
  const imatrix forms[] = {imatrix(1, 3, ints(1, {1, 3, 5}), ints(1, {3, 3, 4})),
                           imatrix(1, 3, 3, ints(1, {5, 3, 2}))};
  // The first form has rows 1..3, 3..3 and 5..4; the second shares the lower bound 3 and has 3..5,
  // 3..3 and 3..2. Both therefore pass the same length checks.
  for (const imatrix& x : forms) {
    EXPECT_EQ(x.rowsize(), 3);
    EXPECT_EQ(x.elem(1).size(), 3);
    EXPECT_EQ(x.elem(2).size(), 1);
    EXPECT_EQ(x.elem(3).get_shape(), nullptr);
    EXPECT_EQ(x.elem(3).indexmin(), 1);
    EXPECT_EQ(x.elem(3).indexmax(), -1);
  }
  // The matrix's column queries answer for the first row, so the two forms differ here although
  // their row lengths agree.
  EXPECT_EQ(forms[0].colmin(), 1);
  EXPECT_EQ(forms[0].colmax(), 3);
  EXPECT_EQ(forms[1].colmin(), 3);
  EXPECT_EQ(forms[1].colmax(), 5);
  EXPECT_EQ(forms[1].colsize(), 3);

  const imatrix full(0, 1, -1, 1);
  EXPECT_EQ(full.rowsize(), 2);
  EXPECT_EQ(full.colsize(), 3);
  EXPECT_EQ(full[1].indexmin(), -1);

  // Row bounds alone create the rows but leave each one an unallocated vector.
  const imatrix bare(1, 2);
  EXPECT_EQ(bare.elem(2).get_shape(), nullptr);

  imatrix like;
  like.allocate(forms[0]);
  EXPECT_EQ(like.elem(2).indexmin(), 3);
  EXPECT_EQ(like.elem(3).get_shape(), nullptr);
  EXPECT_NE(&like(1, 1), &forms[0](1, 1));
  // Allocating from an empty matrix differs from default construction: the range is still 0..-1,
  // but a shape now exists.
  imatrix from_empty;
  from_empty.allocate(imatrix());
  EXPECT_NE(from_empty.get_shape(), nullptr);
  EXPECT_EQ(from_empty.rowmax(), -1);
}

TEST(Imatrix, RowsMadeFromOneVectorAllShareItsBlock) {
  const int records_before = row_records_in_use();
  {
    ivector v = ints(1, {1, 2, 3});
    {
      imatrix x(1, 4, v);
      // v is the first holder and the four rows are the extra ones. When x goes out of scope the
      // count falls back to 0.
      EXPECT_EQ(v.get_shape()->get_ncopies(), 4u);
      // A write to row 2 lands in the single block, so v and the other rows show 30 as well.
      x(2, 3) = 30;
      EXPECT_EQ(v(3), 30);
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(row_values(x[i]), (std::vector<int>{1, 2, 30}));
    }
    EXPECT_EQ(v.get_shape()->get_ncopies(), 0u);
  }
  EXPECT_EQ(row_records_in_use(), records_before);
  // With no rows to make, the vector is not shared and the matrix stays unallocated.
  EXPECT_EQ(imatrix(2, 1, ints(1, {1})).get_shape(), nullptr);
}

TEST(Imatrix, CopiesAndSubViewsShareAndTheLastHolderFrees) {
  const int records_before = row_records_in_use();
  {
    // Declared in the outer block so that the sub view outlives both matrices that share its rows.
    imatrix view;
    {
      imatrix x = numbered(1, 5, 1, 2);
      imatrix shared(x);
      EXPECT_EQ(x.get_shape()->get_ncopies(), 1u);
      // The sub view keeps the original row numbers 2..3. shallow_copy makes view a holder of the
      // same row array, whereas plain assignment would compare bounds and copy values.
      view.shallow_copy(x.sub(2, 3));
      EXPECT_EQ(view.rowmin(), 2);
      view(3, 2) = -1;
      EXPECT_EQ(shared(3, 2), -1);
    }
    EXPECT_EQ(row_values(view[3]), (std::vector<int>{31, -1}));
    // x and shared are gone, so view is the sole holder. The whole array of five rows is released
    // with it, as the record count after the block shows.
    EXPECT_EQ(view.get_shape()->get_ncopies(), 0u);
  }
  EXPECT_EQ(row_records_in_use(), records_before);
  testing::internal::CaptureStderr();
  const imatrix empty;
  EXPECT_EQ(imatrix(empty).get_shape(), nullptr);
  EXPECT_EQ(empty.sub(1, 2).get_shape(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // silent, unlike dmatrix
}

TEST(Imatrix, AssignmentCopiesValuesBetweenMatchingMatrices) {
  const imatrix x = numbered(1, 2, 1, 3);
  imatrix y(1, 2, 1, 3);
  y = x;
  EXPECT_NE(y.get_shape(), x.get_shape());
  EXPECT_EQ(row_values(y[2]), (std::vector<int>{21, 22, 23}));
  imatrix shared(x);
  // The two already share their rows, and the holder count of 1 shows that assignment neither adds
  // nor drops a holder.
  shared = x;  // one row array: nothing copied
  EXPECT_EQ(x.get_shape()->get_ncopies(), 1u);

  imatrix none;
  none = imatrix();  // neither has rows: nothing to do
  EXPECT_EQ(none.get_shape(), nullptr);

  // Assigning a number fills each element, and on a matrix without rows it does nothing.
  y = 7;
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(row_values(y[i]), (std::vector<int>{7, 7, 7}));
  none = 3;
}

TEST(Imatrix, RowshiftRenumbersTheRows) {
  imatrix x = numbered(1, 3, 1, 2);
  // Just the numbering moves: the old row 1 becomes row 0, so x(0, 2) is still the 12 stored as
  // element (1, 2).
  x.rowshift(0);
  EXPECT_EQ(x.rowmin(), 0);
  EXPECT_EQ(x.rowmax(), 2);
  EXPECT_EQ(x(0, 2), 12);
}

TEST(ImatrixDeathTest, MismatchedAssignmentPrintsTheBoundsItComparedAndEnds) {
  const char* text = " Incompatible array bounds in imatrix& operator = (_CONST imatrix&)\n";
  // The printed numbers are pairs: target rows 1..3, source rows 1..3, then the first rows'
  // columns, 1..4 for the target and 2..3 for the source.
  EXPECT_FATAL(
      {
        imatrix y(1, 3, 1, 4);
        y = numbered(1, 3, 2, 3);
      },
      21, std::string("1\n3\n1\n3\n1\n4\n2\n3\n") + text);
  // A default target has rows 0..-1 and no first row to print.
  EXPECT_FATAL(
      {
        imatrix y;
        y = numbered(1, 3, 1, 2);
      },
      21, std::string("0\n-1\n1\n3\n1\n2\n") + text);
  // The rows and the first row's columns agree, so the matrix comparison passes. Row 2 is 1..2
  // against 1..3, and the row's own vector assignment reports it, with status 1 in place of 21.
  EXPECT_FATAL(
      {
        imatrix y(1, 2, 1, ints(1, {2, 2}));
        y = imatrix(1, 2, 1, ints(1, {2, 3}));
      },
      1, " Array sizes do not match in ivector operator =(_CONST ivector&)\n");
}

TEST(ImatrixDeathTest, MisplacedIndexVectorsAndMissingMemoryEnd) {
  // The vector has the right length but covers 0..2 while the rows are 1..3: the bounds must
  // match, not just the size.
  EXPECT_FATAL(imatrix(1, 3, 1, ints(0, {3, 3, 3})), 1,
               "Incompatible array bounds in imatrix::allocate(int nrl,int nrh,int ncl,"
               "_CONST ivector& nch)\n");
  // The lower bounds fit rows 1..2 and the upper ones cover just row 1, so one misplaced vector is
  // enough.
  EXPECT_FATAL(imatrix(1, 2, ints(1, {1, 1}), ints(1, {2})), 1,
               "Incompatible array bounds in imatrix::allocate(int nrl,int nrh,_CONST ivector& ncl,"
               "_CONST ivector& nch)\n");
  // The limit has to be in place before x is constructed, because it is the allocation of the 400
  // million rows that must fail.
  EXPECT_FATAL(
      {
        data_growth_limit limit(1 << 20);
        imatrix x(1, 400000000);
      },
      21, " Error allocating memory in imatrix contructor\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(ImatrixDeathTest, SafeBuildAccessorsReportRowsAndColumnsOutsideTheRange) {
  // Each access is a lambda without captures, which converts to a plain function pointer and so
  // fits in a table. Too high ends with status 22, too low with 21, for rows and columns alike.
  const struct {
    const char* name;
    void (*access)();
    int status;
    const char* text;
  } cases[] = {
      {"[] high", [] { (void)numbered(1, 5, 1, 2)[7]; }, 22,
       "matrix bound exceeded -- row index too high in imatrix::operator[]value was7"},
      {"const [] low", [] { const imatrix x = numbered(1, 5, 1, 2); (void)x[0]; }, 21,
       "matrix bound exceeded -- row index too low in imatrix::operator[]value was0"},
      {"(i, j) row high", [] { numbered(1, 2, 1, 2)(3, 1) = 0; }, 22,
       "matrix bound exceeded -- row index too high in imatrix::operator()(int, int)\nvalue was 3"},
      {"(i, j) row low", [] { numbered(1, 2, 1, 2)(-1, 1) = 0; }, 21,
       "matrix bound exceeded -- row index too low in imatrix::operator()(int, int)\nvalue was -1"},
      {"const (i, j) column high", [] { const imatrix x = numbered(1, 2, 1, 2); (void)x(1, 3); }, 22,
       "matrix bound exceeded -- column index too high in imatrix::operator()(int, int)\nvalue was 3"},
      {"(i, j) column low", [] { numbered(1, 2, 1, 2)(2, 0) = 0; }, 21,
       "matrix bound exceeded -- column index too low in imatrix::operator()(int, int)\nvalue was 0"},
      {"default matrix", [] { (void)imatrix()[0]; }, 22,
       "matrix bound exceeded -- row index too high in imatrix::operator[]value was0"},
  };
  // The access runs inside the macro, where its ending is expected, and the streamed name tells
  // which entry failed.
  for (const auto& c : cases) EXPECT_FATAL_ENDING(c.access(), c.status, c.text) << c.name;
}
#endif
