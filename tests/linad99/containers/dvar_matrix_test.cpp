// Variable matrices: the two empty forms, ragged allocation, shared row arrays
// and their holder counts, views, row-by-row recorded assignment (gradients
// checked against formulas and central differences, also with stacks that
// spill), fills, shifts, the copies that record nothing, the constant matrix
// shaped like a variable one, and every fatal report with text and status.
#include <fvar.hpp>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "../arith/recorded_vector_cases.hpp"
#include "fatal_expect.hpp"
#include "gradient_check.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// The upper bound follows from the list: ints(1, {1, 2, 5}) covers 1..3 and ints(0, {1}) covers
// index 0 alone. Where the result holds column bounds, lb must equal the matrix's first row or the
// constructor refuses it.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Shape records of row vectors in use: a count back at its starting value
// means every row block was freed.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }

// The position where the next gradient entry goes. Tests compare it by pointer arithmetic, so
// before + 2 means two entries were recorded in between. It reads the live gradient_structure, so
// an engine must exist.
grad_stack_entry* entries() { return gradient_structure::GRAD_STACK1->ptr; }
unsigned int saved_bytes() { return gradient_structure::fp->offset; }

// What expect_rows demands of one row. A row without storage is mostly written {1, 0, false};
// after a colshift its bounds differ, though it still has no cells.
struct row_bounds {
  int lb, ub;
  bool allocated;
};

// The row range is asserted, not just expected, because the loop below indexes rows by it. A
// failed assertion leaves this helper only; the calling test goes on.
void expect_rows(const dvar_matrix& x, int nrl, const std::vector<row_bounds>& rows) {
  ASSERT_EQ(x.rowmin(), nrl);
  ASSERT_EQ(x.rowmax(), nrl + static_cast<int>(rows.size()) - 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const dvar_vector& row = x.elem(nrl + static_cast<int>(k));
    EXPECT_EQ(row.indexmin(), rows[k].lb) << "row " << k;
    EXPECT_EQ(row.indexmax(), rows[k].ub) << "row " << k;
    EXPECT_EQ(!row, !rows[k].allocated) << "row " << k;
  }
}

// Element (i, j) = 10 i + j over every allocated row.
void number(dvar_matrix& x) {
  // Writes plain doubles through elem_value, so numbering records no gradient entry. A row over
  // 1..0 is skipped by the inner loop. Cell (2, 3) gets 23, which lets a later check tell from the
  // value where a cell came from.
  for (int i = x.rowmin(); i <= x.rowmax(); ++i)
    for (int j = x.elem(i).indexmin(); j <= x.elem(i).indexmax(); ++j)
      x.elem_value(i, j) = 10.0 * i + j;
}

// The result counts from 0 whatever the row's first column is: for a row over 0..4, out[0] is
// column 0. A row without cells gives an empty list.
std::vector<double> row_values(const dvar_vector& row) {
  std::vector<double> out;
  for (int j = row.indexmin(); j <= row.indexmax(); ++j) out.push_back(row.elem_value(j));
  return out;
}

// The engine is a member, so it exists before the test body starts and outlives the matrices
// declared in that body. Each test gets a fresh one.
class DvarMatrix : public ::testing::Test {
 protected:
  gradient_structure engine;
};

// ---- empty forms, ragged rows ----------------------------------------------

void expect_empty(const dvar_matrix& x, int lo, int hi, const char* form) {
  // Checks the range as well as the empty state, because empty matrices come with two ranges, 1..0
  // and 0..-1, and operator! alone cannot tell them apart.
  EXPECT_TRUE(!x) << form;
  EXPECT_EQ(x.indexmin(), lo) << form;
  EXPECT_EQ(x.indexmax(), hi) << form;
  EXPECT_EQ(size_count(x), 0) << form;
}

TEST_F(DvarMatrix, ConstructorsAndAllocationsGiveRowsOneToZero) {
  // The empty-range test comes before the bound vectors are compared.
  expect_empty(dvar_matrix(), 1, 0, "default");
  // The reversed bounds are not kept: 3..2 is stored as 1..0.
  expect_empty(dvar_matrix(3, 2), 1, 0, "(3, 2)");
  expect_empty(dvar_matrix(3, 2, kkludge_object()), 1, 0, "(3, 2, kkludge)");
  expect_empty(dvar_matrix(3, 2, 1, 4), 1, 0, "(3, 2, 1, 4)");
  expect_empty(dvar_matrix(3, 2, 1, ints(0, {1})), 1, 0, "(3, 2, 1, iv)");
  // ints(0, {1}) covers index 0 only and would not fit rows starting at 3. If the bounds were
  // compared first, this line would end the run instead of giving an empty matrix.
  expect_empty(dvar_matrix(3, 2, ints(0, {1}), ints(0, {1})), 1, 0, "(3, 2, iv, iv)");

  // Each target starts in the other empty form, so the change is visible.
  const dvar_matrix empty;
  // A copy of an empty matrix has rows 0..-1, unlike its source with 1..0, so allocating from it
  // below shows that the source's range is not taken over.
  const dvar_matrix empty_copy(empty);
  dvar_matrix targets[5];
  for (dvar_matrix& t : targets) t.shallow_copy(empty);
  targets[0].allocate();
  targets[1].allocate(3, 2);
  targets[2].allocate(3, 2, ints(0, {1}), 4);
  targets[3].allocate(dmatrix());
  targets[4].allocate(empty_copy);
  for (const dvar_matrix& t : targets) expect_empty(t, 1, 0, "allocate");
}

