// Arithmetic of variable matrices: every form's value and gradient against
// its formula and central differences on rectangular, ragged and square
// outlines away from index 1 (stacks of the default size and small enough to
// spill), what the row-built results record, operands without rows, and the
// bound mismatches with their messages and statuses.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_matrix_cases.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_matrices;
using recorded_vectors::with_stack_sizes;

namespace {

using O = operands&;
using E = const element&;

// Turns a matrix result into one scalar, because a reverse sweep needs a scalar to start from. The
// weights are the e.w of the formulas below, so an element that lands in the wrong place shows
// wherever the weights differ.
dvariable total(const dvar_matrix& z, O x) { return weighted_total(z, x.o); }

std::vector<matrix_case> arithmetic_cases() {
  const fits any = fits::any;
  return {
      // Sums and differences of two matrices.
      {"a + b", any, 2, false, [](O x) { return total(x.a + x.b, x); },
       [](E e) { return e.w * (e.a + e.b); }, [](E e) { return slopes{e.w, e.w}; }},
      {"a + c", any, 1, false, [](O x) { return total(x.a + x.c, x); },
       [](E e) { return e.w * (e.a + e.c); }, [](E e) { return slopes{e.w}; }},
      {"c + a", any, 1, false, [](O x) { return total(x.c + x.a, x); },
       [](E e) { return e.w * (e.c + e.a); }, [](E e) { return slopes{e.w}; }},
      {"a - b", any, 2, false, [](O x) { return total(x.a - x.b, x); },
       [](E e) { return e.w * (e.a - e.b); }, [](E e) { return slopes{e.w, -e.w}; }},
      {"a - c", any, 1, false, [](O x) { return total(x.a - x.c, x); },
       [](E e) { return e.w * (e.a - e.c); }, [](E e) { return slopes{e.w}; }},
      {"c - a", any, 1, false, [](O x) { return total(x.c - x.a, x); },
       [](E e) { return e.w * (e.c - e.a); }, [](E e) { return slopes{-e.w}; }},
      // Elementwise products and quotients.
      {"elem_prod(a, b)", any, 2, false, [](O x) { return total(elem_prod(x.a, x.b), x); },
       [](E e) { return e.w * e.a * e.b; }, [](E e) { return slopes{e.w * e.b, e.w * e.a}; }},
      {"elem_prod(a, c)", any, 1, false, [](O x) { return total(elem_prod(x.a, x.c), x); },
       [](E e) { return e.w * e.a * e.c; }, [](E e) { return slopes{e.w * e.c}; }},
      {"elem_prod(c, a)", any, 1, false, [](O x) { return total(elem_prod(x.c, x.a), x); },
       [](E e) { return e.w * e.c * e.a; }, [](E e) { return slopes{e.w * e.c}; }},
      {"elem_prod(a, a): both factors reach a", any, 1, false,
       [](O x) { return total(elem_prod(x.a, x.a), x); }, [](E e) { return e.w * e.a * e.a; },
       [](E e) { return slopes{2 * e.w * e.a}; }},
      {"elem_div(a, b)", any, 2, false, [](O x) { return total(elem_div(x.a, x.b), x); },
       [](E e) { return e.w * e.a / e.b; },
       [](E e) { return slopes{e.w / e.b, -e.w * e.a / (e.b * e.b)}; }},
      {"elem_div(a, c)", any, 1, false, [](O x) { return total(elem_div(x.a, x.c), x); },
       [](E e) { return e.w * e.a / e.c; }, [](E e) { return slopes{e.w / e.c}; }},
      {"elem_div(c, a)", any, 1, false, [](O x) { return total(elem_div(x.c, x.a), x); },
       [](E e) { return e.w * e.c / e.a; }, [](E e) { return slopes{-e.w * e.c / (e.a * e.a)}; }},
      // Products with a scalar.
      {"s * c", any, 0, true, [](O x) { return total(x.s * x.c, x); },
       [](E e) { return e.w * e.s * e.c; }, [](E e) { return slopes{0, 0, e.w * e.c}; }},
      {"a * d", any, 1, false, [](O x) { return total(x.a * d, x); },
       [](E e) { return e.w * e.a * d; }, [](E e) { return slopes{e.w * d}; }},
      {"d * a", any, 1, false, [](O x) { return total(d * x.a, x); },
       [](E e) { return e.w * d * e.a; }, [](E e) { return slopes{e.w * d}; }},
      {"a * s", any, 1, true, [](O x) { return total(x.a * x.s, x); },
       [](E e) { return e.w * e.a * e.s; }, [](E e) { return slopes{e.w * e.s, 0, e.w * e.a}; }},
      {"s * a", any, 1, true, [](O x) { return total(x.s * x.a, x); },
       [](E e) { return e.w * e.s * e.a; }, [](E e) { return slopes{e.w * e.s, 0, e.w * e.a}; }},
      // Sums and differences with a scalar.
      {"s + c", any, 0, true, [](O x) { return total(x.s + x.c, x); },
       [](E e) { return e.w * (e.s + e.c); }, [](E e) { return slopes{0, 0, e.w}; }},
      {"s - c", any, 0, true, [](O x) { return total(x.s - x.c, x); },
       [](E e) { return e.w * (e.s - e.c); }, [](E e) { return slopes{0, 0, e.w}; }},
      {"a + s", any, 1, true, [](O x) { return total(x.a + x.s, x); },
       [](E e) { return e.w * (e.a + e.s); }, [](E e) { return slopes{e.w, 0, e.w}; }},
      {"s + a", any, 1, true, [](O x) { return total(x.s + x.a, x); },
       [](E e) { return e.w * (e.s + e.a); }, [](E e) { return slopes{e.w, 0, e.w}; }},
      {"a - s", any, 1, true, [](O x) { return total(x.a - x.s, x); },
       [](E e) { return e.w * (e.a - e.s); }, [](E e) { return slopes{e.w, 0, -e.w}; }},
      {"s - a", any, 1, true, [](O x) { return total(x.s - x.a, x); },
       [](E e) { return e.w * (e.s - e.a); }, [](E e) { return slopes{-e.w, 0, e.w}; }},
      {"d + a", any, 1, false, [](O x) { return total(d + x.a, x); },
       [](E e) { return e.w * (d + e.a); }, [](E e) { return slopes{e.w}; }},
      {"d - a", any, 1, false, [](O x) { return total(d - x.a, x); },
       [](E e) { return e.w * (d - e.a); }, [](E e) { return slopes{-e.w}; }},
      // Quotients with a scalar.
      {"a / d", any, 1, false, [](O x) { return total(x.a / d, x); },
       [](E e) { return e.w * e.a / d; }, [](E e) { return slopes{e.w / d}; }},
      {"a / s", any, 1, true, [](O x) { return total(x.a / x.s, x); },
       [](E e) { return e.w * e.a / e.s; },
       [](E e) { return slopes{e.w / e.s, 0, -e.w * e.a / (e.s * e.s)}; }},
      {"c / s", any, 0, true, [](O x) { return total(x.c / x.s, x); },
       [](E e) { return e.w * e.c / e.s; },
       [](E e) { return slopes{0, 0, -e.w * e.c / (e.s * e.s)}; }},
      {"d / a", any, 1, false, [](O x) { return total(d / x.a, x); },
       [](E e) { return e.w * d / e.a; }, [](E e) { return slopes{-e.w * d / (e.a * e.a)}; }},
      {"s / a", any, 1, true, [](O x) { return total(x.s / x.a, x); },
       [](E e) { return e.w * e.s / e.a; },
       [](E e) { return slopes{-e.w * e.s / (e.a * e.a), 0, e.w / e.a}; }},
      {"s / c", any, 0, true, [](O x) { return total(x.s / x.c, x); },
       [](E e) { return e.w * e.s / e.c; }, [](E e) { return slopes{0, 0, e.w / e.c}; }},
      // Compound assignments, on a fresh copy of the point.
      {"a += b", any, 2, false,
       [](O x) {
         // The sum replaces a before the total reads it, while e.a in the formula stays the value
         // from before the assignment. Slopes must therefore flow back through the overwritten
         // elements to the old ones.
         x.a += x.b;
         return total(x.a, x);
       },
       [](E e) { return e.w * (e.a + e.b); }, [](E e) { return slopes{e.w, e.w}; }},
      {"a += c", any, 1, false,
       [](O x) {
         // With a constant matrix on the right only a has a slope, and it is the plain weight: c
         // shifts the value but not the slope.
         x.a += x.c;
         return total(x.a, x);
       },
       [](E e) { return e.w * (e.a + e.c); }, [](E e) { return slopes{e.w}; }},
      {"a -= b", any, 2, false,
       [](O x) {
         // The right-hand matrix enters with a minus. With w = 2, a = 5 and b = 3 the term is 4
         // and the slopes are 2 and -2.
         x.a -= x.b;
         return total(x.a, x);
       },
       [](E e) { return e.w * (e.a - e.b); }, [](E e) { return slopes{e.w, -e.w}; }},
      {"a -= c", any, 1, false,
       [](O x) {
         x.a -= x.c;
         return total(x.a, x);
       },
       [](E e) { return e.w * (e.a - e.c); }, [](E e) { return slopes{e.w}; }},
      {"a *= d", any, 1, false,
       [](O x) {
         // Scaling in place has to scale the slope on the way back as well: the weight w that
         // reaches the new element becomes w d at the old one.
         x.a *= d;
         return total(x.a, x);
       },
       [](E e) { return e.w * e.a * d; }, [](E e) { return slopes{e.w * d}; }},
      {"a *= s", any, 1, true,
       [](O x) {
         // The scalar's slope needs the element from before the scaling. With w = 1, a = 3 and s =
         // 2 the new element is 6, but the slope of s is 3, and that of a is 2.
         x.a *= x.s;
         return total(x.a, x);
       },
       [](E e) { return e.w * e.a * e.s; }, [](E e) { return slopes{e.w * e.s, 0, e.w * e.a}; }},
      {"a /= d", any, 1, false,
       [](O x) {
         x.a /= d;
         return total(x.a, x);
       },
       [](E e) { return e.w * e.a / d; }, [](E e) { return slopes{e.w / d}; }},
      {"a /= s", any, 1, true,
       [](O x) {
         // The slope of the divisor is -w a / s^2 with the old element, which equals -w q / s with
         // the quotient q left in its place. For w = 1, a = 6 and s = 2 both give -1.5.
         x.a /= x.s;
         return total(x.a, x);
       },
       [](E e) { return e.w * e.a / e.s; },
       [](E e) { return slopes{e.w / e.s, 0, -e.w * e.a / (e.s * e.s)}; }},
      {"a = d overwrites every element, so a's slopes vanish", any, 1, false,
       [](O x) {
         // The total still reads a, but its elements now hold the constant, so the term is w d.
         // The assignment has to cut the link to the old elements; if it let the weight through, a
         // would get the slope w instead of 0.
         x.a = d;
         return total(x.a, x);
       },
       [](E e) { return e.w * d; }, [](E) { return slopes{}; }},
      {"a = s", any, 1, true,
       [](O x) {
         // The old elements drop out here too, and each new one passes its weight to the scalar,
         // whose slope ends as the sum of the weights: weights 1, 2 and 3 would give 6.
         x.a = x.s;
         return total(x.a, x);
       },
       [](E e) { return e.w * e.s; }, [](E e) { return slopes{0, 0, e.w}; }},
      // The symmetrised copy: an off-diagonal element feeds the mean at (i, j)
      // and at (j, i), half each.
      {"symmetrize(a)", fits::square, 1, false, [](O x) { return total(symmetrize(x.a), x); },
       [](E e) {
         // The total holds w_ij m + w_ji m with m = (a_ij + a_ji) / 2, so a_ij is multiplied by
         // the mean of the two weights; weights 1 and 4 give 2.5 a_ij. The mirrored index exists
         // only when rows and columns share one range, hence the square outlines.
         const double w_mirror = weight(e.o.index_of(e.j, e.i));
         return e.i == e.j ? e.w * e.a : 0.5 * (e.w + w_mirror) * e.a;
       },
       [](E e) {
         // The form is linear in a, so the slope is the factor of the term above, without a.
         const double w_mirror = weight(e.o.index_of(e.j, e.i));
         return slopes{e.i == e.j ? e.w : 0.5 * (e.w + w_mirror)};
       }},
  };
}

// Takes the stack sizes as its test parameter, so the whole table runs once for each listed set of
// sizes.
class MatrixArithmeticGradients : public with_stack_sizes {};

TEST_P(MatrixArithmeticGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_matrix_cases_agree(arithmetic_cases());
}

// The slopes must come out the same whether the records stay in the buffers or spill, so the sizes
// are the only thing that changes between the runs.
INSTANTIATE_TEST_SUITE_P(Buffers, MatrixArithmeticGradients,
                         ::testing::ValuesIn(recorded_vectors::default_and_spilling_sizes()),
                         recorded_vectors::sizes_name);

// ---- what the row-built results record --------------------------------------------

long entries_pushed(const std::function<void()>& op) {
  // The difference counts entries, not bytes, and has a meaning only while both pointers lie in
  // the same buffer, so op must be small enough not to make it spill. Results that op creates and
  // destroys leave their entries behind and are counted.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  op();
  return gradient_structure::GRAD_STACK1->ptr - before;
}

// The counts tell row records from element records: the operands have 3 rows of 3 columns, so one
// entry a row gives 3, while one an element would give 9. A change to elementwise recording could
// still pass the gradient tests but would fail here.
TEST(MatrixArithmeticRecord, RowShellsRecordOneRowOperationEachAndDoubleProductsAddACopy) {
  // The engine has to exist before any variable object, because these take their storage and
  // stacks from it.
  gradient_structure engine;
  dvar_matrix a(0, 2, 1, 3), b(0, 2, 1, 3);
  dvariable s = 2.0;
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = a + b; }), 3);
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = elem_div(a, b); }), 3);
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = a * s; }), 3);
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = a / s; }), 3);
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = 2.0 - a; }), 3);
  // A product with a double is expected to record two entries a row, 2 * 3 = 6: one for the row
  // product and one for the copy of its result. The product with a variable scalar above needs
  // just one.
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = a * 2.0; }), 6);
  EXPECT_EQ(entries_pushed([&] { dvar_matrix z = 2.0 * a; }), 6);
}

