// Matrix positions, values and adjoints on the derivative-information stack:
// every matrix save comes back from its restore (with a large buffer and with
// one so small that the rows cross spilled blocks), ragged rows and
// unallocated rows keep their shape, the adjoint transfers zero, keep, add or
// store as named, refused transfers end the run before touching a cell,
// matrices are rebuilt in a saved shape, and the recorded initialize() leaves
// one entry whose reverse step clears the matrix's adjoints.
#include <fvar.hpp>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// Two column bounds and the address of the row's cells are what a saved position holds for one
// row. With 4-byte int and 8-byte pointers that is 16 bytes, a figure the exact stack-size checks
// below are built from.
constexpr std::size_t row_entry_bytes = 2 * sizeof(int) + sizeof(void*);
#ifdef MORVIL_SAFE_BUILD
constexpr std::size_t marker_bytes = 2;  // "p" and "q"
#else
constexpr std::size_t marker_bytes = 0;
#endif

// Seeking by 0 from the current place reports the file offset without moving it. An offset above 0
// means that blocks have left the buffer for the file.
long file_position() { return static_cast<long>(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR)); }
// This is the offset inside the block now in memory, not the total saved. Once blocks have spilled
// it says nothing about the whole size, so exact sizes are compared only where everything fits in
// one block.
unsigned int stack_top() { return gradient_structure::fp->offset; }
// The next free entry of the gradient stack. A pointer taken before an operation therefore
// addresses the first entry that operation records, and comparing it with a later one tells how
// many were recorded.
grad_stack_entry* entries() { return gradient_structure::GRAD_STACK1->ptr; }

// The upper bound follows from the length of the list: ints(-1, {3, -2}) runs over -1..0 with
// v(-1) = 3 and v(0) = -2. The matrix constructors need index vectors over exactly their row
// range, hence the free lower bound.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Rows 1..3 with columns 1..3, 2..2 and none (row 3 is unallocated); element
// (i, j) = 10 i + j.
dvar_matrix ragged_variables() {
  // Row 3 is asked for as 5..4, an inverted range, which leaves it unallocated. Its position later
  // reads 0..-1 with a null address, so the 5 and 4 do not survive.
  dvar_matrix x(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
  // The loop ends at row 2 because row 3 has no cells to write. elem_value sets the number
  // directly, so filling the matrix leaves no entry on the gradient stack.
  for (int i = 1; i <= 2; ++i)
    for (int j = x(i).indexmin(); j <= x(i).indexmax(); ++j) x.elem_value(i, j) = 10.0 * i + j;
  return x;
}

// Rows 0..2: columns 0..2, none (never allocated), 2..5; element (i, j) = i - j / 4.
dmatrix ragged_constants() {
  // Only the row range is given here, and rows 0 and 2 then get their own bounds. Row 1 stays
  // without storage and its position reads 1..0, unlike the 0..-1 of an unallocated variable row.
  dmatrix d(0, 2);
  d.elem(0).allocate(0, 2);
  d.elem(2).allocate(2, 5);
  for (int i : {0, 2})
    for (int j = d(i).indexmin(); j <= d(i).indexmax(); ++j) d(i, j) = i - j / 4.0;
  return d;
}

// Rows -1..0 with columns 3..4 and -2..0; element (i, j) = 100 i + j.
imatrix ragged_integers() {
  imatrix m(-1, 0, ints(-1, {3, -2}), ints(-1, {4, 0}));
  for (int i = -1; i <= 0; ++i)
    for (int j = m[i].indexmin(); j <= m[i].indexmax(); ++j) m(i, j) = 100 * i + j;
  return m;
}

// The bounds and cell address expected of one row. The address is untyped so that variable, double
// and integer rows can share one table form.
struct row_shape {
  int lb, ub;
  const void* ptr;
};

// Takes the common base, so one check serves the positions of all the matrix kinds used here. The
// row range is asserted first because the loop indexes p by the rows of the list; with row_min -1
// and two rows, row_max must be 0. A failed assertion leaves this helper but not the test that
// called it.
void expect_position(const matrix_position& p, int row_min, std::initializer_list<row_shape> rows) {
  ASSERT_EQ(p.row_min, row_min);
  ASSERT_EQ(p.row_max, row_min + static_cast<int>(rows.size()) - 1);
  int i = row_min;
  for (const row_shape& r : rows) {
    EXPECT_EQ(p.lb(i), r.lb) << "row " << i;
    EXPECT_EQ(p.ub(i), r.ub) << "row " << i;
    EXPECT_EQ(p.ptr(i), r.ptr) << "row " << i;
    ++i;
  }
}

class MatrixRoundTrips : public ::testing::TestWithParam<long> {
 protected:
  // The buffer size has to be set before the engine is built, since the engine allocates its
  // buffer on construction. Holding the engine by pointer delays that construction until the
  // parameter has been applied.
  void SetUp() override {
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam());
    engine = std::make_unique<gradient_structure>();
  }
  // Call this between the saves and the restores, while the records are still on the stack. It
  // proves that the small-buffer run really exercises the crossing of blocks; with the large
  // buffer it checks nothing.
  void expect_spilled() {
    if (GetParam() < 1000) {
      EXPECT_GT(file_position(), 0) << "the rows crossed into spilled blocks";
    }
  }
  // Both figures are needed: an offset of 0 alone could also be the start of a later block.
  // Together they show that the restores consumed exactly what the saves pushed.
  void expect_stack_empty() {
    EXPECT_EQ(stack_top(), 0u);
    EXPECT_EQ(file_position(), 0);
  }
  std::unique_ptr<gradient_structure> engine;
};