// The sources here have rows 1..0 or 1..2, and still each result reads 0..-1. Code that tests for
// emptiness must not compare against one fixed pair of bounds.
TEST_F(DvarMatrix, CopiesOfAnEmptyMatrixGiveRowsZeroToMinusOne) {
  const dvar_matrix empty;
  const dvar_matrix copy(empty);
  dvar_matrix shallow;
  shallow.shallow_copy(empty);
  dvar_matrix assigned;
  assigned = empty;
  const dvar_matrix allocated(1, 2, 1, 2);
  expect_empty(copy, 0, -1, "copy constructor");
  expect_empty(shallow, 0, -1, "shallow_copy");
  expect_empty(assigned, 0, -1, "assignment");
  expect_empty(empty.sub(1, 2), 0, -1, "sub of an empty matrix");
  expect_empty(allocated.sub(2, 1), 0, -1, "sub over an empty range");
}

TEST_F(DvarMatrix, FromAnEmptyConstantComesAnAllocatedMatrixWithoutRows) {
  // The braces matter: with parentheses this line would declare a function. The matrix counts as
  // allocated although it has no rows, so operator! and the element count answer different
  // questions.
  const dvar_matrix x{dmatrix()};
  EXPECT_FALSE(!x);
  EXPECT_EQ(x.indexmin(), 1);
  EXPECT_EQ(x.indexmax(), 0);
  EXPECT_EQ(size_count(x), 0);
  dvar_matrix like;
  like.allocate(x);  // a last row below the first: the empty form
  EXPECT_TRUE(!like);
  dvar_matrix target(1, 2, 1, 2);
  // Because x is not in the empty state, the assignment goes on to compare row ranges, and 1..0
  // does not match 1..2.
  EXPECT_FATAL(target = x, 21,
               " Incompatible array bounds in dvar_matrix& operator = (_CONST dvar_matrix&)\n");
}

TEST_F(DvarMatrix, RaggedAllocationsGiveEachRowItsOwnColumns) {
  // Rows of lengths 3, 1 and 0: an empty column range makes an empty row.
  const std::vector<row_bounds> ragged = {{1, 3, true}, {2, 2, true}, {1, 0, false}};
  dvar_matrix by_method;
  by_method.allocate(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  dvar_matrix one_lower;
  // A single upper column bound serves all rows: 1..3, 2..3, and 5..3, which is reversed and
  // leaves row 3 without cells.
  one_lower.allocate(1, 3, ints(1, {1, 2, 5}), 3);
  // by_method is copied into the array and shares its rows, so the constructor and the allocate
  // method go through the same checks.
  const dvar_matrix forms[] = {dvar_matrix(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4})),
                               by_method};
  for (const dvar_matrix& x : forms) {
    expect_rows(x, 1, ragged);
    EXPECT_EQ(x.rowsize(), 3);
    EXPECT_EQ(x.colmin(), 1);  // the first row's range, not one over all rows
    EXPECT_EQ(x.colmax(), 3);
    EXPECT_EQ(x.colsize(), 3);
    // 3 + 1 + 0 cells.
    EXPECT_EQ(size_count(x), 4);
  }
  expect_rows(one_lower, 1, {{1, 3, true}, {2, 3, true}, {1, 0, false}});
  // Lower bound 2 against upper bounds 4, 2 and 1 gives rows of three, one and no cells.
  expect_rows(dvar_matrix(1, 3, 2, ints(1, {4, 2, 1})), 1,
              {{2, 4, true}, {2, 2, true}, {1, 0, false}});
  expect_rows(dvar_matrix(-1, 0, 0, 1), -1, {{0, 1, true}, {0, 1, true}});
  // With row bounds alone the rows exist but hold no cells. The matrix itself is allocated and its
  // rows can be given columns later, as SizeCountSkipsUnallocatedRows does.
  expect_rows(dvar_matrix(2, 3), 2, {{1, 0, false}, {1, 0, false}});
  expect_rows(dvar_matrix(2, 3, kkludge_object()), 2, {{1, 0, false}, {1, 0, false}});
  EXPECT_EQ(size_count(dvar_matrix(2, 3)), 0);
}

