// The special functions of the second-order type give the values of their
// double and first-order forms on a table of arguments, the known values
// and the warnings and fatal errors of their arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/gradient_structure.hpp"
#include "fatal_expect.hpp"
#include "special/count_densities.hpp"
#include "special/double_exponential_distribution.hpp"
#include "special/function_tweaker.hpp"
#include "special/gamma_distribution.hpp"
#include "special/heavy_tailed_mixtures.hpp"
#include "special/incomplete_beta.hpp"
#include "special/inverse_incomplete_gamma.hpp"
#include "special/log_combinations.hpp"
#include "special/log_gamma.hpp"
#include "special/logistic_curve.hpp"
#include "special/normal_distribution.hpp"
#include "special/probability_matching_deviates.hpp"
#include "special/t_distribution.hpp"
#include "three_passes.hpp"
#include <fvar.hpp>

namespace {

// f at x as the three passes record it.
double second_order_value(const std::vector<double>& x, const df1b2_function& f) {
  // The test looks only at the value; derivatives of the same forms are checked in
  // second_order_derivatives_test.cpp.
  return run_three_passes(x, f).f.u;
}

// One row of the comparison. Both functions take the same x and return one number, usually a sum
// of several calls, so a row covers several forms or branches at once; the two sums must list the
// same terms with the same weights.
struct value_case {
  const char* name;
  std::vector<double> x;
  df1b2_function second_order;
  // The double or first-order form at the same x (first-order forms made in
  // the test's gradient structure).
  std::function<double(const std::vector<double>&)> reference;
  double tol;  // relative
};

// Takes the plain number out of a first-order result, so the reference sums are added up as
// doubles.
double v(const dvariable& x) { return value(x); }

// The same argument is x(1) in the second-order lambdas and x[0] in the references. The lambdas
// run only inside the test, so this table may be built before any gradient structure exists.
const std::vector<value_case> cases{
    {"gammln against the first-order form, both branches", {0.3, 1.0, 2.0, 7.7},
     [](const init_df1b2vector& x) { return gammln(x(1)) + gammln(x(2)) + gammln(x(3)) + gammln(x(4)); },
     [](const std::vector<double>& x) {
       // The log gamma function is 0 at 1 and 2, so those two terms add nothing to the expected
       // sum, and an error in either shows at its full size.
       return v(gammln(dvariable(x[0]))) + v(gammln(dvariable(x[1]))) + v(gammln(dvariable(x[2]))) +
              v(gammln(dvariable(x[3])));
     },
     1e-14},
    {"log_comb against the first-order forms", {6.0, 2.0},
     [](const init_df1b2vector& x) { return log_comb(x(1), x(2)) + log_comb(5.0, x(2)) + log_comb(x(1), 2.0); },
     [](const std::vector<double>& x) {
       // The three calls cover two variables, a constant n and a constant k. The sum is log 15 +
       // log 10 + log 15, about 7.72.
       return v(log_comb(dvariable(x[0]), dvariable(x[1]))) + v(log_comb(5.0, dvariable(x[1]))) +
              v(log_comb(dvariable(x[0]), 2.0));
     },
     1e-12},
    {"Poisson and negative binomial against the first-order forms", {2.5, 1.7},
     [](const init_df1b2vector& x) { return log_density_poisson(4.0, x(1)) + negbinomial_density(4.0, x(1), x(2)); },
     [](const std::vector<double>& x) {
       // The last argument, 1.7, has to stay above 1: at 1 negbinomial_density ends in a fatal
       // error, as a later test checks.
       return v(log_density_poisson(4.0, dvariable(x[0]))) + v(negbinomial_density(4.0, dvariable(x[0]), dvariable(x[1])));
     },
     1e-12},
    {"gamma densities against the double forms", {1.3, 2.5, 0.8},
     [](const init_df1b2vector& x) {
       // Both calls see the same shape 2.5 and rate 0.8, as variables in the first and constants
       // in the second, so the sum is L + exp(L) with L the log density at 1.3.
       return log_gamma_density(x(1), x(2), x(3)) + gamma_density(x(1), 2.5, 0.8);
     },
     [](const std::vector<double>& x) {
       return log_gamma_density(x[0], x[1], x[2]) + gamma_density(x[0], 2.5, 0.8);
     },
     1e-9},
    {"logistic forms against the first-order forms on both sides of -20", {1.5, -25.0},
     [](const init_df1b2vector& x) {
       // At x(2) = -25 the logistic is about 1.4e-11. The factor 1e10 raises it to about 0.14;
       // without it, a relative error of even 1e-3 in this term would be lost below the row's
       // tolerance.
       return logistic(-1.0, 2.0, x(1)) + dflogistic(-1.0, 2.0, x(1)) + log_der_logistic(-1.0, 2.0, x(2)) +
              1e10 * logistic(0.0, 1.0, x(2));
     },
     [](const std::vector<double>& x) {
       return v(logistic(-1.0, 2.0, dvariable(x[0]))) + v(dflogistic(-1.0, 2.0, dvariable(x[0]))) +
              v(log_der_logistic(-1.0, 2.0, dvariable(x[1]))) + 1e10 * v(logistic(0.0, 1.0, dvariable(x[1])));
     },
     1e-14},
    {"double exponential against the double forms", {-0.7, 0.8},
     [](const init_df1b2vector& x) {
       // The distribution is taken at -0.7 and 0.8, on either side of 0, and its inverse at 0.4
       // and 0.8, on either side of 1/2. Halving x(2) gives the lower probability without a third
       // argument.
       return cumd_exponential(x(1)) + cumd_exponential(x(2)) + inv_cumd_exponential(x(2) * 0.5) +
              inv_cumd_exponential(x(2));
     },
     [](const std::vector<double>& x) {
       return cumd_exponential(x[0]) + cumd_exponential(x[1]) + inv_cumd_exponential(x[1] * 0.5) +
              inv_cumd_exponential(x[1]);
     },
     1e-15},
    {"tweaker against the double form in its three zones", {0.004, 0.5, 0.997},
     [](const init_df1b2vector& x) {
       const df1b2function_tweaker t(0.01, 0.1);
       // The weights 1, 10 and 100 keep errors of the zones apart. The upper zone mirrors the
       // lower one, so in an unweighted sum equal and opposite errors there could cancel.
       return t(x(1)) + 10.0 * t(x(2)) + 100.0 * t(x(3));
     },
     [](const std::vector<double>& x) {
       const function_tweaker t(0.01, 0.1);
       return t(x[0]) + 10.0 * t(x[1]) + 100.0 * t(x[2]);
     },
     1e-14},
    {"betai against the double form on both branches", {2.5, 1.5},
     [](const init_df1b2vector& x) { return betai(x(1), x(2), 0.3, 100) + 10.0 * betai(x(1), x(2), 0.9, 100); },
     [](const std::vector<double>& x) { return betai(x[0], x[1], 0.3, 100) + 10.0 * betai(x[0], x[1], 0.9, 100); },
     1e-9},
    {"Phi and its squeezed form against the double forms", {-1.3, 0.4},
     [](const init_df1b2vector& x) { return cumd_norm(x(1)) + bounded_cumd_norm(x(2), 0.999); },
     [](const std::vector<double>& x) { return cumd_norm(x[0]) + bounded_cumd_norm(x[1], 0.999); },
     1e-15},
    {"inverse gamma and gamma deviates against the first-order forms", {0.2, 3.5},
     [](const init_df1b2vector& x) {
       // x(1) = 0.2 is a probability in the first call and a normal variate in the two deviates;
       // x(2) = 3.5 is the shape throughout.
       return inv_cumd_gamma(x(1), x(2)) + gamma_deviate(x(1), x(2)) + norm_to_gamma(x(1), x(2), 0.999);
     },
     [](const std::vector<double>& x) {
       const dvariable p = x[0], a = x[1];
       return v(inv_cumd_gamma(p, a)) + v(gamma_deviate(p, a)) + v(norm_to_gamma(p, a, 0.999));
     },
     1e-14},
    {"mixture quantiles and deviates against the first-order forms", {0.9995, 0.0005, 0.8},
     [](const init_df1b2vector& x) {
       // 0.9995 and 0.0005 put the quantiles far out in the upper and lower tails; x(3) = 0.8 is a
       // normal variate, not a probability.
       return inv_cumd_normal_mixture(x(1), 2.0) + inv_cumd_normal_mixture(x(2), 5.0) +
              inv_cumd_normal_logistic_mixture(x(2), 1.5) + robust_normal_mixture_deviate(x(3), 4.0) +
              robust_normal_logistic_mixture_deviate(x(3), 2.5);
     },
     [](const std::vector<double>& x) {
       const dvariable p = x[0], q = x[1], z = x[2];
       return v(inv_cumd_normal_mixture(p, 2.0)) + v(inv_cumd_normal_mixture(q, 5.0)) +
              v(inv_cumd_normal_logistic_mixture(q, 1.5)) + v(robust_normal_mixture_deviate(z, 4.0)) +
              v(robust_normal_logistic_mixture_deviate(z, 2.5));
     },
     1e-14},
    {"inverse beta, t quantiles and deviates against the first-order forms", {2.5, 1.5, 0.3, 0.8, 5.0},
     [](const init_df1b2vector& x) {
       // The arguments are two shapes (2.5, 1.5), two probabilities on either side of the median
       // (0.3, 0.8) and n = 5. The 0.8 serves again as the normal variate of t_deviate and
       // beta_deviate.
       return inv_cumd_beta_stable(x(1), x(2), x(3), 1e-7) + inv_cumd_t(x(5), x(3), 1e-7) +
              inv_cumd_t(x(5), x(4), 0.0) + t_deviate(x(4), x(5)) + beta_deviate(x(1), x(2), x(4), 1e-6);
     },
     [](const std::vector<double>& x) {
       const dvariable a = x[0], b = x[1], p = x[2], q = x[3], n = x[4];
       return v(inv_cumd_beta_stable(a, b, p, 1e-7)) + v(inv_cumd_t(n, p, 1e-7)) + v(inv_cumd_t(n, q, 0.0)) +
              v(t_deviate(q, n)) + v(beta_deviate(a, b, q, 1e-6));
     },
     1e-14},
};

TEST(SecondOrderSpecialFunctions, ValuesEqualThoseOfTheDoubleAndFirstOrderForms) {
  // Has to be alive before the first reference runs, since those create dvariables; one structure
  // serves all rows.
  gradient_structure engine;
  for (const value_case& c : cases) {
    const double expected = c.reference(c.x);
    // The tolerance is relative only where the expected value exceeds 1 in size, and absolute
    // below that. For the logistic row, about -21.9, a tol of 1e-14 allows about 2.2e-13.
    EXPECT_NEAR(second_order_value(c.x, c.second_order), expected, c.tol * std::max(1.0, std::fabs(expected)))
        << c.name;
  }
}

TEST(SecondOrderSpecialFunctions, KnownValues) {
  // Wraps a function of one variable as a function of a vector of length 1. The inner lambda holds
  // f by reference, which is enough because the passes finish before this call returns.
  const auto at = [](double x, const std::function<df1b2variable(const df1b2variable&)>& f) {
    return second_order_value({x}, [&](const init_df1b2vector& v) { return f(v(1)); });
  };
  EXPECT_NEAR(at(1.0, [](const df1b2variable& x) { return gammln(x); }), 0.0, 1e-15);
  EXPECT_NEAR(at(2.0, [](const df1b2variable& x) { return gammln(x); }), 0.0, 1e-15);
  // An argument below 0.5, so this takes the reflection branch; the two checks above take the
  // direct one.
  EXPECT_NEAR(at(0.25, [](const df1b2variable& x) { return gammln(x); }), 1.2880225246980774, 1e-15);
  EXPECT_NEAR(at(0.0, [](const df1b2variable& x) { return factln(x); }), 0.0, 1e-15);
  // C(5, 2) = 10.
  EXPECT_NEAR(at(2.0, [](const df1b2variable& k) { return log_comb(5.0, k); }), std::log(10.0), 1e-9);
  // Exact equality is possible because 0.5 exp(0) and 1 - 0.5 exp(0) are both exactly 0.5,
  // whichever side 0 falls on.
  EXPECT_EQ(at(0.0, [](const df1b2variable& x) { return cumd_exponential(x); }), 0.5);
  const df1b2function_tweaker tweak(0.01, 0.1);
  // At 0 the tweaker returns the product of its two parameters, 0.01 * 0.1 = 0.001. Between the
  // zones it leaves its argument unchanged, hence the exact check at 0.5, and at 1 it gives the
  // mirror value 1 - 0.001.
  EXPECT_NEAR(at(0.0, tweak), 0.001, 1e-15);
  EXPECT_EQ(at(0.5, tweak), 0.5);
  EXPECT_NEAR(at(1.0, tweak), 0.999, 1e-15);
  // The normal-logistic mixture is symmetric about 0 for every spread (to the
  // accuracy of the constant Phi, about 1e-7).
  for (double a : {0.5, 3.0, 7.0})
    EXPECT_NEAR(at(0.5, [a](const df1b2variable& p) { return inv_cumd_normal_logistic_mixture(p, a); }), 0.0, 1e-8);
}

// The normal-mixture quantile solves with the spread it is given: at spread
// 1 the mixture is the standard normal distribution (with spread 3 the
// quantile of 0.9 would be near 1.33).
TEST(SecondOrderSpecialFunctions, NormalMixtureQuantileUsesItsSpread) {
  const three_pass_result r = run_three_passes({0.9}, [](const init_df1b2vector& v) {
    return inv_cumd_normal_mixture(v(1), 1.0);
  });
  const double x = 1.2815515655446004;
  // The constant Phi is off by about 1e-7, and the quantile's slope here is about 5.7, so the
  // quantile may be off by some 6e-7, just inside this tolerance.
  EXPECT_NEAR(r.f.u, x, 1e-6);
  // The derivative of an inverse function is 1 over the density at the solution: 1 / 0.1755, about
  // 5.7.
  EXPECT_NEAR(r.f.u_dot[0], 1.0 / (0.3989422804014327 * std::exp(-0.5 * x * x)), 1e-4);
}

// u and 1 - u give t quantiles of opposite sign, and derivatives in n of
// opposite sign; far in the tails the squeezed probability keeps the t
// deviate finite.
TEST(SecondOrderSpecialFunctions, TQuantileIsOddAboutTheMedianAndTheDeviateFinite) {
  const auto quantile = [](double u) {
    return run_three_passes({4.0, u}, [](const init_df1b2vector& v) { return inv_cumd_t(v(1), v(2), 1e-7); });
  };
  const three_pass_result below = quantile(0.2), above = quantile(0.8);
  EXPECT_NEAR(below.f.u, -above.f.u, 1e-12);
  EXPECT_NEAR(below.f.u_dot[0], -above.f.u_dot[0], 1e-9);
  // Slopes in u have the same sign: differentiating t(n, 1 - u) = -t(n, u) in u brings a second
  // minus sign that cancels the first.
  EXPECT_NEAR(below.f.u_dot[1], above.f.u_dot[1], 1e-9);
  // At 40 standard deviations the normal probability is 0 or 1 in double precision, where a t
  // quantile would be infinite.
  for (double x : {-40.0, 40.0}) {
    const three_pass_result r =
        run_three_passes({x, 3.0}, [](const init_df1b2vector& v) { return t_deviate(v(1), v(2)); });
    EXPECT_TRUE(std::isfinite(r.f.u) && std::isfinite(r.f.u_dot[1]) && std::isfinite(r.x[1].u_bar[1])) << x;
  }
}

TEST(SecondOrderSpecialFunctions, InverseBetaStopsOnAnIllegalProbability) {
  EXPECT_FATAL(second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) {
                 // Adding 0.0 * v(1) turns the constant 1.5 into a second-order variable, as the
                 // probability argument needs, without changing its value.
                 return inv_cumd_beta_stable(v(1), v(2), 1.5 + 0.0 * v(1), 1e-7);
               }),
               1, "Illegal value in inv_cumd_beta\n");
}