TEST_P(MatrixRoundTrips, PositionsComeBackRowByRowWithRaggedAndUnallocatedRows) {
  const dvar_matrix x = ragged_variables();
  const dmatrix d = ragged_constants();
  const imatrix m = ragged_integers();
  // The stack is last in, first out, so the three positions saved as x, d, m are restored below as
  // m, d, x.
  x.save_dvar_matrix_position();
  d.save_dmatrix_position();
  m.save_imatrix_position();
  expect_spilled();

  const imatrix_position mp = restore_imatrix_position();
  // The addresses are compared as well as the bounds: a position refers to the original cells and
  // is not a copy of them. The reverse sweep relies on this to reach the adjoints.
  expect_position(mp, -1, {{3, 4, m[-1].get_v()}, {-2, 0, m[0].get_v()}});
  const dmatrix_position dp = restore_dmatrix_position();
  expect_position(dp, 0, {{0, 2, d[0].get_v()}, {1, 0, nullptr}, {2, 5, d[2].get_v()}});
  const dvar_matrix_position xp = restore_dvar_matrix_position();
  expect_position(xp, 1, {{1, 3, x(1).get_va()}, {2, 2, x(2).get_va()}, {0, -1, nullptr}});
  expect_stack_empty();

  // Rebuilt from what was pushed, the positions equal those taken directly.
  expect_position(dvar_matrix_position(x, 0), 1,
                  {{1, 3, x(1).get_va()}, {2, 2, x(2).get_va()}, {0, -1, nullptr}});
  expect_position(dmatrix_position(d), 0, {{0, 2, d[0].get_v()}, {1, 0, nullptr}, {2, 5, d[2].get_v()}});
  expect_position(imatrix_position(m), -1, {{3, 4, m[-1].get_v()}, {-2, 0, m[0].get_v()}});
}

TEST_P(MatrixRoundTrips, ValuesComeBackIntoMatricesOfTheSavedShape) {
  const dvar_matrix x = ragged_variables();
  const dmatrix d = ragged_constants();
  const imatrix m = ragged_integers();
  // Values go in before their position, so that the position comes off first and supplies the
  // shape needed to read the values back. Swapping the two saves would make the restore take
  // values for bounds.
  x.save_dvar_matrix_value();
  x.save_dvar_matrix_position();
  d.save_dmatrix_value();
  d.save_dmatrix_position();
  m.save_imatrix_value();
  m.save_imatrix_position();
  expect_spilled();

  // The inner call runs first and pops the position; the outer one then pops the values into a new
  // matrix of that shape.
  const imatrix m2 = restore_imatrix_value(restore_imatrix_position());
  ASSERT_EQ(m2.rowmin(), -1);
  ASSERT_EQ(m2.rowmax(), 0);
  for (int i = -1; i <= 0; ++i) {
    ASSERT_EQ(m2[i].indexmin(), m[i].indexmin());
    ASSERT_EQ(m2[i].indexmax(), m[i].indexmax());
    for (int j = m[i].indexmin(); j <= m[i].indexmax(); ++j) EXPECT_EQ(m2(i, j), 100 * i + j);
  }
  EXPECT_NE(m2[0].get_v(), m[0].get_v()) << "a new matrix, not a view";

  const dmatrix d2 = restore_dmatrix_value(restore_dmatrix_position());
  ASSERT_EQ(d2.rowmin(), 0);
  ASSERT_EQ(d2.rowmax(), 2);
  EXPECT_FALSE(d2[1].allocated());
  for (int i : {0, 2}) {
    ASSERT_EQ(d2[i].indexmin(), d[i].indexmin());
    ASSERT_EQ(d2[i].indexmax(), d[i].indexmax());
    // Exact comparison is right here, since multiples of a quarter have exact binary
    // representations and the restored values should be the same doubles.
    for (int j = d[i].indexmin(); j <= d[i].indexmax(); ++j) EXPECT_EQ(d2(i, j), i - j / 4.0);
  }

  // The values of a variable matrix come back as a constant matrix: they are numbers for the
  // reverse step to compute with, not new variables.
  const dmatrix x2 = restore_dvar_matrix_value(restore_dvar_matrix_position());
  ASSERT_EQ(x2.rowmin(), 1);
  ASSERT_EQ(x2.rowmax(), 3);
  EXPECT_EQ(x2[1].indexmin(), 1);
  EXPECT_EQ(x2[1].indexmax(), 3);
  EXPECT_EQ(x2[2].indexmin(), 2);
  EXPECT_EQ(x2[2].indexmax(), 2);
  EXPECT_FALSE(x2[3].allocated()) << "the unallocated row stays empty";
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(x2(1, j), 10.0 + j);
  EXPECT_EQ(x2(2, 2), 22.0);
  expect_stack_empty();
}

