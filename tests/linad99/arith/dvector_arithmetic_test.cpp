// Arithmetic of constant vectors: sums, differences, dot products, the
// operations with a scalar, the compound assignments and the elementwise
// product and quotient at several index origins; empty operands; every bound
// mismatch with its text and status; assignment to the independent variables.
#include <fvar.hpp>

#include <cmath>
#include <functional>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"

namespace {

// Zero, positive and negative first indices, so that an operation which assumes a fixed origin
// reads or writes the wrong elements in at least one run.
const int origins[] = {0, 3, -2};

// Pairs a vector operation with the formula for one element. The formula works on plain doubles,
// so the expected values do not pass through the vector code.
struct BinaryCase {
  const char* name;
  std::function<dvector(const dvector&, const dvector&)> f;
  std::function<double(double, double)> formula;
};

// f takes the vector first and the scalar second whatever the order in the expression, and formula
// does the same; the lambdas restore the order, as in d - x.
struct ScalarCase {
  const char* name;
  std::function<dvector(const dvector&, double)> f;
  std::function<double(double, double)> formula;
};

}  // namespace

TEST(DvectorArithmetic, TwoVectorOperationsFollowTheirFormulaAtEveryOrigin) {
  const BinaryCase cases[] = {
      {"x+y", [](const dvector& x, const dvector& y) { return x + y; },
       [](double a, double b) { return a + b; }},
      {"x-y", [](const dvector& x, const dvector& y) { return x - y; },
       [](double a, double b) { return a - b; }},
      {"elem_prod", [](const dvector& x, const dvector& y) { return elem_prod(x, y); },
       [](double a, double b) { return a * b; }},
      {"elem_div", [](const dvector& x, const dvector& y) { return elem_div(x, y); },
       [](double a, double b) { return a / b; }},
  };
  const std::vector<double> xs = {1.5, -2.0, 7.25, 0.0};
  // No element is 0, because the quotient divides by y; the 0 in x only ever stands above the
  // line.
  const std::vector<double> ys = {4.0, 0.5, -3.0, 2.0};
  for (const BinaryCase& c : cases) {
    for (int lb : origins) {
      SCOPED_TRACE(testing::Message() << c.name << " from " << lb);
      const dvector x = vector_at(lb, {1.5, -2.0, 7.25, 0.0});
      const dvector y = vector_at(lb, {4.0, 0.5, -3.0, 2.0});
      std::vector<double> expected;
      // For x + y the first expected element is 1.5 + 4 = 5.5, for the quotient 1.5 / 4 = 0.375.
      for (int k = 0; k < 4; ++k) expected.push_back(c.formula(xs[k], ys[k]));
      expect_vector(c.f(x, y), lb, expected);
      // The operands are left as they were.
      expect_vector(x, lb, xs);
      expect_vector(y, lb, ys);
    }
  }
}

TEST(DvectorArithmetic, ScalarOperationsFollowTheirFormulaAtEveryOrigin) {
  const ScalarCase cases[] = {
      {"d*x", [](const dvector& x, double d) { return d * x; }, [](double a, double d) { return d * a; }},
      {"x*d", [](const dvector& x, double d) { return x * d; }, [](double a, double d) { return d * a; }},
      {"x/d", [](const dvector& x, double d) { return x / d; }, [](double a, double d) { return a / d; }},
      {"d/x", [](const dvector& x, double d) { return d / x; }, [](double a, double d) { return d / a; }},
      {"x+d", [](const dvector& x, double d) { return x + d; }, [](double a, double d) { return a + d; }},
      {"d+x", [](const dvector& x, double d) { return d + x; }, [](double a, double d) { return d + a; }},
      {"x-d", [](const dvector& x, double d) { return x - d; }, [](double a, double d) { return a - d; }},
      {"d-x", [](const dvector& x, double d) { return d - x; }, [](double a, double d) { return d - a; }},
      {"-x", [](const dvector& x, double) { return -x; }, [](double a, double) { return -a; }},
  };
  // All elements differ from 0, since d/x divides by them.
  const std::vector<double> xs = {1.5, -2.0, 0.3, 8.0};
  const double d = 0.7;
  for (const ScalarCase& c : cases) {
    for (int lb : origins) {
      SCOPED_TRACE(testing::Message() << c.name << " from " << lb);
      const dvector x = vector_at(lb, {1.5, -2.0, 0.3, 8.0});
      std::vector<double> expected;
      // The formula gets the element first and d second. For d - x and the element 1.5 it gives
      // 0.7 - 1.5, not the reverse.
      for (double a : xs) expected.push_back(c.formula(a, d));
      const dvector result = c.f(x, d);
      expect_vector(result, lb, expected);
      expect_vector(x, lb, xs);
      // The result must have a block of its own: an operation that wrote into its operand's block
      // would change x for the caller.
      EXPECT_NE(result.get_v(), x.get_v());
    }
  }
}