TEST_F(DvarMatrix, AllocationsLikeAnotherMatrixCopyTheShapeNotTheValues) {
  dvar_matrix source(0, 2, ints(0, {1, 2, 5}), ints(0, {3, 2, 4}));
  number(source);
  dvar_matrix like;
  like.allocate(source);
  expect_rows(like, 0, {{1, 3, true}, {2, 2, true}, {1, 0, false}});
  // Same shape, separate cells: unlike a copy, an allocation from another matrix shares nothing
  // with it.
  EXPECT_NE(like.elem(0).get_va(), source.elem(0).get_va());

  // Row 3 has columns 4..3, so the empty row of a constant matrix must also arrive as 1..0 in the
  // variable one.
  const dmatrix constant(2, 3, ints(2, {0, 4}), ints(2, {1, 3}));
  dvar_matrix like_constant;
  like_constant.allocate(constant);
  expect_rows(like_constant, 2, {{0, 1, true}, {1, 0, false}});

  dmatrix shaped;
  shaped.allocate(source);
  // Asserted first, because the checks that follow index into the rows.
  ASSERT_NE(shaped.get_shape(), nullptr);
  EXPECT_EQ(shaped.rowmin(), 0);
  EXPECT_EQ(shaped.rowmax(), 2);
  EXPECT_EQ(shaped[0].indexmin(), 1);
  EXPECT_EQ(shaped[0].indexmax(), 3);
  EXPECT_EQ(shaped[1].indexmax(), 2);
  EXPECT_FALSE(shaped[2].allocated());
  const dvar_matrix empty;
  const dvar_matrix empty_copy(empty);
  dmatrix from_empty_copy;
  // Here the source's 0..-1 is kept and a shape record is made, whereas a variable matrix
  // allocated from the same source becomes 1..0 without one.
  from_empty_copy.allocate(empty_copy);  // no empty-range test
  EXPECT_NE(from_empty_copy.get_shape(), nullptr);
  EXPECT_EQ(from_empty_copy.rowmin(), 0);
  EXPECT_EQ(from_empty_copy.rowmax(), -1);
}

// The bound vectors must cover the same indices as the rows. low and high run over 0..2 and the
// rows over 1..3, so equal length is not enough. Each constructor form has its own text; the
// allocate method reports in the constructor's words.
TEST_F(DvarMatrix, BoundVectorsOverOtherRowsEndTheRunBeforeAllocating) {
  const ivector low = ints(0, {1, 1, 1});
  const ivector high = ints(0, {3, 3, 3});
  const ivector good = ints(1, {3, 3, 3});
  const int records = row_records_in_use();
  EXPECT_FATAL(
      {
        dvar_matrix x(1, 3, low, good);
        (void)x;
      },
      1,
      "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,_CONST "
      "ivector& nch)\n");
  // The lower bounds fit and the upper ones do not, so both vectors are checked, not just the
  // first.
  EXPECT_FATAL(dvar_matrix(1, 3, ints(1, {1, 1, 1}), high), 1,
               "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& "
               "ncl,_CONST ivector& nch)\n");
  EXPECT_FATAL(dvar_matrix(1, 3, 1, high), 1,
               "Incompatible array bounds in dvar_matrix(int nrl,int nrh,BOR_CONST int& ncl,_CONST "
               "ivector& nch)\n");
  EXPECT_FATAL(
      {
        dvar_matrix x;
        x.allocate(1, 3, low, 3);
      },
      1, "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,int nch)\n");
  // What the hook does when it returns: nothing was allocated.
  ad_exit = [](int) {};
  testing::internal::CaptureStderr();
  // Runs past the report, since the hook now returns. The unchanged record count then shows that
  // the bounds are compared before any row is allocated.
  dvar_matrix refused(1, 3, low, good);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(row_records_in_use(), records);
}

// ---- sharing ----------------------------------------------------------------

TEST_F(DvarMatrix, CopiesShareTheRowsAndTheLastHolderFreesThem) {
  const int records_before = row_records_in_use();
  {
    // Held by pointer so that the original holder can be destroyed while its copies are still in
    // use.
    dvar_matrix* source = new dvar_matrix(1, 2, 1, 3);
    number(*source);
    dvar_matrix copy(*source);
    dvar_matrix second;
    second.shallow_copy(copy);
    EXPECT_EQ(second.get_shape(), source->get_shape());
    // The count leaves out the first holder: three matrices share the rows, so it reads 2.
    EXPECT_EQ(source->get_shape()->get_ncopies(), 2u);
    copy.elem_value(2, 3) = -1.0;
    EXPECT_EQ(source->elem_value(2, 3), -1.0);

    delete source;  // the rows stay for the other holders
    EXPECT_EQ(copy.get_shape()->get_ncopies(), 1u);
    EXPECT_EQ(row_values(second[2]), (std::vector<double>{21, 22, -1}));
    // One shape record per row, so two rows are still in use after the first holder has gone.
    EXPECT_EQ(row_records_in_use(), records_before + 2);

    // The bounds of a deallocated matrix stay readable, so rowmin() and rowmax() do not show
    // whether there are rows behind them; operator! does.
    copy.deallocate();  // drops this holder only, keeping the row bounds
    EXPECT_TRUE(!copy);
    EXPECT_EQ(copy.rowmin(), 1);
    EXPECT_EQ(copy.rowmax(), 2);
    EXPECT_EQ(second.get_shape()->get_ncopies(), 0u);
    EXPECT_EQ(second.elem_value(1, 1), 11.0);
  }
  // The last holder went out of scope with the block above, and a count back at its start shows
  // that the rows were freed once and not leaked.
  EXPECT_EQ(row_records_in_use(), records_before);
}

TEST_F(DvarMatrix, AssigningToAnEmptyMatrixShares) {
  dvar_matrix x(1, 3, 1, 2);
  number(x);
  const grad_stack_entry* before = entries();
  dvar_matrix target;
  // An empty target takes over the source's row array instead of copying. No value moves, so there
  // is nothing to record, and a later write through either matrix shows in both.
  target = x;
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(target.get_shape(), x.get_shape());
  EXPECT_EQ(x.get_shape()->get_ncopies(), 1u);
  target.elem_value(3, 2) = 0.5;
  EXPECT_EQ(x.elem_value(3, 2), 0.5);
}