TEST_P(MatrixRoundTrips, MatricesWithoutRowsSaveOnlyTheirRange) {
  // A default-constructed matrix has no shape at all, while the next one has a shape whose row
  // range is 1..0. The two take different paths in initialize() too, as the last tests show.
  const dvar_matrix empty;
  const dvar_matrix no_rows{dmatrix()};  // allocated, rows 1..0
  const dmatrix none;
  const imatrix inone;
  empty.save_dvar_matrix_value();
  empty.save_dvar_matrix_position();
  // For no_rows, as for inone below, only the position is saved, so the restores must pop a
  // position there and no values.
  no_rows.save_dvar_matrix_position();
  none.save_dmatrix_value();
  none.save_dmatrix_position();
  inone.save_imatrix_position();

  const imatrix_position ip = restore_imatrix_position();
  EXPECT_EQ(ip.row_min, 0);
  EXPECT_EQ(ip.row_max, -1);
  const dmatrix d = restore_dmatrix_value(restore_dmatrix_position());
  EXPECT_EQ(d.get_shape(), nullptr);
  const dvar_matrix_position rows_1_0 = restore_dvar_matrix_position();
  EXPECT_EQ(rows_1_0.row_min, 1);
  EXPECT_EQ(rows_1_0.row_max, 0);
  const dmatrix e = restore_dvar_matrix_value(restore_dvar_matrix_position());
  EXPECT_EQ(e.get_shape(), nullptr);
  EXPECT_EQ(e.rowmin(), 1);
  EXPECT_EQ(e.rowmax(), 0);
  // This reuses the position popped above and reads adjoint cells rather than the stack, so the
  // stack can still be empty afterwards.
  EXPECT_EQ(restore_dvar_matrix_derivatives(rows_1_0).get_shape(), nullptr);
  expect_stack_empty();
}

TEST_P(MatrixRoundTrips, InitializeRecordsOneEntryWhoseRoutineClearsEveryAdjoint) {
  dvar_matrix x = ragged_variables();
  // Taken before initialize(), this points at the slot that the call is about to fill.
  const grad_stack_entry* before = entries();
  x.initialize();
  ASSERT_EQ(entries(), before + 1);
  const grad_stack_entry& e = *before;
  // The entry carries a routine and no operands. The routine learns which cells to clear from the
  // position pushed on the other stack, so the addresses stay null and the multipliers 0.
  EXPECT_EQ(e.func, &dfmatinit);
  EXPECT_EQ(e.dep_addr, nullptr);
  EXPECT_EQ(e.ind_addr1, nullptr);
  EXPECT_EQ(e.mult1, 0.0);
  EXPECT_EQ(e.ind_addr2, nullptr);
  EXPECT_EQ(e.mult2, 0.0);
  // Three rows plus the row range make 3 * 16 + 8 = 56 bytes with 4-byte int and 8-byte pointers,
  // and the two markers of the safe build bring it to 58. The unallocated row 3 takes its full
  // entry as well. With the small buffer the offset covers just the current block.
  if (GetParam() >= 1000) {
    EXPECT_EQ(stack_top(), marker_bytes + 3 * row_entry_bytes + 2 * sizeof(int));
  }
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(x.elem_value(1, j), 0.0);
  EXPECT_EQ(x.elem_value(2, 2), 0.0);

  // The cells now hold adjoints, as in the reverse sweep.
  for (int j = 1; j <= 3; ++j) x.elem_value(1, j) = 7.0;
  x.elem_value(2, 2) = -1.0;
  // Calling the routine by hand stands in for the reverse sweep reaching this entry. It pops the
  // saved position, which is why the stack must be empty at the end.
  e.func();
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(x.elem_value(1, j), 0.0);
  EXPECT_EQ(x.elem_value(2, 2), 0.0);
  expect_stack_empty();
}

