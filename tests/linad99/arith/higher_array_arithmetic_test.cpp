// Arithmetic, functions and reductions of the constant 3- to 7-dimensional
// arrays: every form against its formula, element by element, on arrays with
// index origins other than 1 and on a ragged 3-dimensional array, whose shape
// every result must keep; empty arrays; and the failures, which come from the
// matrix operations on the slices or from a second operand missing slices.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

using Formula = std::function<double(double)>;
using Formula2 = std::function<double(double, double)>;

// Slices 0..2 of different shapes: rows -1..0 over columns 2..4; rows 1..3
// over columns 0..1, 1..3 and 2..2; one row 0 over columns -2..0. The values
// 0.25, 0.625, ... are positive, so log and sqrt apply, and some pass 1.
d3_array ragged_d3() {
  // Only the slice range is set here; each slice then gets its own shape, and the array can be
  // filled only after that.
  d3_array a(0, 2);
  a(0).allocate(-1, 0, 2, 4);
  ivector lower(1, 3), upper(1, 3);
  lower(1) = 0;
  upper(1) = 1;
  lower(2) = 1;
  upper(2) = 3;
  lower(3) = 2;
  upper(3) = 2;
  // The two index vectors give the column range of each row: 0..1, 1..3 and 2..2.
  a(1).allocate(1, 3, lower, upper);
  a(2).allocate(0, 0, -2, 0);
  // The sequence runs on across the slices: 6 + 6 + 3 = 15 elements, the last being 0.25 + 14 *
  // 0.375 = 5.5.
  a.fill_seqadd(0.25, 0.375);
  return a;
}

// Slices -2..-1, rows 3..4, columns 0..2, holding 0.5, 0.75, ... 3.25.
d3_array offset_d3() {
  // Two slices of 2 by 3 elements, so the twelfth value is 0.5 + 11 * 0.25 = 3.25.
  d3_array a(-2, -1, 3, 4, 0, 2);
  a.fill_seqadd(0.5, 0.25);
  return a;
}

// Holds a maker rather than an array, so each test case starts from a freshly built operand.
struct Operand {
  const char* name;
  d3_array (*make)();
};

const Operand operands[] = {{"ragged", ragged_d3}, {"offset", offset_d3}};

// Shaped like a with element (i, j, k) = 1.125 + 0.5 (i + j - k), never 0
// on these operands.
d3_array partner_of(const d3_array& a) {
  d3_array b;
  // Copies only the shape, ragged rows included; the loops below then set each element.
  b.allocate(a);
  for (int i = a.slicemin(); i <= a.slicemax(); ++i) {
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j) {
      // A zero would need i + j - k = -2.25, impossible for integers, so partner_of always gives a
      // usable divisor for elem_div.
      for (int k = a(i, j).indexmin(); k <= a(i, j).indexmax(); ++k) b(i, j, k) = 1.125 + 0.5 * (i + j - k);
    }
  }
  return b;
}

// result has the shape of a at every level and element e = formula(a's e,
// b's e); where names the slice path for the failure message.
void expect_elementwise(const dvector& result, const dvector& a, const dvector& b, const Formula2& formula,
                        const std::string& where) {
  // The bounds are asserted because the loop indexes all three vectors by them. A failed ASSERT
  // returns from this helper only, so the caller goes on with its next row.
  ASSERT_EQ(result.indexmin(), a.indexmin()) << where;
  ASSERT_EQ(result.indexmax(), a.indexmax()) << where;
  for (int k = a.indexmin(); k <= a.indexmax(); ++k) {
    // DOUBLE_EQ allows four units in the last place, so a result computed in another order of
    // operations still passes.
    EXPECT_DOUBLE_EQ(result(k), formula(a(k), b(k))) << where << " element " << k;
  }
}