TEST(SecondOrderSpecialFunctions, NegativeBinomialNeedsTauAboveOne) {
  // tau = 1 is the boundary itself: r = mu / (tau - 1) would divide by zero there, so the limit is
  // excluded along with smaller values.
  EXPECT_FATAL(second_order_value({2.0, 1.0}, [](const init_df1b2vector& v) {
                 return negbinomial_density(3.0, v(1), v(2));
               }),
               1, "tau <=1 in log_negbinomial_density \n");
}

TEST(SecondOrderSpecialFunctions, IncompleteBetaWarnsAndGoesOn) {
  testing::internal::CaptureStderr();
  // With an iteration limit of 0 the continued fraction stops at its starting term, 1 / (1 - (a +
  // b) x / (a + 1)), here 1 / (1 - 1/3) = 1.5.
  const double h = second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) { return betacf(v(1), v(2), 0.2, 0); });
  // Comparing the whole captured text also checks that the warning is printed once and not
  // repeated by the later passes.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a or b too big, or MAXIT too small in betacf\n");
  EXPECT_DOUBLE_EQ(h, 1.0 / (1.0 - 5.0 * 0.2 / 3.0));

  testing::internal::CaptureStderr();
  // betai passes its limit on to the fraction, so one iteration gives the warning and still a
  // usable result, close to the converged 0.1808.
  const double unconverged =
      second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) { return betai(v(1), v(2), 0.2, 1); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a or b too big, or MAXIT too small in betacf\n");
  EXPECT_NEAR(unconverged, betai(2.0, 3.0, 0.2, 100), 1e-2);

  testing::internal::CaptureStderr();
  // The ends of the range give exactly 0 and 1. One capture spans both calls, so neither may print
  // anything.
  EXPECT_EQ(second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) { return betai(v(1), v(2), 0.0, 100); }), 0.0);
  EXPECT_EQ(second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) { return betai(v(1), v(2), 1.0, 100); }), 1.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  second_order_value({2.0, 3.0}, [](const init_df1b2vector& v) { return betai(v(1), v(2), 1.5, 100); });
  // rfind from position 0 can match only at the very start, so this checks the first line and
  // allows further output after it. The returned value is not checked.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Bad x in routine betai\n", 0), 0u);
}

}  // namespace