// f = x1^2 + (sum of the zeroed matrix) x2 + 5 x1 written after the zeroing:
// df/dx1 = 2 x1 + 5, df/dx2 = 0. The values assigned before initialize()
// depended on x1 and x2; only clearing their adjoints gives this gradient.
TEST_P(MatrixRoundTrips, InitializeCutsTheOverwrittenValuesOffTheGradient) {
  const recorded_function f = [](const dvar_vector& v) {
    // Indexing from indexmin() lets the same function run at both lower bounds tried below.
    const prevariable x1 = v(v.indexmin());
    const prevariable x2 = v(v.indexmin() + 1);
    dvar_matrix m(1, 3, ints(1, {1, 2, 5}), ints(1, {3, 2, 4}));
    m(1, 1) = x1 * x2;
    m(1, 2) = x1;
    m(1, 3) = 3.0 * x2;
    m(2, 2) = x2 * x2;
    m.initialize();
    dvariable s = x1 * x1;
    for (int i = 1; i <= 2; ++i)
      for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) s += m(i, j) * x2;
    // Written after the zeroing, this value has to keep its derivative. The sweep meets this
    // assignment before it reaches initialize(), so the 5 is already passed on to x1 when the cell
    // is cleared.
    m(2, 2) = 5.0 * x1;
    s += m(2, 2);
    return s;
  };
  for (int lb : {1, -2}) {
    const dvector x = make_point(lb, {0.7, -1.3});
    expect_gradient_agrees("initialize, lower bound " + std::to_string(lb), f, x, {2 * 0.7 + 5, 0.0});
  }
}

// One buffer holds all the records of a test at once; the other forces them through the file and
// switches on the check in expect_spilled().
INSTANTIATE_TEST_SUITE_P(Buffers, MatrixRoundTrips, ::testing::Values(1400000L, 40L));

// ---- positions ---------------------------------------------------------------

TEST(MatrixPositions, RowsStartEmptyAndCopiesAreDeep) {
  gradient_structure engine;
  dvar_matrix_position p(2, 4);
  expect_position(p, 2, {{0, -1, nullptr}, {0, -1, nullptr}, {0, -1, nullptr}});
  // A local cell is enough, since set_row() is given its address merely as a recognisable value to
  // look for in the copy.
  int cell = 0;
  p.set_row(3, -1, 5, &cell);
  const dvar_matrix_position copy(p);
  // Row 3 of the original is changed after copying. A copy that shared its index vectors would now
  // read 0..0 instead of -1..5.
  p.set_row(3, 0, 0, nullptr);
  expect_position(copy, 2, {{0, -1, nullptr}, {-1, 5, &cell}, {0, -1, nullptr}});
  EXPECT_NE(&copy.lb(2), &p.lb(2));
  // Comparing addresses shows that the accessors return references to the members themselves and
  // not to copies.
  EXPECT_EQ(&p.rowmin(), &p.row_min);
  EXPECT_EQ(&p.rowmax(), &p.row_max);
  EXPECT_EQ(&p.colmin(), &p.lb);
  EXPECT_EQ(&p.colmax(), &p.ub);
}

TEST(MatrixPositions, RowAccessGivesTheRowsVectorPosition) {
  gradient_structure engine;
  const dvar_matrix x = ragged_variables();
  const dvar_matrix_position p(x, 0);
  const dvar_vector_position r = p(2);
  EXPECT_EQ(r.min, 2);
  EXPECT_EQ(r.max, 2);
  EXPECT_EQ(r.va, x(2).get_va());
  EXPECT_EQ(p(3).va, nullptr);
  const dmatrix d = ragged_constants();
  const dvector_position dr = dmatrix_position(d)(2);
  EXPECT_EQ(dr.min, 2);
  EXPECT_EQ(dr.max, 5);
  EXPECT_EQ(dr.v, d[2].get_v());
}