void expect_elementwise(const dmatrix& result, const dmatrix& a, const dmatrix& b, const Formula2& formula,
                        const std::string& where) {
  // A null shape means an unallocated matrix; the result must be unallocated exactly when the
  // operand is.
  ASSERT_EQ(result.get_shape() == nullptr, a.get_shape() == nullptr) << where;
  ASSERT_EQ(result.rowmin(), a.rowmin()) << where;
  ASSERT_EQ(result.rowmax(), a.rowmax()) << where;
  for (int j = a.rowmin(); j <= a.rowmax(); ++j) {
    // Descends to the vector overload and extends the path in where, so a failure names its slice,
    // row and element.
    expect_elementwise(result(j), a(j), b(j), formula, where + " row " + std::to_string(j));
  }
}

// Serves arrays of three and more dimensions. elem(i) is one dimension lower, so a 7-dimensional
// array passes through this template five times, until the slices are matrices and the
// non-template overload takes over. The matrix overload has to be declared above, or the recursive
// call would not find it.
template <class Array>
void expect_elementwise(const Array& result, const Array& a, const Array& b, const Formula2& formula,
                        const std::string& where) {
  // Operator ! is true for an unallocated array. This separates it from an allocated array that
  // has no slices, which the bounds alone may not do.
  ASSERT_EQ(!result, !a) << where;
  ASSERT_EQ(result.indexmin(), a.indexmin()) << where;
  ASSERT_EQ(result.indexmax(), a.indexmax()) << where;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) {
    expect_elementwise(result.elem(i), a.elem(i), b.elem(i), formula, where + " slice " + std::to_string(i));
  }
}

// The one-operand form: passes a as both operands and drops the second value, so the shape checks
// exist only once.
template <class Array>
void expect_elementwise(const Array& result, const Array& a, const Formula& formula,
                        const std::string& where) {
  expect_elementwise(result, a, a, [&formula](double x, double) { return formula(x); }, where);
}

// Fills every element with base, base + 0.125, ... in index order and
// returns the next value.
double fill(d3_array& a, double base) { return a.fill_seqadd(base, 0.125); }

// Recurses to the d3_array overload above, which must be declared first to end the recursion.
template <class Array>
double fill(Array& a, double base) {
  // base carries the next value from one slice to the following one, so numbering continues
  // through the whole array; without slices it comes back unchanged.
  for (int l = a.indexmin(); l <= a.indexmax(); ++l) base = fill(a(l), base);
  return base;
}

double guarded_exp(double x, double cut) {
  if (x < cut) return std::exp(x);
  const double t = x - cut;
  return std::exp(cut) * (1.0 + 2.0 * t) / (1.0 + t);
}

struct UnaryCase {
  const char* name;
  std::function<d3_array(const d3_array&)> op;
  Formula formula;
};

const std::vector<UnaryCase>& unary_cases() {
  // Built on the first call and shared afterwards. mfexp without a cut is compared with plain exp,
  // which holds because the largest operand value, 5.5, lies far below the default cut. With the
  // cut at 1.0 both operands have elements below, exactly at and above it.
  static const std::vector<UnaryCase> cases = {
      {"sin", [](const d3_array& a) { return sin(a); }, [](double x) { return std::sin(x); }},
      {"cos", [](const d3_array& a) { return cos(a); }, [](double x) { return std::cos(x); }},
      {"tan", [](const d3_array& a) { return tan(a); }, [](double x) { return std::tan(x); }},
      {"exp", [](const d3_array& a) { return exp(a); }, [](double x) { return std::exp(x); }},
      {"log", [](const d3_array& a) { return log(a); }, [](double x) { return std::log(x); }},
      {"sqrt", [](const d3_array& a) { return sqrt(a); }, [](double x) { return std::sqrt(x); }},
      {"sqr is the square root", [](const d3_array& a) { return sqr(a); },
       [](double x) { return std::sqrt(x); }},
      {"square", [](const d3_array& a) { return square(a); }, [](double x) { return x * x; }},
      {"pow int", [](const d3_array& a) { return pow(a, 3); }, [](double x) { return x * x * x; }},
      {"mfexp", [](const d3_array& a) { return mfexp(a); }, [](double x) { return std::exp(x); }},
      {"mfexp with cut", [](const d3_array& a) { return mfexp(a, 1.0); },
       [](double x) { return guarded_exp(x, 1.0); }},
      {"d * A", [](const d3_array& a) { return 2.5 * a; }, [](double x) { return 2.5 * x; }},
      {"A * d", [](const d3_array& a) { return a * -1.5; }, [](double x) { return x * -1.5; }},
      {"d + A", [](const d3_array& a) { return 0.75 + a; }, [](double x) { return 0.75 + x; }},
      {"A + d", [](const d3_array& a) { return a + 2.0; }, [](double x) { return x + 2.0; }},
      {"d - A", [](const d3_array& a) { return 1.0 - a; }, [](double x) { return 1.0 - x; }},
      {"A - d", [](const d3_array& a) { return a - 0.5; }, [](double x) { return x - 0.5; }},
      {"A / d", [](const d3_array& a) { return a / 3.0; }, [](double x) { return x / 3.0; }},
      {"d / A", [](const d3_array& a) { return 3.0 / a; }, [](double x) { return 3.0 / x; }},
  };
  return cases;
}