TEST(DvectorArithmetic, DivisionByAScalarDividesEachElementRatherThanMultiplyingByTheReciprocal) {
  // 5.0 / 3.0 and 5.0 * (1.0 / 3.0) differ in the last bit.
  ASSERT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));
  // A single element at index 3 is enough, as 5 / 3 is a quotient for which the two ways of
  // computing it are known to round apart.
  const dvector q = vector_at(3, {5.0}) / 3.0;
  EXPECT_EQ(q(3), 5.0 / 3.0);
}

TEST(DvectorArithmetic, DotProductAddsTheProductsInIndexOrder) {
  for (int lb : origins) {
    EXPECT_EQ(vector_at(lb, {1, 2, 3}) * vector_at(lb, {4, 5, 6}), 32.0) << lb;
  }
  // In index order the large terms cancel before the 1 is added; from the
  // other end the 1 would be lost against -1e16.
  EXPECT_EQ(vector_at(0, {1e16, -1e16, 1}) * vector_at(0, {1, 1, 1}), 1.0);
  // An empty product is the empty sum, 0, and two empty vectors count as having matching bounds.
  EXPECT_EQ(dvector() * dvector(), 0.0);
}

TEST(DvectorArithmetic, EmptyOperandsGiveUnallocatedResultsWithoutAWarning) {
  const dvector empty;
  testing::internal::CaptureStderr();
  // The operations all run while stderr is captured, so a warning from any one of them would show
  // in the text compared below.
  const dvector results[] = {empty + empty, empty - empty, 2.0 * empty, empty * 2.0, empty / 2.0,
                             2.0 / empty,   empty + 1.0,   1.0 + empty, empty - 1.0, 1.0 - empty,
                             -empty,        elem_prod(empty, empty),    elem_div(empty, empty)};
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const dvector& r : results) {
    EXPECT_FALSE(r.allocated());
    // An unallocated vector reports the range 1 to 0, the empty range, so loops from indexmin to
    // indexmax do nothing.
    EXPECT_EQ(r.indexmin(), 1);
    EXPECT_EQ(r.indexmax(), 0);
  }
}

TEST(DvectorArithmetic, CompoundAssignmentsChangeTheVectorInPlace) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    dvector x = vector_at(lb, {1.0, -2.0, 4.0});
    // The address is kept to show at the end that no assignment moved the vector to a new block.
    double* block = x.get_v();
    // The assignment must return the vector itself and not a copy, or a chained assignment would
    // change something else.
    EXPECT_EQ(&(x += 1.5), &x);
    expect_vector(x, lb, {2.5, -0.5, 5.5});
    x -= 0.5;
    expect_vector(x, lb, {2.0, -1.0, 5.0});
    x *= 3.0;
    expect_vector(x, lb, {6.0, -3.0, 15.0});
    // The state carries over from step to step: (6, -3, 15) / 4 is (1.5, -0.75, 3.75). The values
    // used are exact in binary throughout, so rounding plays no part.
    x /= 4.0;
    expect_vector(x, lb, {1.5, -0.75, 3.75});
    x += vector_at(lb, {1.0, 2.0, 3.0});
    expect_vector(x, lb, {2.5, 1.25, 6.75});
    x -= vector_at(lb, {0.5, 0.25, 0.75});
    expect_vector(x, lb, {2.0, 1.0, 6.0});
    EXPECT_EQ(x.get_v(), block);
  }
}

TEST(DvectorArithmetic, CompoundAssignmentThroughAViewChangesTheParent) {
  dvector x = vector_at(0, {1, 2, 3, 4, 5});
  // x(1, 3) is a view of elements 1 to 3 that shares x's block, so x becomes (1, 12, 13, 14, 5).
  // The next line doubles elements 2 and 3 to 26 and 28.
  x(1, 3) += 10.0;
  x(2, 3) *= 2.0;
  // The view keeps the parent's numbering, 0 to 1 here, so the vector subtracted has to start at 0
  // as well.
  x(0, 1) -= vector_at(0, {1, 1});
  expect_vector(x, 0, {0, 11, 26, 28, 5});
}