TEST(MatrixPositions, RowsOutsideThePositionEndTheRun) {
  gradient_structure engine;
  const dvar_matrix_position p(1, 2);
  const dmatrix_position d(0, 0);
  const char* variable_text =
      "Index out of range in\n  dvar_vector_position dvar_matrix_position::operator () (int i)\n";
  const char* constant_text =
      "Index out of range in\n  dvector_position dmatrix_position::operator () (int i)\n";
  // The indices tried lie one step outside each end of the ranges 1..2 and 0..0, where an
  // off-by-one in the check would show.
  EXPECT_FATAL(p(0), 1, variable_text);
  EXPECT_FATAL(p(3), 1, variable_text);
  EXPECT_FATAL(d(-1), 1, constant_text);
  EXPECT_FATAL(d(1), 1, constant_text);
  // Taking a row of adjoints selects the row through the position's own operator(), so a bad row
  // ends with that operator's text.
  EXPECT_FATAL(restore_dvar_matrix_derivative_row(p, 5), 1, variable_text);
}

// ---- matrices of a saved shape -------------------------------------------------------

TEST(MatricesOfASavedShape, TakeTheRowRangeAndEachRowsBounds) {
  gradient_structure engine;
  dmatrix_position p(2, 4);
  // The null address does no harm here: building a matrix of a saved shape uses the bounds, and
  // the new matrix gets cells of its own.
  p.set_row(2, 1, 3, nullptr);
  p.set_row(4, -1, 0, nullptr);  // row 3 stays 0..-1: an unallocated row
  const dmatrix d(p);
  ASSERT_EQ(d.rowmin(), 2);
  ASSERT_EQ(d.rowmax(), 4);
  EXPECT_EQ(d[2].indexmin(), 1);
  EXPECT_EQ(d[2].indexmax(), 3);
  EXPECT_FALSE(d[3].allocated());
  EXPECT_EQ(d[4].indexmin(), -1);
  EXPECT_EQ(d[4].indexmax(), 0);

  const dvar_matrix x = ragged_variables();
  const dmatrix dx{dvar_matrix_position(x, 0)};
  EXPECT_EQ(dx[1].indexmax(), 3);
  EXPECT_EQ(dx[2].indexmin(), 2);
  EXPECT_FALSE(dx[3].allocated());

  imatrix_position ip(0, 1);
  ip.set_row(0, 5, 6, nullptr);
  ip.set_row(1, 0, 0, nullptr);
  const imatrix m(ip);
  EXPECT_EQ(m.rowmin(), 0);
  EXPECT_EQ(m[0].indexmin(), 5);
  EXPECT_EQ(m[1].indexmax(), 0);

  lmatrix_position lp(2, 3);
  lp.set_row(2, 1, 3, nullptr);
  lp.set_row(3, 0, 0, nullptr);
  const lmatrix l(lp);
  EXPECT_EQ(l.rowmin(), 2);
  EXPECT_EQ(l.rowmax(), 3);
  // An lmatrix reports a single column range even when its rows differ: 1..3 comes from row 2,
  // although row 3 runs over 0..0.
  EXPECT_EQ(l.colmin(), 1) << "the record keeps the first row's columns";
  EXPECT_EQ(l.colmax(), 3);
  EXPECT_EQ(l[3].indexmin(), 0);
  EXPECT_EQ(l[3].indexmax(), 0);
}

TEST(MatricesOfASavedShape, APositionWithoutRowsGivesNoRows) {
  gradient_structure engine;
  const dmatrix d{dmatrix_position(1, 0)};
  EXPECT_EQ(d.get_shape(), nullptr);
  const imatrix m{imatrix_position(0, -1)};
  EXPECT_EQ(m.get_shape(), nullptr);
  const lmatrix l{lmatrix_position(3, 2)};
  // Unlike the other two kinds, an lmatrix built from a position without rows still has a shape,
  // so its row range 3..2 can be read back.
  ASSERT_NE(l.get_shape(), nullptr);
  EXPECT_EQ(l.rowmin(), 3);
  EXPECT_EQ(l.rowsize(), 0);
}