TEST(MatrixArithmeticRecord, RowShellsHoldTheRowResultsOfARaggedOperand) {
  gradient_structure engine;
  ivector lo(2, 3), hi(2, 3);
  // Row 2 gets the columns 5..6 and row 3 only column 0. The ranges share no column, so a result
  // shaped after its first row would be caught.
  lo(2) = 5, hi(2) = 6, lo(3) = 0, hi(3) = 0;
  dvar_matrix a(2, 3, lo, hi);
  // elem_value sets the stored numbers directly, without a recorded assignment.
  a.elem_value(2, 5) = 1, a.elem_value(2, 6) = 2, a.elem_value(3, 0) = 4;
  // Only values are checked from here on, so recording is switched off.
  gradient_structure::set_NO_DERIVATIVES();
  // The quotients are 2/1 = 2, 2/2 = 1 and 2/4 = 0.5. They are exact in binary, which is why the
  // checks below can use plain equality.
  const dmatrix q = value(2.0 / a);
  EXPECT_EQ(q(2).indexmin(), 5);
  EXPECT_EQ(q(2).indexmax(), 6);
  EXPECT_EQ(q(3).indexmin(), 0);
  EXPECT_EQ(q(3).indexmax(), 0);
  EXPECT_EQ(q(2, 5), 2.0);
  EXPECT_EQ(q(2, 6), 1.0);
  EXPECT_EQ(q(3, 0), 0.5);
  // A zero element gives an infinite quotient, not a failure.
  a.elem_value(3, 0) = 0;
  // In IEEE arithmetic 2.0 / 0.0 is positive infinity, and the constant copy has to carry it
  // through unchanged.
  EXPECT_EQ(value(2.0 / a)(3, 0), std::numeric_limits<double>::infinity());
  // The 1 by 1 matrix is its own symmetrised copy.
  dvar_matrix one(4, 4, 4, 4);
  one.elem_value(4, 4) = 3.5;
  EXPECT_EQ(value(symmetrize(one))(4, 4), 3.5);
}

