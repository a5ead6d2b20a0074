// Mean, variance, standard deviation, first differences and the regression
// criterion of variable vectors: every form's gradient against its formula
// and central differences (origins 0 and 3, default and spilling stacks), the
// values they are known to give, what first_difference records, and the
// failure paths.
#include <fvar.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// Takes every element of v and keeps the numbering, so that a case works on an operand derived
// from the independent vector at whichever origin is in use.
dvar_vector all_of(V v) { return operand(v, v.indexmin(), v.indexmin(), v.size()); }

// p must not be empty, as the size is the divisor.
double average(P p) {
  double s = 0;
  for (double x : p) s += x;
  return s / p.size();
}

// Divides by n and not by n - 1, which is the convention the var cases expect. For (1, 2, 3, 4)
// the squared deviations add to 5 and the result is 1.25.
double spread(P p) {
  const double m = average(p);
  double s = 0;
  for (double x : p) s += (x - m) * (x - m);
  return s / p.size();
}

// The gradient of weighted_sum(first_difference(v)): element k gets
// weight(k - 1) from z(k - 1) and -weight(k) from z(k), where they exist.
std::vector<double> difference_gradient(size_t n) {
  // For n = 4, with w for weight, the result is (-w0, w0 - w1, w1 - w2, w2): the ends take part in
  // one difference, the inner elements in two.
  std::vector<double> g(n, 0.0);
  for (size_t k = 0; k < n; ++k) {
    if (k >= 1) g[k] += weight(static_cast<int>(k) - 1);
    // Written as k + 1 < n because n is unsigned and n - 1 would wrap round for n = 0.
    if (k + 1 < n) g[k] -= weight(static_cast<int>(k));
  }
  return g;
}

// Four observations, so the points used with them must have four elements too; regression_gradient
// reads one for each element of p.
const double observed[] = {1.0, -0.5, 2.0, 0.25};

// The gradient of regression(observed, pred): -n r_i / sum r^2, r = obs - pred.
std::vector<double> regression_gradient(P p) {
  // Follows from the criterion (n / 2) * log(sum r^2 / n): its slope in r_i is n * r_i / sum r^2,
  // and the sign turns because pred enters r with a minus. The residuals must not all be 0, since
  // their sum of squares is the divisor.
  const double n = p.size();
  double s = 0;
  for (size_t k = 0; k < p.size(); ++k) s += (observed[k] - p[k]) * (observed[k] - p[k]);
  std::vector<double> g(p.size());
  for (size_t k = 0; k < p.size(); ++k) g[k] = -n * (observed[k] - p[k]) / s;
  return g;
}