TEST(MatricesOfASavedShape, IndexVectorsNotOverTheRowsEndTheRun) {
  gradient_structure engine;
  // lb moved to 0..1 while the rows are 1..2.
  auto shifted_lb = [](matrix_position& p) {
    p.lb.deallocate();
    p.lb.allocate(0, 1);
    p.lb.initialize();
  };
  dmatrix_position dp(1, 2);
  dvar_matrix_position vp(1, 2);
  imatrix_position ip(1, 2);
  lmatrix_position lp(1, 2);
  shifted_lb(dp);
  shifted_lb(vp);
  shifted_lb(ip);
  shifted_lb(lp);
  const char* dmatrix_text =
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";
  EXPECT_FATAL(dmatrix{dp}, 1, dmatrix_text);
  // A constant matrix can also be built from a variable matrix's position, and it refuses bad
  // bounds with the same text.
  EXPECT_FATAL(dmatrix{vp}, 1, dmatrix_text);
  EXPECT_FATAL(imatrix{ip}, 1,
               "Incompatible array bounds in imatrix(int nrl,int nrh,BOR_CONST ivector& ncl,BOR_CONST "
               "ivector& nch)\n");
  EXPECT_FATAL(lmatrix{lp}, 1,
               "Incompatible array bounds in lmatrix(int nrl,int nrh,BOR_CONST ivector& ncl,BOR_CONST "
               "ivector& nch)\n");
}

// ---- adjoints ------------------------------------------------------------------------

// The cells of a ragged matrix holding adjoints (i, j) = 10 i + j.
class MatrixAdjoints : public ::testing::Test {
 protected:
  // The order of these members matters: the engine must exist before x is allocated, and p takes
  // the addresses of x's cells. Destruction runs the other way, so the engine outlives both.
  gradient_structure engine;
  dvar_matrix x = ragged_variables();
  dvar_matrix_position p{x, 0};

  // Row 1's cells hold row1 + j and cell (2, 2) holds cell22.
  void expect_cells(double row1, double cell22) {
    // The column is added to row1, so expect_cells(10.0, 22.0) looks for 11, 12 and 13 in row 1
    // and 22 in cell (2, 2).
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(x.elem_value(1, j), row1 + j) << "(1, " << j << ")";
    EXPECT_EQ(x.elem_value(2, 2), cell22);
  }
  void expect_cells_zero() {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(x.elem_value(1, j), 0.0) << "(1, " << j << ")";
    EXPECT_EQ(x.elem_value(2, 2), 0.0);
  }
};

TEST_F(MatrixAdjoints, RestoringDerivativesZeroesTheCellsUnlessNozero) {
  // The variant that leaves the cells alone has to come first. The next call reads the same
  // adjoints and clears them, and the one after it finds zeros.
  const dmatrix kept = restore_dvar_matrix_der_nozero(p);
  expect_cells(10.0, 22.0);
  const dmatrix first = restore_dvar_matrix_derivatives(p);
  const dmatrix second = restore_dvar_matrix_derivatives(p);
  for (const dmatrix* d : {&kept, &first}) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ((*d)(1, j), 10.0 + j);
    EXPECT_EQ((*d)(2, 2), 22.0);
    EXPECT_FALSE((*d)[3].allocated()) << "the unallocated row is empty";
  }
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(second(1, j), 0.0);
  EXPECT_EQ(second(2, 2), 0.0);
  expect_cells_zero();
}

TEST_F(MatrixAdjoints, RowAndColumnTakeOnlyTheirCells) {
  const dvector row = restore_dvar_matrix_derivative_row(p, 1);
  EXPECT_EQ(row.indexmin(), 1);
  EXPECT_EQ(row.indexmax(), 3);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(row(j), 10.0 + j);
  EXPECT_EQ(x.elem_value(1, 2), 0.0);
  EXPECT_EQ(x.elem_value(2, 2), 22.0);

  // Cell (1, 2) was zeroed when row 1 was taken, so it gets a new value to tell a column read from
  // an already cleared cell.
  x.elem_value(1, 2) = 5.0;
  // A column can be taken only where each row of the position contains it. Row 3 has no cells, so
  // the position is cut to rows 1..2, and column 2 is the one those rows share.
  const dvar_matrix_position top(x.sub(1, 2), 0);
  const dvector column = restore_dvar_matrix_derivative_column(top, 2);
  EXPECT_EQ(column.indexmin(), 1);
  EXPECT_EQ(column.indexmax(), 2);
  EXPECT_EQ(column(1), 5.0);
  EXPECT_EQ(column(2), 22.0);
  EXPECT_EQ(x.elem_value(1, 2), 0.0);
  EXPECT_EQ(x.elem_value(2, 2), 0.0);
  EXPECT_EQ(x.elem_value(1, 1), 0.0) << "taken with row 1 before";
}