TEST_F(DvarMatrix, SubSharesRowsThroughARowArrayOfItsOwn) {
  const int records_before = row_records_in_use();
  dvar_matrix view;
  {
    dvar_matrix x(1, 4, 1, 2);
    number(x);
    // The view has its own row array, so the source matrix's holder count stays 0 while the count
    // of each row it covers rises to 1. Assigning to the empty view shares the temporary's array,
    // which keeps it alive after the temporary is destroyed.
    view = x.sub(2, 3);
    EXPECT_NE(view.get_shape(), x.get_shape());
    EXPECT_EQ(view.rowmin(), 2);
    EXPECT_EQ(view.rowmax(), 3);
    EXPECT_EQ(x.get_shape()->get_ncopies(), 0u);
    EXPECT_EQ(x[2].shape->get_ncopies(), 1u);
    view.elem_value(2, 2) = 0.5;
    EXPECT_EQ(x.elem_value(2, 2), 0.5);
    {
      // Going out of scope must drop one holder of row 1 and no more; the check after this block
      // reads the row again.
      dvar_matrix short_lived = x.sub(1, 1);
      (void)short_lived;
    }
    EXPECT_EQ(row_values(x[1]), (std::vector<double>{11, 12}));
  }
  // The source is gone; its rows 2 and 3 live on in the view.
  EXPECT_EQ(row_values(view[2]), (std::vector<double>{21, 0.5}));
  // Rows 1 and 4 were freed with the source; rows 2 and 3 are the two records left.
  EXPECT_EQ(row_records_in_use(), records_before + 2);
  view.deallocate();
  EXPECT_EQ(row_records_in_use(), records_before);
}

// ---- assignment ---------------------------------------------------------------

TEST_F(DvarMatrix, AssignmentCopiesValuesWithOneEntryPerAllocatedRow) {
  dvar_matrix source(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  dvar_matrix target(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  number(source);
  const grad_stack_entry* before = entries();
  target = source;
  // The empty third row has nothing to copy and records nothing.
  EXPECT_EQ(entries(), before + 2);
  // An allocated target keeps its own cells, in contrast to the empty target in
  // AssigningToAnEmptyMatrixShares.
  EXPECT_NE(target.get_shape(), source.get_shape());
  EXPECT_EQ(row_values(target[1]), (std::vector<double>{11, 12, 13}));
  EXPECT_EQ(row_values(target[2]), (std::vector<double>{22}));
  EXPECT_EQ(target.get_shape()->get_ncopies(), 0u);
}

TEST_F(DvarMatrix, AssigningAMatrixToItselfOrItsCopyRecordsNothing) {
  dvar_matrix x(1, 2, 1, 2);
  number(x);
  dvar_matrix copy(x);
  const grad_stack_entry* before = entries();
  const unsigned int bytes = saved_bytes();
  x = x;
  // copy shares its rows with x, so this is a self-assignment too, though the two objects differ.
  // Both the entry position and the saved bytes must stay put.
  x = copy;
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(saved_bytes(), bytes);
  EXPECT_EQ(x.elem_value(2, 1), 21.0);
}

TEST_F(DvarMatrix, AssignmentFromAConstantRecordsOneClearingEntryPerRow) {
  dvar_matrix target(0, 1, ints(0, {1, 3}), ints(0, {2, 3}));
  dmatrix constant(0, 1, ints(0, {1, 3}), ints(0, {2, 3}));
  constant(0, 1) = 1.5;
  constant(0, 2) = 2.5;
  constant(1, 3) = 3.5;
  const grad_stack_entry* before = entries();
  target = constant;
  // Two rows with three cells between them: the count goes by row, not by element.
  EXPECT_EQ(entries(), before + 2);
  EXPECT_EQ(row_values(target[0]), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(row_values(target[1]), (std::vector<double>{3.5}));

  const dvar_matrix built(constant);
  // Building from the constant adds two more entries, the same cost as assigning it.
  EXPECT_EQ(entries(), before + 4);
  expect_rows(built, 0, {{1, 2, true}, {3, 3, true}});
  EXPECT_EQ(row_values(built[1]), (std::vector<double>{3.5}));
}

TEST_F(DvarMatrix, AssignmentBetweenOtherBoundsEndsTheRun) {
  dvar_matrix rows_from_1(1, 3, 1, 2);
  dvar_matrix rows_from_0(0, 2, 1, 2);
  // Both matrices have three rows; the ranges 0..2 and 1..3 differ, and that is enough to refuse.
  EXPECT_FATAL(rows_from_0 = rows_from_1, 21,
               " Incompatible array bounds in dvar_matrix& operator = (_CONST dvar_matrix&)\n");
  // Matching row ranges: a row of other columns is refused by the row.
  dvar_matrix wider(1, 3, 1, 3);
  EXPECT_FATAL(
      wider = rows_from_1, 21,
      " Incompatible bounds in dvar_vector& dvar_vector::operator = (_CONST dvar_vector& t)\n");

  const char* constant_text =
      " Incompatible array bounds in dvar_matrix& operator = (_CONST dmatrix&)\n";
  EXPECT_FATAL(rows_from_0 = dmatrix(1, 3, 1, 2), 21, constant_text);
  // The row ranges agree and the columns do not. For a constant source the matrix operator reports
  // this itself, whereas between variable matrices the row's operator does, with another text.
  EXPECT_FATAL(rows_from_1 = dmatrix(1, 3, 0, 1), 21, constant_text);
  dvar_matrix empty;
  // An empty target is not allocated on the way: a constant has no variable cells to share, so
  // 1..0 fails against 1..3.
  EXPECT_FATAL(empty = dmatrix(1, 3, 1, 2), 21, constant_text);
}

// ---- gradients ------------------------------------------------------------------

// The matrices of the gradient cases: rows 2..3 with columns 1..4 and 2..3,
// six elements; element k of the point goes to cell k in row order.
struct cell {
  int i, j;
};
// The position in this list ties a cell to an element of the point: k = 4 is cell (3, 2). The
// k-based ranges in the cases below rest on this order.
const std::vector<cell> cells = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}};

dvar_matrix shaped() { return dvar_matrix(2, 3, ints(2, {1, 2}), ints(2, {4, 3})); }

// Most cases use this with c = 3 to give the target an earlier history. If an overwrite failed to
// drop the old adjoints, 3 * weight(k) would leak into the gradient.
dvar_matrix scaled(V v, double c) {
  dvar_matrix x = shaped();
  for (std::size_t k = 0; k < cells.size(); ++k)
    x(cells[k].i, cells[k].j) = c * v(v.indexmin() + int(k));
  return x;
}

// The derivative of cell k is 2 * v(k), which depends on the point, so a source mixed up with the
// scaled target cannot give the same gradient.
dvar_matrix squares(V v) {
  dvar_matrix x = shaped();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int e = v.indexmin() + int(k);
    x(cells[k].i, cells[k].j) = v(e) * v(e);
  }
  return x;
}