struct BinaryCase {
  const char* name;
  std::function<d3_array(const d3_array&, const d3_array&)> op;
  Formula2 formula;
};

const std::vector<BinaryCase>& binary_cases() {
  // The difference and the quotient depend on the order of the operands, so they would also expose
  // a swap that the sum and product hide.
  static const std::vector<BinaryCase> cases = {
      {"A + B", [](const d3_array& a, const d3_array& b) { return a + b; },
       [](double x, double y) { return x + y; }},
      {"A - B", [](const d3_array& a, const d3_array& b) { return a - b; },
       [](double x, double y) { return x - y; }},
      {"elem_prod", [](const d3_array& a, const d3_array& b) { return elem_prod(a, b); },
       [](double x, double y) { return x * y; }},
      {"elem_div", [](const d3_array& a, const d3_array& b) { return elem_div(a, b); },
       [](double x, double y) { return x / y; }},
  };
  return cases;
}

// Element -1 shaped like the ragged array, element 0 like the offset one:
// the 4-dimensional array is ragged at its own level too.
d4_array ragged_d4() {
  d4_array a(-1, 0);
  // Allocating from another array takes its shape, not its values; the fill below supplies these.
  a(-1).allocate(ragged_d3());
  a(0).allocate(offset_d3());
  // 15 + 12 = 27 elements from 0.25 up to 0.25 + 26 * 0.125 = 3.5, all positive, so log and sqrt
  // apply.
  fill(a, 0.25);
  return a;
}

}  // namespace

TEST(HigherArrayArithmetic, D3FunctionsAndScalarOperationsFollowTheirFormulasAndKeepTheShape) {
  for (const Operand& operand : operands) {
    for (const UnaryCase& c : unary_cases()) {
      // Rebuilt for each case, so no operation sees an array that an earlier one has handled.
      const d3_array a = operand.make();
      expect_elementwise(c.op(a), a, c.formula, std::string(operand.name) + " " + c.name);
    }
  }
}

TEST(HigherArrayArithmetic, D3TwoArrayOperationsCombineMatchingElements) {
  for (const Operand& operand : operands) {
    for (const BinaryCase& c : binary_cases()) {
      const d3_array a = operand.make();
      // Derived from a, so both operands agree in every bound, ragged rows included.
      const d3_array b = partner_of(a);
      expect_elementwise(c.op(a, b), a, b, c.formula, std::string(operand.name) + " " + c.name);
    }
  }
}

TEST(HigherArrayArithmetic, SecondOperandMayHaveMoreSlicesThanTheFirst) {
  const d3_array a = offset_d3();
  // Slices -3..0 enclose the first operand's -2..-1. The result takes its range from the first
  // operand, and slices -3 and 0 go unused.
  d3_array wide(-3, 0, 3, 4, 0, 2);
  wide = 2.0;
  const d3_array sum_ab = a + wide;
  expect_elementwise(sum_ab, a, [](double x) { return x + 2.0; }, "wide partner");
}

