// Elementwise functions of constant vectors: each library function against
// the C mathematics library at several index origins, the powers, the guarded
// exponential on both sides of its cut, the sign pattern, empty operands and
// the bound mismatch of the two-vector power.
#include <fvar.hpp>

#include <cmath>
#include <functional>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"

namespace {

// Zero, a positive and a negative lower index: three elements from -2 lie at -2..0, so a loop that
// assumes indexing from 0 or 1 fails at one of them.
const int origins[] = {0, 3, -2};

struct FunctionCase {
  const char* name;
  // A lambda wraps the library call because the function names are overloaded for several array
  // types and a bare name could not initialise std::function.
  std::function<dvector(const dvector&)> f;
  // The pointer type picks the double overload out of each overloaded std:: function.
  double (*formula)(double);
};

// The C library has no square or cube to compare with, so the products are written out here.
double squared(double x) { return x * x; }
double cubed(double x) { return x * x * x; }

}  // namespace

TEST(DvectorFunctions, EveryElementIsTheLibraryFunctionOfTheOperandElement) {
  // The sqr entry is paired with std::sqrt on purpose: in this library sqr is the square root and
  // square is the power of two.
  const FunctionCase cases[] = {
      {"sin", [](const dvector& v) { return sin(v); }, std::sin},
      {"cos", [](const dvector& v) { return cos(v); }, std::cos},
      {"tan", [](const dvector& v) { return tan(v); }, std::tan},
      {"asin", [](const dvector& v) { return asin(v); }, std::asin},
      {"acos", [](const dvector& v) { return acos(v); }, std::acos},
      {"atan", [](const dvector& v) { return atan(v); }, std::atan},
      {"sinh", [](const dvector& v) { return sinh(v); }, std::sinh},
      {"cosh", [](const dvector& v) { return cosh(v); }, std::cosh},
      {"tanh", [](const dvector& v) { return tanh(v); }, std::tanh},
      {"exp", [](const dvector& v) { return exp(v); }, std::exp},
      {"log", [](const dvector& v) { return log(v); }, std::log},
      {"log10", [](const dvector& v) { return log10(v); }, std::log10},
      {"sqrt", [](const dvector& v) { return sqrt(v); }, std::sqrt},
      {"sqr", [](const dvector& v) { return sqr(v); }, std::sqrt},
      {"fabs", [](const dvector& v) { return fabs(v); }, std::fabs},
      {"square", [](const dvector& v) { return square(v); }, squared},
      {"cube", [](const dvector& v) { return cube(v); }, cubed},
  };
  // Inside every function's domain.
  const std::vector<double> values = {0.25, 0.5, 0.9};
  for (const FunctionCase& c : cases) {
    for (int lb : origins) {
      SCOPED_TRACE(testing::Message() << c.name << " from " << lb);
      // The list repeats the numbers in values, from which expected is computed, so both must be
      // changed together.
      const dvector v = vector_at(lb, {0.25, 0.5, 0.9});
      std::vector<double> expected;
      for (double x : values) expected.push_back(c.formula(x));
      expect_vector(c.f(v), lb, expected);
    }
  }
}

TEST(DvectorFunctions, SqrIsTheSquareRootAndSquareSquares) {
  expect_vector(sqr(vector_at(0, {4, 9})), 0, {2, 3});
  expect_vector(square(vector_at(0, {4, 9})), 0, {16, 81});
  // An odd power keeps the sign, and 0.5 cubed is exactly 0.125.
  expect_vector(cube(vector_at(3, {-2, 0.5})), 3, {-8, 0.125});
  expect_vector(fabs(vector_at(-1, {-2.5, 0.0, 3.0})), -1, {2.5, 0.0, 3.0});
}