TEST_F(MatrixAdjoints, SavingDerivativesAddsOrStoresOverTheAllocatedRows) {
  dmatrix ones(p);  // row 3 unallocated, skipped
  ones = 1.0;
  // This form adds to the cells: row 1 goes from 11, 12, 13 to 12, 13, 14 and cell (2, 2) from 22
  // to 23.
  ones.save_dmatrix_derivatives(p);
  expect_cells(11.0, 23.0);
  dmatrix zeros(p);
  zeros = 0.0;
  // The _na form stores instead of adding. Adding zeros would have left the cells as they were, so
  // cleared cells prove the overwrite.
  zeros.save_dmatrix_derivatives_na(p);
  expect_cells_zero();

  // A row this matrix left unallocated is not written.
  dmatrix partial(1, 3);
  partial.elem(2).allocate(2, 2);
  partial(2, 2) = 4.0;
  partial.save_dmatrix_derivatives_na(p);
  EXPECT_EQ(x.elem_value(2, 2), 4.0);
  EXPECT_EQ(x.elem_value(1, 1), 0.0);

  // The single-element form adds too: 4.0 + 0.5 = 4.5 in row 2, column 2. The arguments after the
  // value are row, then column.
  save_dmatrix_derivatives(p, 0.5, 2, 2);
  EXPECT_EQ(x.elem_value(2, 2), 4.5);
  save_dmatrix_derivatives(p, -2.0, 1, 3);
  EXPECT_EQ(x.elem_value(1, 3), -2.0);
}

TEST_F(MatrixAdjoints, TransfersOutsideThePositionEndTheRun) {
  const char* matrix_text =
      "Incompatible array sizes in void dmatrix::save_dmatrix__derivatives(BOR_CONST "
      "dvar_matrix_position& pos)\n";
  // There are three rows here as in p, but over 0..2 instead of 1..3, so equal counts do not
  // satisfy the check.
  const dmatrix other_rows(0, 2, 1, 3);
  EXPECT_FATAL(other_rows.save_dmatrix_derivatives(p), 1, matrix_text);
  EXPECT_FATAL(other_rows.save_dmatrix_derivatives_na(p), 1, matrix_text);
  // The row range and row 1 agree with p, and only row 2 differs, 1..2 against 2..2. The refusal
  // therefore comes from the vector transfer and carries its text.
  const dmatrix wide_row2(1, 3, ints(1, {1, 1, 5}), ints(1, {3, 2, 4}));
  EXPECT_FATAL(wide_row2.save_dmatrix_derivatives(p), 1,
               "Incompatible array sizes in void dvector::save_dvector_derivatives(BOR_CONST "
               "dvar_vector_position& pos)\n");
  EXPECT_FATAL(wide_row2.save_dmatrix_derivatives_na(p), 1,
               "Incompatible array sizes in void dvector::save_dvector_derivatives_na(BOR_CONST "
               "dvar_vector_position& pos)\n");
  const char* element_text =
      "Error -- Index out of bounds in routine\n void save_dmatrix_derivatives(BOR_CONST "
      "dvar_matrix_position& pos  ,_CONST double& x,BOR_CONST int& i,BOR_CONST int& j)\n";
  EXPECT_FATAL(save_dmatrix_derivatives(p, 1.0, 0, 1), 1, element_text);
  EXPECT_FATAL(save_dmatrix_derivatives(p, 1.0, 4, 1), 1, element_text);
  EXPECT_FATAL(save_dmatrix_derivatives(p, 1.0, 2, 3), 1, element_text);
  EXPECT_FATAL(save_dmatrix_derivatives(p, 1.0, 3, 0), 1, element_text) << "row 3 has no elements";
  // Row 1 has a column 1 but row 2 covers 2..2 alone, so the column cannot be taken from p as a
  // whole.
  EXPECT_FATAL(restore_dvar_matrix_derivative_column(p, 1), 1,
               "Error -- Index out of bounds in\n"
               "double_and_int& dvar_vector_position::operator () (BOR_CONST int& i)\n");
}