TEST(HigherArrayArithmetic, SquareRootAndSquareOfFours) {
  d3_array fours(2, 3, 0, 1, -1, 1);
  fours = 4.0;
  // The formulas ignore their argument and return the literal 2 and 16, so this check does not
  // depend on std::sqrt.
  expect_elementwise(sqr(fours), fours, [](double) { return 2.0; }, "sqr");
  expect_elementwise(square(fours), fours, [](double) { return 16.0; }, "square");
}

TEST(HigherArrayArithmetic, ArraysWithoutSlicesGiveResultsOfTheSameShape) {
  // An upper index below the lower gives an allocated array with no slices: operator ! is false
  // and the bounds 3 and 2 must survive each operation.
  const d3_array no_slices(3, 2);
  const d3_array result = exp(no_slices);
  ASSERT_FALSE(!result);
  EXPECT_EQ(result.slicemin(), 3);
  EXPECT_EQ(result.slicemax(), 2);
  const d3_array quotient = no_slices / 2.0;
  ASSERT_FALSE(!quotient);
  EXPECT_EQ(quotient.slicemin(), 3);
  EXPECT_EQ(quotient.slicemax(), 2);
  EXPECT_FALSE(!(no_slices + no_slices));

  // Default construction, by contrast, allocates nothing, and the results must be unallocated too.
  const d3_array unallocated;
  EXPECT_TRUE(!sin(unallocated));
  EXPECT_TRUE(!(unallocated - unallocated));
  EXPECT_EQ(norm2(unallocated), 0.0);
  // There is no slice to multiply, so the vector's values and bounds play no part.
  EXPECT_EQ((unallocated * dvector(1, 2)).get_shape(), nullptr);
}

TEST(HigherArrayArithmetic, D3TimesVectorGivesOneRowPerSlice) {
  d3_array a(1, 2, 0, 1, -1, 1);  // slices 1..2, rows 0..1, columns -1..1
  // Elements run from 1 to 12, the column index fastest: row (1, 0) holds 1, 2, 3.
  a.fill_seqadd(1.0, 1.0);
  dvector v(-1, 1);
  v(-1) = 0.5;
  v(0) = -2.0;
  v(1) = 3.0;
  // Slices become rows and the rows of each slice become columns. Element (1, 0) is 0.5 * 1 - 2 *
  // 2 + 3 * 3 = 5.5.
  const dmatrix product = a * v;
  ASSERT_EQ(product.rowmin(), 1);
  ASSERT_EQ(product.rowmax(), 2);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(product(i).indexmin(), 0);
    ASSERT_EQ(product(i).indexmax(), 1);
    for (int j = 0; j <= 1; ++j) {
      const double expected = 0.5 * a(i, j, -1) - 2.0 * a(i, j, 0) + 3.0 * a(i, j, 1);
      EXPECT_DOUBLE_EQ(product(i, j), expected) << "(" << i << ", " << j << ")";
    }
  }
}

TEST(HigherArrayArithmetic, NormsAddTheSlicesSquares) {
  const d3_array a = ragged_d3();
  double squares = 0.0;
  // Each level takes its bounds from its own slice or row; a fixed column range would leave the
  // ragged rows.
  for (int i = a.slicemin(); i <= a.slicemax(); ++i) {
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j) {
      for (int k = a(i, j).indexmin(); k <= a(i, j).indexmax(); ++k) squares += a(i, j, k) * a(i, j, k);
    }
  }
  EXPECT_DOUBLE_EQ(norm2(a), squares);
  EXPECT_DOUBLE_EQ(norm(a), std::sqrt(squares));
}