TEST(DvectorArithmetic, BoundMismatchesEndTheRunWithTheirMessage) {
  const dvector x = vector_at(1, {1, 2, 3});
  // Two kinds of mismatch are tried: the same size from another origin, and the same origin with
  // one element more. A check of the size alone or of the lower bound alone would miss one of
  // them.
  const dvector same_size_other_origin = vector_at(0, {1, 2, 3});
  const dvector longer = vector_at(1, {1, 2, 3, 4});
  for (const dvector* y : {&same_size_other_origin, &longer}) {
    EXPECT_FATAL(x + *y, 1,
                 "Index bounds do not match in dvector operator + (_CONST dvector&,_CONST dvector&)\n");
    EXPECT_FATAL(x - *y, 1,
                 "Index bounds do not match in dvector operator - (_CONST dvector&,_CONST dvector&)\n");
    EXPECT_FATAL(x * *y, 1,
                 "Index bounds do not match in dvector operator * (_CONST dvector&,_CONST dvector&)\n");
    EXPECT_FATAL(elem_prod(x, *y), 1,
                 "Index bounds do not match in dvector elem_prod(_CONST dvector&,_CONST dvector&)\n");
    EXPECT_FATAL(elem_div(x, *y), 1,
                 "Index bounds do not match in dvector elem_div(_CONST dvector&,_CONST dvector&)\n");
    // x is const, so the assignment works on a temporary made from it. The compound forms end with
    // status 21, where the operators above end with 1.
    EXPECT_FATAL(dvector(x) += *y, 21,
                 " Incompatible array bounds in dvector& operator += (_CONST dvector&)\n");
    EXPECT_FATAL(dvector(x) -= *y, 21,
                 " Incompatible array bounds in dvector& operator -= (_CONST dvector&)\n");
  }
}

TEST(DvectorArithmetic, AMismatchReportedToAHookThatReturnsGivesAnEmptyResult) {
  // The hook is a global shared by the whole test program, so the old one is kept and put back
  // before the results are checked.
  ad_exit_function saved = ad_exit;
  // A hook that returns lets control go on past the error report, so each operation has to leave
  // by itself without touching elements that do not match.
  ad_exit = [](int) {};
  testing::internal::CaptureStderr();
  const dvector x = vector_at(1, {1, 2, 3});
  const dvector y = vector_at(0, {1, 2, 3});
  // The failing operations must still hand something back: an unallocated vector for the sum and
  // the product, 0 for the dot product, and for += the target as it was.
  const dvector sum = x + y;
  const dvector product = elem_prod(x, y);
  const double dot = x * y;
  dvector target = vector_at(1, {1, 2, 3});
  target += y;
  testing::internal::GetCapturedStderr();
  ad_exit = saved;
  EXPECT_FALSE(sum.allocated());
  EXPECT_FALSE(product.allocated());
  EXPECT_EQ(dot, 0.0);
  expect_vector(target, 1, {1, 2, 3});
}

TEST(IndependentVariables, AssignmentCopiesValuesIntoTheirOwnBlock) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    independent_variables x(lb, lb + 2);
    // The block is noted because assignment here has to fill the existing elements, so that
    // pointers to them stay good.
    double* block = x.get_v();
    const dvector values = vector_at(lb, {0.5, -1.0, 2.0});
    EXPECT_EQ(&(x = values), &x);
    expect_vector(x, lb, {0.5, -1.0, 2.0});
    EXPECT_EQ(x.get_v(), block);
    // A count of 0 shows that x took no share in the block of values; a later change to x cannot
    // reach it.
    EXPECT_EQ(values.get_shape()->get_ncopies(), 0u);
    // From other independent variables the values are copied too.
    independent_variables y(lb, lb + 2);
    // In C++, assignment from the same class is an operator separate from the one that takes a
    // dvector, so it needs its own check that y does not end up sharing x's block.
    y = x;
    EXPECT_NE(y.get_v(), x.get_v());
    expect_vector(y, lb, {0.5, -1.0, 2.0});
  }
}

TEST(IndependentVariables, AssignmentFromOtherBoundsEndsTheRun) {
  independent_variables x(1, 3);
  // The size is right and only the origin differs, so the values are not simply renumbered to fit.
  EXPECT_FATAL(x = vector_at(0, {1, 2, 3}), 1,
               "Index bounds do not match in dvector& operator = (_CONST dvector&)\n");
  // An empty vector is refused as well: its range 1 to 0 does not match 1 to 3, and the
  // independent variables are not emptied to suit it.
  EXPECT_FATAL(x = dvector(), 1, "Index bounds do not match in dvector& operator = (_CONST dvector&)\n");
}