TEST(DvectorFunctions, PowersTakeTheExponentOrBaseFromAScalarOrAVector) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    const dvector v = vector_at(lb, {0.5, 2.0, 3.0});
    // The literal's type selects the overload: 1.5 is a double exponent, while 3 and -2 below are
    // int exponents.
    expect_vector(pow(v, 1.5), lb, {std::pow(0.5, 1.5), std::pow(2.0, 1.5), std::pow(3.0, 1.5)});
    expect_vector(pow(v, 3), lb, {0.125, 8.0, 27.0});
    // A negative integer exponent gives the reciprocal of the power: 0.5 to the -2 is 1 / 0.25 =
    // 4.
    expect_vector(pow(v, -2), lb, {4.0, 0.25, 1.0 / 9.0});
    expect_vector(pow(2.0, v), lb, {std::sqrt(2.0), 4.0, 8.0});
    // Exponents pair with bases by index: 0.5 squared, 2 to the one half, 3 to the -1.
    expect_vector(pow(v, vector_at(lb, {2.0, 0.5, -1.0})), lb, {0.25, std::sqrt(2.0), 1.0 / 3.0});
  }
}

TEST(DvectorFunctions, PowerOfTwoVectorsOfOtherBoundsEndsTheRun) {
  // These ranges, 1..2 and 0..1, have equal length, so comparing sizes alone would miss the
  // mismatch; the second pair shares its lower index and differs at the upper.
  EXPECT_FATAL(pow(vector_at(1, {1, 2}), vector_at(0, {1, 2})), 1,
               " Vector sizes do no match indvector pow(_CONST dvector& v1,_CONST dvector& v2)\n");
  EXPECT_FATAL(pow(vector_at(1, {1, 2}), vector_at(1, {1, 2, 3})), 1,
               " Vector sizes do no match indvector pow(_CONST dvector& v1,_CONST dvector& v2)\n");
}

TEST(DvectorFunctions, GuardedExponentialIsExactBelowTheCutAndRationalFromIt) {
  const double e60 = std::exp(60.0);
  // From the cut on, with t = x - cut, the value is exp(cut) (1 + 2t) / (1 + t). At 60, t = 0
  // gives exp(60) itself, so the branches meet; 61 gives factor 3/2 and 70 gives 21/11.
  const dvector v = vector_at(3, {-800.0, 1.0, 59.5, 60.0, 61.0, 70.0});
  // No lower cut: a very negative argument underflows to 0 as exp does.
  expect_vector(mfexp(v), 3,
                {0.0, std::exp(1.0), std::exp(59.5), e60, 1.5 * e60, e60 * 21.0 / 11.0});
  // With the cut given as 2, element 4 has t = 2 and so the factor 5/3.
  const dvector w = vector_at(0, {1.0, 2.0, 4.0});
  const double e2 = std::exp(2.0);
  expect_vector(mfexp(w, 2.0), 0, {std::exp(1.0), e2, e2 * 5.0 / 3.0});
  // Far past the cut the value stays below twice exp(cut) instead of overflowing.
  const dvector far = mfexp(vector_at(0, {1e6}));
  // The factor equals 2 - 1 / (1 + t), which explains the bound tested next; a plain exp(1e6)
  // would be infinite.
  EXPECT_TRUE(std::isfinite(far(0)));
  EXPECT_LT(far(0), 2.0 * e60);
}

TEST(DvectorFunctions, SgnIsOneForPositiveElementsAndMinusOneOtherwise) {
  const double nan = std::nan("");
  for (int lb : origins) {
    // The rule is x > 0 without a tolerance: 1e-300 counts as positive, while both zeros and NaN
    // fail the comparison and give -1.
    const ivector s = sgn(vector_at(lb, {2.0, 0.0, -1.0, -0.0, 1e-300, nan}));
    // The bounds are asserted first because the loop below indexes s by them.
    ASSERT_EQ(s.indexmin(), lb);
    ASSERT_EQ(s.indexmax(), lb + 5);
    const int expected[] = {1, -1, -1, -1, 1, -1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(s(lb + k), expected[k]) << lb + k;
  }
}

TEST(DvectorFunctions, EmptyOperandsGiveUnallocatedResultsWithoutAWarning) {
  const dvector empty;
  testing::internal::CaptureStderr();
  const dvector results[] = {sin(empty),       exp(empty),      sqr(empty),
                             square(empty),    cube(empty),     pow(empty, 2.0),
                             pow(empty, 2),    pow(2.0, empty), pow(empty, empty),
                             mfexp(empty),     mfexp(empty, 3.0)};
  // Computed before the captured text is read, so sgn is covered by the same check for silence.
  const ivector signs = sgn(empty);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const dvector& r : results) EXPECT_FALSE(r.allocated());
  EXPECT_FALSE(signs.allocated());
}