TEST(HigherArrayArithmetic, D4FunctionsAndDivisionsWorkSliceBySlice) {
  // The 3-dimensional case type fixes its operand type, so a local one is needed for 4-dimensional
  // arrays.
  struct Case {
    const char* name;
    std::function<d4_array(const d4_array&)> op;
    Formula formula;
  };
  const std::vector<Case> cases = {
      {"sqrt", [](const d4_array& a) { return sqrt(a); }, [](double x) { return std::sqrt(x); }},
      {"exp", [](const d4_array& a) { return exp(a); }, [](double x) { return std::exp(x); }},
      {"log", [](const d4_array& a) { return log(a); }, [](double x) { return std::log(x); }},
      {"mfexp", [](const d4_array& a) { return mfexp(a); }, [](double x) { return std::exp(x); }},
      {"A / d", [](const d4_array& a) { return a / 4.0; }, [](double x) { return x / 4.0; }},
      {"d / A", [](const d4_array& a) { return 2.0 / a; }, [](double x) { return 2.0 / x; }},
  };
  for (const Case& c : cases) {
    // Ragged at the outer level as well, so each slice of the result must take its shape from the
    // matching slice of the operand.
    const d4_array a = ragged_d4();
    expect_elementwise(c.op(a), a, c.formula, c.name);
  }
}

TEST(HigherArrayArithmetic, DivisionByAScalarAtEveryDimension) {
  // The arguments are pairs of bounds, outermost dimension first. Five pairs of two indices each
  // make 32 elements, and each array below adds one pair in front and doubles the count.
  d5_array a5(0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a5, 0.5);
  // Dividing by 8 only changes the binary exponent here, so the expected values carry no rounding.
  expect_elementwise(a5 / 8.0, a5, [](double x) { return x / 8.0; }, "d5");

  d6_array a6(-1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a6, 0.5);
  expect_elementwise(a6 / 8.0, a6, [](double x) { return x / 8.0; }, "d6");

  d7_array a7(2, 3, -1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a7, 0.5);
  expect_elementwise(a7 / 8.0, a7, [](double x) { return x / 8.0; }, "d7");
}

TEST(HigherArrayArithmetic, InPlaceDivisionChangesEveryElement) {
  // The model is a second array with the same values; the divided one is
  // compared with it through the formula.
  d3_array a3 = ragged_d3();
  // The division overwrites a3, so the unchanged values must come from a new call of the maker.
  a3 /= 4.0;
  expect_elementwise(a3, ragged_d3(), [](double x) { return x / 4.0; }, "d3");

  d4_array a4 = ragged_d4();
  a4 /= 4.0;
  expect_elementwise(a4, ragged_d4(), [](double x) { return x / 4.0; }, "d4");

  // No maker exists for these dimensions. The model m5 repeats the bounds and is filled from the
  // same base, and the two declarations and fills must be kept alike.
  d5_array a5(0, 1, -1, 0, 2, 3, 1, 2, 0, 1), m5(0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a5, 0.5);
  fill(m5, 0.5);
  a5 /= 4.0;
  expect_elementwise(a5, m5, [](double x) { return x / 4.0; }, "d5");

  d6_array a6(-1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1), m6(-1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a6, 0.5);
  fill(m6, 0.5);
  a6 /= 4.0;
  expect_elementwise(a6, m6, [](double x) { return x / 4.0; }, "d6");

  d7_array a7(2, 3, -1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1), m7(2, 3, -1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a7, 0.5);
  fill(m7, 0.5);
  a7 /= 4.0;
  expect_elementwise(a7, m7, [](double x) { return x / 4.0; }, "d7");
}

TEST(HigherArrayArithmetic, SumOfA7DimensionalArray) {
  // 2^7 elements holding 0.5, 0.625, ...: n base + step n (n - 1) / 2.
  d7_array a(2, 3, -1, 0, 0, 1, -1, 0, 2, 3, 1, 2, 0, 1);
  fill(a, 0.5);
  const double n = 128.0;
  // 128 * 0.5 = 64 plus 0.125 * 128 * 127 / 2 = 1016 makes 1080. All values are multiples of 1/8,
  // so the partial sums are exact in any order.
  const double expected = n * 0.5 + 0.125 * n * (n - 1.0) / 2.0;
  EXPECT_DOUBLE_EQ(sum(a), expected);

  d7_array no_slices;
  // Allocated but without slices; the default-constructed array below is not allocated at all.
  // Both sum to 0.
  no_slices.allocate(4, 3);
  EXPECT_EQ(sum(no_slices), 0.0);
  EXPECT_EQ(sum(d7_array()), 0.0);

  // With an engine the sum opens and closes a level of the return ring.
  gradient_structure gs;
  // Read before the call so that the level can be compared afterwards: a sum that opened a level
  // without closing it would leave the index changed.
  const int level = gradient_structure::RETURN_ARRAYS_PTR;
  EXPECT_DOUBLE_EQ(sum(a), expected);
  EXPECT_EQ(gradient_structure::RETURN_ARRAYS_PTR, level);
}