// A different nonzero value for each cell, 0.25, 1.25 and so on, so that exchanged cells change
// the result.
double constant_value(std::size_t k) { return 0.25 + k; }

dmatrix constants() {
  dmatrix c(2, 3, ints(2, {1, 2}), ints(2, {4, 3}));
  for (std::size_t k = 0; k < cells.size(); ++k) c(cells[k].i, cells[k].j) = constant_value(k);
  return c;
}

// sum_k weight(k) x(cell k), recorded through scalar operations.
dvariable weighted(const dvar_matrix& x) {
  dvariable s = 0.0;
  for (std::size_t k = 0; k < cells.size(); ++k) s += weight(int(k)) * x(cells[k].i, cells[k].j);
  return s;
}

// weight(k) * factor(k) for every k.
std::vector<double> weighted_by(const std::function<double(int)>& factor) {
  std::vector<double> g;
  for (int k = 0; k < int(cells.size()); ++k) g.push_back(weight(k) * factor(k));
  return g;
}

// Each case holds a name, a recorded function, the point and the expected gradient. The functions
// read v from v.indexmin() on, so they do not depend on where the vector starts.
std::vector<gradient_case> matrix_cases() {
  const std::vector<double> point = {0.5, -1.25, 2.0, 1.5, -0.75, 3.0};
  return {
      {"b = a passes each row's adjoints to a's row",
       [](V v) {
         // b is recorded after a and then overwritten. The expected factor is 2 * p[k], for
         // instance -2.5 at k = 1, with nothing left of b's earlier 3.
         dvar_matrix a = squares(v);
         dvar_matrix b = scaled(v, 3.0);
         b = a;
         return weighted(b);
       },
       point, [](P p) { return weighted_by([&](int k) { return 2 * p[k]; }); }},
      {"b = c drops the old adjoints",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         b = constants();
         // Once b holds constants the sum no longer depends on v. Multiplying by the first element
         // gives a gradient to check: the whole sum lands in g[0] and the other entries are 0.
         return dvariable(weighted(b) * v(v.indexmin()));
       },
       point,
       [](P) {
         std::vector<double> g(cells.size(), 0.0);
         for (std::size_t k = 0; k < cells.size(); ++k) g[0] += weight(int(k)) * constant_value(k);
         return g;
       }},
      {"a matrix built from a constant clears cells a freed temporary used",
       [](V v) {
         dvariable s = 0.0;
         {
           // t ends before c is built, so c can be given the same cells. The entries for t are
           // still on the stack; without c's clearing entries, the adjoints of c would run on into
           // the squares.
           dvar_matrix t = squares(v);
           s = weighted(t);
         }
         const dvar_matrix c(constants());
         for (std::size_t k = 0; k < cells.size(); ++k)
           s += c(cells[k].i, cells[k].j) * v(v.indexmin() + int(k));
         return s;
       },
       point,
       [](P p) {
         std::vector<double> g = weighted_by([&](int k) { return 2 * p[k]; });
         for (std::size_t k = 0; k < g.size(); ++k) g[k] += constant_value(k);
         return g;
       }},
      {"rowfill copies a row by the recorded vector assignment",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         dvar_vector row(1, 4);
         for (int j = 1; j <= 4; ++j) row(j) = 2.0 * v(v.indexmin() + j - 1);
         // Row 2 holds cells 0 to 3, so these switch from factor 3 to factor 2 and row 3 keeps its
         // 3.
         b.rowfill(2, row);
         return weighted(b);
       },
       point, [](P) { return weighted_by([](int k) { return k < 4 ? 2.0 : 3.0; }); }},
      {"colfill copies each element by the scalar assignment",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         dvar_vector column(2, 3);
         column(2) = 5.0 * v(v.indexmin());
         column(3) = 5.0 * v(v.indexmin() + 1);
         // Cells 2 and 5 lose their own factor, and their weights move to the elements behind
         // column(2) and column(3), hence the two additions to g[0] and g[1].
         b.colfill(3, column);  // cells 2 and 5
         return weighted(b);
       },
       point,
       [](P) {
         std::vector<double> g = weighted_by([](int k) { return k == 2 || k == 5 ? 0.0 : 3.0; });
         g[0] += 5 * weight(2);
         g[1] += 5 * weight(5);
         return g;
       }},
      {"fill_seqadd drops the old adjoints",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         // Six cells from 1.0 in steps of 0.5: the last gets 3.5 and the returned next value is
         // 4.0.
         EXPECT_EQ(b.fill_seqadd(1.0, 0.5), 4.0);
         return dvariable(weighted(b) * v(v.indexmin()));
       },
       point,
       [](P) {
         std::vector<double> g(cells.size(), 0.0);
         for (int k = 0; k < int(cells.size()); ++k) g[0] += weight(k) * (1.0 + 0.5 * k);
         return g;
       }},
      {"rowfill_seqadd drops the old adjoints of the first row's columns",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         b.rowfill_seqadd(2, 0.0, 1.0);  // cells 0 to 3
         return weighted(b);
       },
       point, [](P) { return weighted_by([](int k) { return k < 4 ? 0.0 : 3.0; }); }},
      {"colfill_seqadd drops the old adjoints of one column",
       [](V v) {
         dvar_matrix b = scaled(v, 3.0);
         b.colfill_seqadd(2, 10.0, -1.0);  // cells 1 and 4
         return weighted(b);
       },
       point, [](P) { return weighted_by([](int k) { return k == 1 || k == 4 ? 0.0 : 3.0; }); }},
  };
}