// The point four has mean 0.75 and distinct values, so its variance is well above 0 and the root
// in std_dev has a finite slope.
std::vector<gradient_case> statistics_cases() {
  const std::vector<double> four = {1.5, -2.0, 0.5, 3.0};
  return {
      {"mean(v)", [](V v) { return mean(all_of(v)); }, four,
       [](P p) { return std::vector<double>(p.size(), 1.0 / p.size()); }},
      {"var(v)", [](V v) { return var(all_of(v)); }, four,
       [](P p) {
         std::vector<double> g(p.size());
         // The dependence of the mean on p[k] drops out, because the deviations add to 0. For the
         // first element, 2 * (1.5 - 0.75) / 4 = 0.375.
         for (size_t k = 0; k < p.size(); ++k) g[k] = 2 * (p[k] - average(p)) / p.size();
         return g;
       }},
      {"std_dev(v)", [](V v) { return std_dev(all_of(v)); }, four,
       [](P p) {
         std::vector<double> g(p.size());
         const double sd = std::sqrt(spread(p));
         // The chain rule through the root: the slope of the variance, 2 * (p[k] - m) / n, divided
         // by 2 * sd.
         for (size_t k = 0; k < p.size(); ++k) g[k] = (p[k] - average(p)) / (p.size() * sd);
         return g;
       }},
      {"first_difference(v)", [](V v) { return weighted_sum(first_difference(all_of(v))); }, four,
       [](P p) { return difference_gradient(p.size()); }},
      {"first_difference of two elements",
       [](V v) { return weighted_sum(first_difference(all_of(v))); }, {0.5, 2.0},
       [](P p) { return difference_gradient(p.size()); }},
      {"first_difference of the independent vector, twice",
       [](V v) {
         // Both calls read the independent vector directly, so its adjoints must be added to and
         // not replaced; the expected gradient is twice that of one call.
         dvariable s = weighted_sum(first_difference(v));
         s += weighted_sum(first_difference(v));
         return s;
       },
       four,
       [](P p) {
         std::vector<double> g = difference_gradient(p.size());
         for (double& x : g) x *= 2;
         return g;
       }},
      {"mean of first differences, a temporary between two operations",
       [](V v) { return mean(first_difference(all_of(v))); }, four,
       [](P p) {
         std::vector<double> g(p.size(), 0.0);
         // The differences telescope, so their mean is (last - first) / (n - 1). With four
         // elements the ends get -1/3 and 1/3, while the inner slopes cancel to 0.
         const double r = 1.0 / (p.size() - 1);
         g.front() = -r;
         g.back() = r;
         return g;
       }},
      {"regression(obs, pred)",
       [](V v) {
         // The observations start at v's first index because regression subtracts the vectors and
         // the difference demands equal ranges.
         const dvector obs = make_point(v.indexmin(), {observed[0], observed[1], observed[2], observed[3]});
         return regression(obs, all_of(v));
       },
       four, regression_gradient},
  };
}

// Gives these cases a suite name of their own; the stack sizes come from the base class and the
// instantiation below.
class StatisticsGradients : public with_stack_sizes {};

TEST_P(StatisticsGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_cases_agree(statistics_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, StatisticsGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// ---- known values ----------------------------------------------------------------

TEST(StatisticsValues, MeanVarianceAndDeviationOfOneToFour) {
  gradient_structure engine;
  const dvector x = make_point(1, {1, 2, 3, 4});
  recorded_function m = [](V v) { return mean(v); };
  EXPECT_EQ(unrecorded_value(m, x), 2.5);
  // 1 / 4 is exact in binary, which allows a tolerance of 0.
  expect_gradient_agrees("mean(1,2,3,4)", m, x, {0.25, 0.25, 0.25, 0.25}, 0.0);
  // Through the norm's power and the square that undoes it, 1.25 comes out
  // a few units in the last place low.
  EXPECT_NEAR(unrecorded_value([](V v) { return var(v); }, x), 1.25, 1e-14);
  EXPECT_NEAR(unrecorded_value([](V v) { return std_dev(v); }, x), std::sqrt(1.25), 1e-14);
}

TEST(StatisticsValues, VarianceOfAConstantVectorCanFallBelowZero) {
  gradient_structure engine;
  // The mean square and the squared mean round apart for (0.7, 0.7).
  const dvector x = make_point(1, {0.7, 0.7});
  const double v = unrecorded_value([](V w) { return var(w); }, x);
  // For equal elements the true variance is 0, so what is left is only the rounding error of the
  // subtraction; the lower bound below confirms that it is that small.
  EXPECT_LT(v, 0.0);
  EXPECT_GT(v, -1e-15);
  // The root of a negative number is NaN, and the run goes on. Only a variance of exactly 0 ends
  // it, as the last test here shows.
  EXPECT_TRUE(std::isnan(unrecorded_value([](V w) { return std_dev(w); }, x)));
}

TEST(StatisticsValues, MeanOfAnEmptyVectorIsZeroOverZero) {
  gradient_structure engine;
  // The sum over no elements is 0 and the size is 0, so the division gives NaN and no error is
  // raised.
  EXPECT_TRUE(std::isnan(value(mean(dvar_vector()))));
}

TEST(StatisticsValues, FirstDifferencesKeepTheLowerIndex) {
  gradient_structure engine;
  dvar_vector v(3, 6);
  const double values[] = {1.0, 4.0, 9.0, 16.0};
  // Element i of the result is v(i + 1) - v(i). Four elements at 3 to 6 give three differences at
  // 3 to 5: 4 - 1, 9 - 4 and 16 - 9.
  for (int i = 3; i <= 6; ++i) v.elem_value(i) = values[i - 3];
  const dvar_vector z = first_difference(v);
  ASSERT_EQ(z.indexmin(), 3);
  ASSERT_EQ(z.indexmax(), 5);
  EXPECT_EQ(z.elem_value(3), 3.0);
  EXPECT_EQ(z.elem_value(4), 5.0);
  EXPECT_EQ(z.elem_value(5), 7.0);
}

TEST(StatisticsValues, RegressionOfUnitResidualsIsZero) {
  gradient_structure engine;
  // Residuals (1, -1): (0.5 * 2) * log(2 / 2) = 0.
  const dvector obs = make_point(1, {3.0, 1.0});
  // f refers to obs without copying it, so obs has to outlive every call of f.
  recorded_function f = [&obs](V pred) { return regression(obs, pred); };
  EXPECT_EQ(unrecorded_value(f, make_point(1, {2.0, 2.0})), 0.0);
}

// ---- what first_difference records ----------------------------------------------------

TEST(StatisticsRecord, FirstDifferencePushesOneEntryAndTwoPositions) {
  gradient_structure engine;
  dvar_vector v(1, 4);
  // The squares 1, 4, 9 and 16 have the differences 3, 5 and 7, so w(3) below is 16 - 9 = 7.
  for (int i = 1; i <= 4; ++i) v.elem_value(i) = i * i;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  dvar_vector z = first_difference(v);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1);
  EXPECT_EQ(before->func, &DF_first_diference);
  // Only the positions of v and z are saved, not their values: the slopes of a difference are 1
  // and -1 wherever it is taken.
  EXPECT_EQ(gradient_structure::fp->offset, 2 * position_bytes + marker_bytes(6));
  // The second call runs with recording off. It must still compute its values, while pointer and
  // offset stay where the first call left them.
  gradient_structure::set_NO_DERIVATIVES();
  dvar_vector w = first_difference(v);
  EXPECT_EQ(w.elem_value(3), 7.0);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1);
  EXPECT_EQ(gradient_structure::fp->offset, 2 * position_bytes + marker_bytes(6));
}