TEST(HigherArrayArithmeticDeathTest, SliceShapeMismatchesEndInTheMatrixOperation) {
  const d3_array a = offset_d3();
  // The slice ranges agree and the rows, 2..3 against 3..4, are equal in number but not in bounds.
  // The check on slices passes and the matrix operator of the first slice ends the run.
  d3_array other_rows(-2, -1, 2, 3, 0, 2);
  other_rows = 1.0;
  EXPECT_FATAL(a + other_rows, 21,
               " Incompatible array bounds in dmatrix  operator + (_CONST dmatrix& x,_CONST dmatrix& m)\n");
  EXPECT_FATAL(a - other_rows, 21,
               " Incompatible array bounds in dmatrix  operator - (_CONST dmatrix& x,_CONST dmatrix& m)\n");

  // Shaped like the ragged array but for the last row of slice 1, which is
  // one column wider: the first rows agree, so the vector function finds it.
  const d3_array r = ragged_d3();
  d3_array wider(0, 2);
  wider(0).allocate(r(0));
  ivector lower(1, 3), upper(1, 3);
  for (int j = 1; j <= 3; ++j) {
    lower(j) = r(1, j).indexmin();
    upper(j) = r(1, j).indexmax();
  }
  // Turns the last row's range from 2..2 into 2..3 and leaves all others as in r. The slice and
  // row ranges still match, so only the comparison of two vectors can find the difference.
  upper(3) += 1;
  wider(1).allocate(1, 3, lower, upper);
  wider(2).allocate(r(2));
  wider = 1.0;
  EXPECT_FATAL(elem_prod(r, wider), 1,
               "Index bounds do not match in dvector elem_prod(_CONST dvector&,_CONST dvector&)\n");
  EXPECT_FATAL(elem_div(r, wider), 1,
               "Index bounds do not match in dvector elem_div(_CONST dvector&,_CONST dvector&)\n");

  // The columns run over 0..2 and the vector over 1..3: same length, different bounds.
  EXPECT_FATAL(a * dvector(1, 3), 21,
               " Incompatible array bounds in dvector  operator * (_CONST dmatrix& m,_CONST dvector& x)\n");
}

TEST(HigherArrayArithmeticDeathTest, SecondOperandMissingSlicesIsRefused) {
  const d3_array a = offset_d3();  // slices -2..-1
  // Has slice -2 but not -1. The expected text names the d3_array operation, so the missing slice
  // must be caught at that level and not in a matrix operation.
  d3_array narrow(-2, -2, 3, 4, 0, 2);
  narrow = 1.0;
  EXPECT_FATAL(a + narrow, 21,
               " Incompatible array bounds in d3_array operator + (const d3_array&, const d3_array&)\n");
  // An unallocated second operand counts as missing every slice and meets the same refusal.
  EXPECT_FATAL(a - d3_array(), 21,
               " Incompatible array bounds in d3_array operator - (const d3_array&, const d3_array&)\n");
  EXPECT_FATAL(elem_prod(a, narrow), 21,
               " Incompatible array bounds in d3_array elem_prod(const d3_array&, const d3_array&)\n");
  EXPECT_FATAL(elem_div(a, narrow), 21,
               " Incompatible array bounds in d3_array elem_div(const d3_array&, const d3_array&)\n");
}