TEST(MatrixArithmeticEmpty, OperandsWithoutRowsGiveEmptyResultsAndRecordNothing) {
  gradient_structure engine;
  dvariable s = 2.0;
  // Both matrices are default-constructed and have no rows, so an operator must not look at a
  // first row to find its column range.
  const dvar_matrix e;
  const dmatrix ce;
  // Each expression sits in a lambda, so it is evaluated only when the loop calls it, after the
  // two marks below are taken.
  const std::vector<std::function<dvar_matrix()>> ops = {
      [&] { return e + s; },     [&] { return s + e; },     [&] { return e - s; },
      [&] { return s - e; },     [&] { return s + ce; },    [&] { return s - ce; },
      [&] { return e * s; },     [&] { return s * e; },     [&] { return e * 2.0; },
      [&] { return s * ce; },    [&] { return 2.0 + e; },   [&] { return 2.0 - e; },
      [&] { return e / 2.0; },   [&] { return e / s; },     [&] { return ce / s; },
      [&] { return 2.0 / e; },   [&] { return s / e; },     [&] { return s / ce; },
      [&] { return e + e; },     [&] { return e - ce; },    [&] { return elem_prod(ce, e); },
      [&] { return elem_div(e, e); }};
  // Taken after s is built, so that anything its initialisation records is not counted against the
  // operations.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int offset = gradient_structure::fp->offset;
  for (size_t k = 0; k < ops.size(); ++k) {
    const dvar_matrix z = ops[k]();
    // The range 1..0 is how an empty result shows: the upper bound lies below the lower one, so a
    // loop over the rows runs zero times.
    EXPECT_EQ(z.rowmin(), 1) << "operation " << k;
    EXPECT_EQ(z.rowmax(), 0) << "operation " << k;
    EXPECT_EQ(z.get_shape(), nullptr) << "operation " << k;
  }
  // Checked once, after the loop: a record left by any of the operations would have moved the
  // pointer or the offset.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, offset);
}