// ---- failures -------------------------------------------------------------------

TEST(StatisticsFailures, FirstDifferenceOfFewerThanTwoElementsEndsTheRun) {
  gradient_structure engine;
  const char* text = "Error -- vector size too small in first_difference(_CONST dvar_vector&)\n";
  // A single element has no neighbour to subtract. Its index 3 shows that the size is tested and
  // not the upper index.
  dvar_vector one(3, 3);
  one.elem_value(3) = 1.0;
  EXPECT_FATAL(first_difference(one), 1, text);
  EXPECT_FATAL(first_difference(dvar_vector()), 1, text);
}

TEST(StatisticsFailures, RegressionOverDifferentRangesEndsTheRunInTheDifference) {
  gradient_structure engine;
  const dvector obs = make_point(1, {1.0, 2.0, 3.0});
  // Three elements again, but numbered from 0. pred is left unfilled because the ranges are
  // compared first, and the text shows that the subtraction inside regression ends the run.
  dvar_vector pred(0, 2);
  EXPECT_FATAL(regression(obs, pred), 1,
               "Incompatible bounds in dvar_vector operator - (_CONST dvector& v1,_CONST "
               "dvar_vector& v2)\n");
}

TEST(StatisticsFailures, DeviationOfExactlyZeroEndsTheRunInTheSquareRoot) {
  gradient_structure engine;
  dvar_vector one(1, 1);
  // With one element the mean square and the squared mean are both exactly 25, so the variance is
  // exactly 0, where the root has no finite slope.
  one.elem_value(1) = 5.0;
  EXPECT_FATAL(std_dev(one), 1, "Attempting to take the derivative of sqrt(prevariable x) at x=0\n");
}

}  // namespace