// Even under an exit hook that returns, a refused transfer changes no cell of
// the matrix or beside it.
TEST_F(MatrixAdjoints, RefusedTransfersTouchNoCellUnderAReturningHook) {
  auto refused_transfers = [&] {
    // EXPECT_EXIT runs this lambda in a child process, so neither the replaced hook nor the state
    // of the cells reaches other tests. Since the hook returns, each refused routine must itself
    // stop before writing.
    ad_exit = [](int) {};
    dvar_vector beside(0, 4);
    for (int i = 0; i <= 4; ++i) beside.elem_value(i) = 1.0;
    dvar_matrix_position inner(1, 2);
    // Row 1 of this position covers cells 1..3 of beside, leaving cells 0 and 4 as guards on
    // either side. Row 2 is laid over row 1 of x.
    inner.set_row(1, 1, 3, beside.get_va());
    inner.set_row(2, 1, 3, x(1).get_va());
    // The columns 0..4 reach past the position's 1..3 at both ends, so an unchecked transfer would
    // change the guard cells and not just the row.
    dmatrix fives(1, 2, 0, 4);  // every row wider than the position's
    fives = 5.0;
    fives.save_dmatrix_derivatives(inner);
    fives.save_dmatrix_derivatives_na(inner);
    dmatrix(1, 3, 1, 3).save_dmatrix_derivatives(p);  // row 2 is 2..2 in p: nothing written to row 1
    // Column 4 lies just past the row but is a real cell of beside, so a stray write would be
    // seen.
    save_dmatrix_derivatives(inner, 5.0, 1, 4);
    const dvector row = restore_dvar_matrix_derivative_row(inner, 3);
    // Column 3 exists in row 1 of p but not in row 2. Cell (1, 3) must keep its adjoint, so all
    // the rows have to be checked before the first cell is zeroed.
    const dvector column = restore_dvar_matrix_derivative_column(p, 3);
    bool untouched = row.size() == 0;
    for (int i = 0; i <= 4; ++i) untouched = untouched && beside.elem_value(i) == 1.0;
    for (int j = 1; j <= 3; ++j) untouched = untouched && x.elem_value(1, j) == 10.0 + j;
    untouched = untouched && x.elem_value(2, 2) == 22.0;
    // Code 3 means that no cell changed and 4 that one did. Both differ from the 1 with which the
    // library's refusals end a run, so an early exit cannot pass for success.
    std::exit(untouched ? 3 : 4);
  };
  EXPECT_EXIT(refused_transfers(), ::testing::ExitedWithCode(3), "Incompatible array sizes");
}

// ---- initialize ----------------------------------------------------------------------

TEST(MatrixInitialize, AnEmptyMatrixRecordsNothing) {
  gradient_structure engine;
  dvar_matrix empty;
  const grad_stack_entry* before = entries();
  empty.initialize();
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(stack_top(), 0u);
}

TEST(MatrixInitialize, WithRecordingOffValuesAreZeroedAndNothingKept) {
  gradient_structure engine;
  dvar_matrix x = ragged_variables();
  const grad_stack_entry* before = entries();
  // Recording is switched off after x is filled, so that the call to initialize() alone is tested:
  // it must still zero the values while leaving both stacks as they were.
  gradient_structure::set_NO_DERIVATIVES();
  x.initialize();
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(x.elem_value(1, 3), 0.0);
  EXPECT_EQ(x.elem_value(2, 2), 0.0);
}

TEST(MatrixInitialize, AMatrixWithoutRowsWritesErrorAndRecordsAsUsual) {
  gradient_structure engine;
  // This matrix has a shape with rows 1..0, so initialize() does not treat it as empty: it writes
  // its message and still records an entry.
  dvar_matrix no_rows{dmatrix()};
  ASSERT_NE(no_rows.get_shape(), nullptr);
  const grad_stack_entry* before = entries();
  ::testing::internal::CaptureStdout();
  no_rows.initialize();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "error\n");
  ASSERT_EQ(entries(), before + 1);
  EXPECT_EQ(before->func, &dfmatinit);
  // Without rows just the row range is pushed, 8 bytes with 4-byte int, plus the markers in the
  // safe build. The direct call below must consume exactly that.
  EXPECT_EQ(stack_top(), marker_bytes + 2 * sizeof(int));
  dfmatinit();
  EXPECT_EQ(stack_top(), 0u);
}

#ifdef MORVIL_SAFE_BUILD
TEST(MatrixInitialize, ItsRoutineRefusesAStackOutOfStep) {
  gradient_structure engine;
  dvar_matrix x(1, 1, 1, 1);
  x.initialize();
  // The reverse routine first expects the marker pushed last, "q". An extra "r" on top puts the
  // stack out of step, and the run must end before any position is read.
  save_identifier_string("r");
  EXPECT_FATAL(dfmatinit(), 1, "Error reading stack identifer for q\n");
}
#endif

}  // namespace