// ---- bound mismatches --------------------------------------------------------------

using X = const dvar_matrix&;

// Pairs one operator form with the text it prints. No status is stored, because both tests that
// use the table expect 21 for each entry.
struct mismatch_case {
  const char* text;
  std::function<void(X, X)> op;  // the constant operand is value() of a variable one
};

// The variable and constant combinations are separate overloads, each with a text of its own, so
// the message tells which overload was picked. The calls drop their result, since the run is
// expected to end inside the operator. Adjacent literals form one string, and the double space
// before "operator" is part of the text.
std::vector<mismatch_case> mismatch_cases() {
  return {
      {" Incompatible array bounds in dvar_matrix  operator + (_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
       [](X x, X y) { x + value(y); }},
      {" Incompatible array bounds in dvar_matrix  operator + (_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { value(x) + y; }},
      {" Incompatible array bounds in dvar_matrix  operator + (_CONST dvar_matrix& x,_CONST dvar_matrix& "
       "m)\n",
       [](X x, X y) { x + y; }},
      {" Incompatible array bounds in dvar_matrix  operator - (_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
       [](X x, X y) { x - value(y); }},
      {" Incompatible array bounds in dvar_matrix  operator - (_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { value(x) - y; }},
      {" Incompatible array bounds in dvar_matrix  operator - (_CONST dvar_matrix& x,_CONST dvar_matrix& "
       "m)\n",
       [](X x, X y) { x - y; }},
      {" Incompatible array bounds in dvar_matrix elem_prod(_CONST dvar_matrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { elem_prod(x, y); }},
      {" Incompatible array bounds in dvar_matrix elem_prod(_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
       [](X x, X y) { elem_prod(x, value(y)); }},
      {" Incompatible array bounds in dvar_matrix elem_prod(_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { elem_prod(value(x), y); }},
      {" Incompatible array bounds in dvar_matrix elem_div(_CONST dvar_matrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { elem_div(x, y); }},
      {" Incompatible array bounds in dvar_matrix elem_div(_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
       [](X x, X y) { elem_div(x, value(y)); }},
      {" Incompatible array bounds in dvar_matrix elem_div(_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
       [](X x, X y) { elem_div(value(x), y); }},
  };
}

TEST(MatrixArithmeticBounds, FirstRowsOverOtherColumnsEndTheRunWithTheFormsText) {
  gradient_structure engine;
  // Both matrices are 3 by 2 and only the column bounds differ, 1..2 against 0..1. A comparison of
  // sizes would let them through; the bounds themselves have to match.
  const dvar_matrix x(1, 3, 1, 2), y(1, 3, 0, 1);
  for (const mismatch_case& c : mismatch_cases()) EXPECT_FATAL(c.op(x, y), 21, c.text);
}

// The row ranges are compared too, so an operand is never read outside its
// rows: 1..3 against 0..2 with the same columns is refused.
TEST(MatrixArithmeticBounds, OtherRowRangesEndTheRunWithTheFormsText) {
  gradient_structure engine;
  // x and y have three rows each, shifted by one. e has none at all.
  const dvar_matrix x(1, 3, 1, 2), y(0, 2, 1, 2), e;
  for (const mismatch_case& c : mismatch_cases()) {
    EXPECT_FATAL(c.op(x, y), 21, c.text);
    // An empty left operand next to the rows 0..2 of y is refused too, not answered with an empty
    // result.
    EXPECT_FATAL(c.op(e, y), 21, c.text);
  }
}

TEST(MatrixArithmeticBounds, ALaterRowMismatchEndsTheRunThroughTheVectorOperation) {
  gradient_structure engine;
  ivector lo(1, 2), hi_x(1, 2), hi_y(1, 2);
  // Assigning one number to an ivector fills all its entries, so the rows of both matrices start
  // at column 1.
  lo = 1;
  hi_x(1) = 2, hi_x(2) = 3;
  hi_y(1) = 2, hi_y(2) = 2;
  // The first rows are 1..2 in both matrices, which satisfies the check at matrix level. The
  // second rows are 1..3 and 1..2.
  const dvar_matrix x(1, 2, lo, hi_x), y(1, 2, lo, hi_y);
  // The failure comes from adding the second rows, so the status is 1 and the text is that of the
  // vector operator, not the 21 and the text of the matrix form.
  EXPECT_FATAL(x + y, 1,
               "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,_CONST "
               "dvar_vector& v2)\n");
}

TEST(MatrixArithmeticBounds, CompoundOperandsOverOtherRowRangesEndTheRun) {
  gradient_structure engine;
  dvar_matrix x(1, 3, 1, 2);
  const dvar_matrix y(0, 2, 1, 2);
  // The constant copy keeps the rows 0..2 of y, so it is refused for the same reason.
  const dmatrix c = value(y);
  // The variable and the constant right-hand side share one text for each operator, so this
  // message does not tell them apart.
  const char* add = " Incompatible array bounds in dvar_matrix& operator += (_CONST dvar_vector&)\n";
  const char* subtract = " Incompatible array bounds in dvar_matrix& operator -= (_CONST dvar_vector&)\n";
  EXPECT_FATAL(x += y, 21, add);
  EXPECT_FATAL(x += c, 21, add);
  EXPECT_FATAL(x -= y, 21, subtract);
  EXPECT_FATAL(x -= c, 21, subtract);
}

TEST(MatrixArithmeticBounds, SymmetrizeOfANonSquareMatrixEndsTheRun) {
  gradient_structure engine;
  // wide has 2 rows and 3 columns. shifted is 2 by 2, but its rows run 1..2 and its columns 0..1,
  // so element (1, 0) would need a mirror in row 0, which does not exist. Square here means equal
  // ranges, not equal counts.
  const dvar_matrix wide(1, 2, 1, 3), shifted(1, 2, 0, 1);
  EXPECT_FATAL(symmetrize(wide), 1, " Non square matrix passed to dmatrix symmetrize\n");
  EXPECT_FATAL(symmetrize(shifted), 1, " Non square matrix passed to dmatrix symmetrize\n");
}

}  // namespace