// Runs the same cases once for each set of stack sizes, so an entry that is right in memory but
// wrong after spilling is caught as well.
class DvarMatrixGradients : public with_stack_sizes {};

TEST_P(DvarMatrixGradients, RecordedAssignmentsAndFillsAgreeWithFormulaAndDifferences) {
  expect_cases_agree(matrix_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, DvarMatrixGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// ---- access -----------------------------------------------------------------

TEST_F(DvarMatrix, AccessorsReachTheCellsOfTheRows) {
  dvar_matrix x(1, 2, ints(1, {1, 0}), ints(1, {2, 3}));
  number(x);
  // The row pointer is biased: column 3 lies at get_va() + 3 even though row 2 starts at column 0,
  // and no lower bound is subtracted.
  EXPECT_EQ(x(2, 3).get_v(), x.elem(2).get_va() + 3);
  EXPECT_EQ(value(x(2, 0)), 20.0);
  EXPECT_EQ(value(x.elem(1, 2)), 12.0);
  EXPECT_EQ(&x[2], &x(2));
  EXPECT_EQ(&x.elem(1), &static_cast<const dvar_matrix&>(x)(1));
  EXPECT_EQ(&x.elem_value(1, 1), &x[1].elem_value(1));
}

#ifdef MORVIL_SAFE_BUILD
TEST_F(DvarMatrix, ElementIndicesOutsideTheRowsEndTheRunWithStatusOne) {
  const dvar_matrix x(1, 2, ints(1, {1, 2}), ints(1, {2, 4}));
  const char* low = "array bound exceeded -- index too low in dvar_matrix::operator(int,int)";
  const char* high = "array bound exceeded -- index too high in dvar_matrix::operator(int,int)";
  // The row index is checked against the matrix and the column index against the bounds of that
  // row. The text is the same for both, so it does not tell which of the two was wrong.
  EXPECT_FATAL_ENDING(x(0, 1), 1, low);
  EXPECT_FATAL_ENDING(x(3, 1), 1, high);
  EXPECT_FATAL_ENDING(x(2, 1), 1, low);  // row 2 starts at column 2
  EXPECT_FATAL_ENDING(x(1, 3), 1, high);
  EXPECT_FATAL_ENDING(x(2, 5), 1, high);
}

TEST_F(DvarMatrix, RowIndicesOutsideTheRangeEndTheRunWithTheirValue) {
  dvar_matrix x(1, 2, 1, 2);
  const dvar_matrix& constant = x;
  // Row access ends with 22 for an index too high and 21 for one too low, unlike the status 1 of
  // element access. The value follows the text without a space.
  EXPECT_FATAL_ENDING(
      x[3], 22, "matrix bound exceeded -- row index too high in dvar_matrix::operator[]value was3");
  EXPECT_FATAL_ENDING(
      constant[0], 21,
      "matrix bound exceeded -- row index too low in dvar_matrix::operator[]value was0");
  EXPECT_FATAL_ENDING(
      x(3), 22, "matrix bound exceeded -- row index too high in dvar_matrix::operator()value was3");
  EXPECT_FATAL_ENDING(
      x(-4), 21,
      "matrix bound exceeded -- row index too low in dvar_matrix::operator()value was-4");
}
#endif

// ---- shifts -------------------------------------------------------------------

TEST_F(DvarMatrix, RowshiftRenumbersRowsAndCopiesKeepTheirOwnNumbers) {
  dvar_matrix x(1, 3, ints(1, {1, 2, 3}), ints(1, {3, 3, 3}));
  number(x);
  const dvar_matrix before(x);
  const double_and_int* first_row = x[1].get_va();
  // Row numbers belong to the matrix object and not to the shared row array, so the shift moves no
  // cell and the copy still counts from 1.
  x.rowshift(0);
  EXPECT_EQ(x.rowmin(), 0);
  EXPECT_EQ(x.rowmax(), 2);
  EXPECT_EQ(x[0].get_va(), first_row);
  EXPECT_EQ(x.get_shape(), before.get_shape());
  EXPECT_EQ(before.rowmin(), 1);  // the copy does not follow
  EXPECT_EQ(before.elem_value(1, 1), 11.0);

  ++x;
  EXPECT_EQ(x.rowmin(), 1);
  EXPECT_EQ(x.rowmax(), 3);
  EXPECT_EQ(x.elem_value(3, 3), 33.0);
  --x;
  --x;
  // Rows 1..3 after the increment, then two decrements, give -1..1; the former first row is now
  // row -1.
  EXPECT_EQ(x.rowmin(), -1);
  EXPECT_EQ(x.elem_value(-1, 1), 11.0);
}

TEST_F(DvarMatrix, ColshiftRebasesEveryRowAndSharedRowsFollow) {
  dvar_matrix x(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  number(x);
  const dvar_matrix copy(x);
  x.colshift(5);
  // Each row keeps its length and starts at 5, so the empty row becomes 5..4 instead of 1..0 and
  // still has no cells.
  expect_rows(x, 1, {{5, 7, true}, {5, 5, true}, {5, 4, false}});
  // Column bounds are stored with the shared rows, so here a copy does follow, in contrast to
  // rowshift. Cell (1, 7) is the former (1, 3).
  EXPECT_EQ(copy.elem(2).indexmin(), 5);  // the rows themselves moved
  EXPECT_EQ(copy.elem_value(1, 7), 13.0);
  EXPECT_EQ(x.elem_value(2, 5), 22.0);
  EXPECT_EQ(size_count(x), 4);
}

// ---- fills ----------------------------------------------------------------------

TEST_F(DvarMatrix, FillSeqaddRunsOnAcrossRowsAndReturnsTheNextValue) {
  dvar_matrix x(1, 2, 1, 3);
  const grad_stack_entry* before = entries();
  // The value runs on from row 1 into row 2: 1 + 6 * 0.5 = 4.
  EXPECT_EQ(x.fill_seqadd(1, 0.5), 4.0);
  EXPECT_EQ(row_values(x[1]), (std::vector<double>{1, 1.5, 2}));
  EXPECT_EQ(row_values(x[2]), (std::vector<double>{2.5, 3, 3.5}));
  EXPECT_EQ(entries(), before + 6);  // one scalar assignment per element
  // Without cells the base comes back unchanged.
  EXPECT_EQ(dvar_matrix().fill_seqadd(2, 1), 2.0);
  // A ragged matrix: the empty row adds nothing to the base.
  dvar_matrix ragged(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  // Rows 1 and 2 take 0, 1, 2 and 3, and the next value is 4.
  EXPECT_EQ(ragged.fill_seqadd(0, 1), 4.0);
  EXPECT_EQ(row_values(ragged[2]), (std::vector<double>{3}));
}

TEST_F(DvarMatrix, RowAndColumnFillsUseTheFirstRowsColumns) {
  // Row 2 is wider than row 1 on both sides, so a fill that follows the first row's columns leaves
  // columns 0 and 4 with 20 and 24.
  dvar_matrix x(1, 2, ints(1, {1, 0}), ints(1, {3, 4}));
  number(x);
  const int ring_level = gradient_structure::RETURN_ARRAYS_PTR;
  x.rowfill_seqadd(2, 0, 1);  // row 2 over columns 1..3 only
  EXPECT_EQ(row_values(x[2]), (std::vector<double>{20, 0, 1, 2, 24}));
  x.colfill_seqadd(3, 10, -0.5);
  EXPECT_EQ(x.elem_value(1, 3), 10.0);
  EXPECT_EQ(x.elem_value(2, 3), 9.5);
  // The column is indexed by row number, so its bounds are those of the rows.
  dvar_vector column(1, 2);
  column.elem_value(1) = -1;
  column.elem_value(2) = -2;
  x.colfill(1, column);
  EXPECT_EQ(x.elem_value(1, 1), -1.0);
  EXPECT_EQ(x.elem_value(2, 1), -2.0);
  dvar_vector row(0, 4);
  for (int j = 0; j <= 4; ++j) row.elem_value(j) = 100 + j;
  // The vector form, unlike rowfill_seqadd, covers all of row 2, columns 0..4.
  x.rowfill(2, row);
  EXPECT_EQ(row_values(x[2]), (std::vector<double>{100, 101, 102, 103, 104}));
  EXPECT_NE(x[2].get_va(), row.get_va());  // values copied, not shared
  // The fills must leave the return-array level where they found it.
  EXPECT_EQ(gradient_structure::RETURN_ARRAYS_PTR, ring_level);
}

#ifdef MORVIL_SAFE_BUILD
TEST_F(DvarMatrix, RowFillsOfARowShorterThanTheFirstAreRefused) {
  dvar_matrix x(1, 2, ints(1, {1, 2}), ints(1, {3, 2}));
  // The fill starts at column 1, taken from the first row, while row 2 holds column 2 alone.
  EXPECT_FATAL_ENDING(x.rowfill_seqadd(2, 0, 1), 1,
                      "array bound exceeded -- index too low in dvar_matrix::operator(int,int)");
}
#endif

// ---- copies of constants that record nothing --------------------------------

dmatrix square_constant() {
  // Not symmetric, since (0, 1) is 1 and (1, 0) is 10, so a transpose that left the values in
  // place would fail.
  dmatrix c(0, 2, 0, 2);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) c(i, j) = 10.0 * i + j;
  return c;
}

TEST_F(DvarMatrix, NogradCopiesWriteValuesAndRecordNothing) {
  dmatrix ragged(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  ragged(1, 2) = 7.0;
  ragged(2, 2) = 8.0;
  // Read before the first copy and compared after the last one, so the two checks at the end cover
  // all the nograd calls in between.
  const grad_stack_entry* before = entries();
  const unsigned int bytes = saved_bytes();

  const dvar_matrix copy = nograd_assign(ragged);
  expect_rows(copy, 1, {{1, 3, true}, {2, 2, true}, {1, 0, false}});
  EXPECT_EQ(copy.elem_value(1, 2), 7.0);
  EXPECT_EQ(copy.elem_value(2, 2), 8.0);
  EXPECT_TRUE(!nograd_assign(dmatrix()));

  const dvar_matrix transposed = nograd_assign_trans(square_constant());
  EXPECT_EQ(transposed.rowmin(), 0);
  EXPECT_EQ(transposed.rowmax(), 2);
  for (int i = 0; i <= 2; ++i)
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(transposed.elem_value(k, i), 10.0 * i + k);

  // Column 2 is the one column that all three rows have, which is what a column copy needs.
  dvar_matrix target(1, 3, ints(1, {1, 2, 2}), ints(1, {3, 2, 3}));
  nograd_assign_column(target, make_point(1, {-1, -2, -3}), 2);
  EXPECT_EQ(target.elem_value(1, 2), -1.0);
  EXPECT_EQ(target.elem_value(2, 2), -2.0);
  EXPECT_EQ(target.elem_value(3, 2), -3.0);
  // The vector's bounds 2..3 are those of row 3; the copy goes by index, not by position.
  nograd_assign_row(target, make_point(2, {4, 5}), 3);
  EXPECT_EQ(row_values(target[3]), (std::vector<double>{4, 5}));

  EXPECT_EQ(entries(), before);
  EXPECT_EQ(saved_bytes(), bytes);
}

TEST_F(DvarMatrix, NogradCopiesOutsideTheTargetEndTheRun) {
  const char* text =
      "Error -- Index out of bounds in\n"
      "void nograd_assign(_CONST dvar_matrix& m,_CONST dvector& v,BOR_CONST int& ii)\n";
  dvar_matrix x(1, 3, ints(1, {1, 2, 2}), ints(1, {3, 2, 3}));
  EXPECT_FATAL(nograd_assign_column(x, make_point(1, {1, 2, 3}), 4), 1, text);
  // The vector runs over 0..2 and the rows over 1..3: three values for three rows, but under other
  // indices.
  EXPECT_FATAL(nograd_assign_column(x, make_point(0, {1, 2, 3}), 2), 1, text);
  // Column 3 lies in the first row but not in the second.
  EXPECT_FATAL(nograd_assign_column(x, make_point(1, {1, 2, 3}), 3), 1, text);
  EXPECT_FATAL(nograd_assign_column(dvar_matrix(), dvector(), 1), 1, text);
  EXPECT_FATAL(nograd_assign_row(x, make_point(1, {1, 2}), 4), 1, text);
  // Row 3 has columns 2..3 and the vector 1..2. Lengths agree, bounds do not, and the same text
  // covers row and column copies.
  EXPECT_FATAL(nograd_assign_row(x, make_point(1, {1, 2}), 3), 1, text);
  dmatrix not_square(0, 2, 0, 1);
  EXPECT_FATAL(
      nograd_assign_trans(not_square), 1,
      "Error -- matrix not square in\ndvar_matrix nograd_assign_trans(_CONST dmatrix& m)\n");
}

// ---- reports and counts -----------------------------------------------------------

TEST_F(DvarMatrix, CopyStatusWritesOneLinePerRow) {
  std::ostringstream out;
  // The stream passed in must come back, so that calls can be chained.
  EXPECT_EQ(&copy_status(out, dvar_matrix(1, 2, 1, 2)), &out);
  EXPECT_EQ(out.str(), " matrix_copy flags \n copy_flag \n copy_flag \n\n");
  std::ostringstream empty;
  copy_status(empty, dvar_matrix());
  EXPECT_EQ(empty.str(), " matrix_copy flags \n\n");
}

TEST_F(DvarMatrix, SizeCountSkipsUnallocatedRows) {
  dvar_matrix x(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  EXPECT_EQ(size_count(x), 4);
  dvar_matrix half(1, 2);
  // Row 1 gets five cells and row 2 stays without any, so the count is 5 + 0.
  half[1].allocate(0, 4);
  EXPECT_EQ(size_count(half), 5);
  // The rows' numbers survive the deallocation, so the count must not rely on them to find rows.
  x.deallocate();
  EXPECT_EQ(size_count(x), 0);
}

}  // namespace
