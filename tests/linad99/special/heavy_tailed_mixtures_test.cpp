// The Newton quantile solver and the heavy-tailed normal mixtures built on it:
// the solvers' stopping and warning rules, the mixture quantiles against
// their distribution functions (with the caller's spread throughout), the
// implicit derivatives of the variable quantiles, the robust deviates, and
// the weighted normal-logistic mixture with its trace and its fatal weight.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;
prevariable first(V v) { return v(v.indexmin()); }

// The two spread families written out, with the library's Phi.
double normal_logistic(double x, double a) {
  return 0.95 * cumd_norm(x) + 0.05 / (1.0 + std::exp(-x / a));
}
double normal_logistic_density(double x, double a) {
  const double e = std::exp(-x / a);
  return 0.95 * std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI) + 0.05 / a * e / ((1 + e) * (1 + e));
}
double normal_normal(double x, double s) { return 0.95 * cumd_norm(x) + 0.05 * cumd_norm(x / s); }
double normal_normal_density(double x, double s) {
  return (0.95 * std::exp(-0.5 * x * x) + 0.05 / s * std::exp(-0.5 * x * x / (s * s))) /
         std::sqrt(2 * M_PI);
}

// Exponential of scale a: F = 1 - e^(-x/a), quantile -a log(1 - y).
double exponential_start(double, double a) { return a; }
double exponential_cdf(double x, double a) { return 1.0 - std::exp(-x / a); }
double exponential_density(double x, double a) { return std::exp(-x / a) / a; }
// x^3 - 2x + 2 = 0 from 0: Newton cycles between 0 and 1 for ever.
double cycle_start(double, double) { return 0.0; }
double cycle_function(double x, double) { return x * x * x - 2.0 * x + 2.0; }
double cycle_slope(double x, double) { return 3.0 * x * x - 2.0; }

const double probabilities[] = {5e-9, 0.0005, 0.02, 0.3, 0.5, 0.77, 0.9995, 1 - 5e-9};

std::string captured_stderr_of(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(NrGeneric, SolvesWithTheGivenSpreadOrWithThree) {
  for (double y : {0.01, 0.5, 0.9}) {
    EXPECT_NEAR(nr_generic(y, 2.0, exponential_start, exponential_cdf, exponential_density),
                -2.0 * std::log(1 - y), 1e-12)
        << y;
    EXPECT_NEAR(nr_generic(y, exponential_start, exponential_cdf, exponential_density),
                -3.0 * std::log(1 - y), 1e-12)
        << y;
  }
}

TEST(NrGeneric, StopsAfterFifteenStepsAndOnlyTheSpreadFormWarns) {
  double x = 0;
  EXPECT_EQ(captured_stderr_of(
                [&] { x = nr_generic(0.0, 1.0, cycle_start, cycle_function, cycle_slope); }),
            "nr_generic:unconverged\n");
  EXPECT_EQ(x, 1.0);  // the fifteenth step ends on 1
  EXPECT_EQ(
      captured_stderr_of([&] { x = nr_generic(0.0, cycle_start, cycle_function, cycle_slope); }),
      "");
  EXPECT_EQ(x, 1.0);
  // NaN meets no stopping test and no warning test: fifteen steps, NaN back.
  EXPECT_EQ(captured_stderr_of([&] {
              x = nr_generic(std::nan(""), 1.0, exponential_start, exponential_cdf,
                             exponential_density);
            }),
            "");
  EXPECT_TRUE(std::isnan(x));
}

TEST(NormalLogisticMixture, QuantilesSolveTheDistributionFunction) {
  for (double a : {0.5, 1.0, 3.0, 10.0}) {
    for (double y : probabilities) {
      std::string err;
      double x = 0;
      err = captured_stderr_of([&] { x = inv_cumd_normal_logistic_mixture(y, a); });
      // The density at x times the last step of 1e-12 bounds the residual.
      EXPECT_NEAR(normal_logistic(x, a), y, y == 0.5 ? 1.5e-9 : 1e-12) << a << " " << y;
      EXPECT_EQ(err, "") << a << " " << y;
    }
  }
  EXPECT_NEAR(inv_cumd_normal_logistic_mixture(0.9995, 1.0), 4.5992, 1e-4);
  EXPECT_NEAR(inv_cumd_normal_logistic_mixture(0.9995, 3.0), 13.7854, 1e-4);
  // Phi jumps by about 1e-9 at 0, so the steps never fall below 1e-12 there.
  EXPECT_NEAR(inv_cumd_normal_logistic_mixture(0.5, 3.0), 0.0, 1.5e-9);
}

TEST(NormalMixture, QuantilesSolveTheDistributionFunctionWithTheCallersSpread) {
  for (double s : {1.0, 2.0, 3.0, 10.0}) {
    for (double y : probabilities) {
      std::string err;
      double x = 0;
      err = captured_stderr_of([&] { x = inv_cumd_normal_mixture(y, s); });
      EXPECT_NEAR(normal_normal(x, s), y, y == 0.5 ? 1.5e-9 : 1e-12) << s << " " << y;
      EXPECT_EQ(err, "") << s << " " << y;
    }
  }
  // A wider contaminating component moves the tail quantiles out.
  EXPECT_LT(inv_cumd_normal_mixture(0.9995, 2.0), inv_cumd_normal_mixture(0.9995, 3.0));
  EXPECT_NEAR(inv_cumd_normal_mixture(0.5, 3.0), 0.0, 1.5e-9);
}

TEST(MixtureQuantiles, GiveNaNForAProbabilityThatIsNaN) {
  EXPECT_TRUE(std::isnan(inv_cumd_normal_logistic_mixture(std::nan(""), 3.0)));
  EXPECT_TRUE(std::isnan(inv_cumd_normal_mixture(std::nan(""), 3.0)));
}

TEST(MixtureQuantilesVariable, RecordOneOverTheDensityAtTheQuantile) {
  gradient_structure engine;
  for (double spread : {1.0, 3.0, 7.0}) {
    const recorded_function logistic = [spread](V v) {
      return inv_cumd_normal_logistic_mixture(first(v), spread);
    };
    const recorded_function normal = [spread](V v) {
      return inv_cumd_normal_mixture(first(v), spread);
    };
    for (double y : {0.05, 0.3, 0.62, 0.95}) {
      for (int lb : {1, 0}) {
        const dvector at = make_point(lb, {y});
        const double xl = inv_cumd_normal_logistic_mixture(y, spread);
        const double xn = inv_cumd_normal_mixture(y, spread);
        EXPECT_EQ(unrecorded_value(logistic, at), xl);
        EXPECT_EQ(unrecorded_value(normal, at), xn);
        // The recorded slope uses the exact normal density; the slope of the
        // approximate Phi the quantile solves differs from it by some 3e-6.
        expect_gradient_agrees("inv_cumd_normal_logistic_mixture", logistic, at,
                               {1 / normal_logistic_density(xl, spread)}, 1e-5);
        expect_gradient_agrees("inv_cumd_normal_mixture", normal, at,
                               {1 / normal_normal_density(xn, spread)}, 1e-5);
      }
    }
  }
}

TEST(RobustDeviates, MatchProbabilitiesSqueezedInsideTheUnitInterval) {
  for (double x : {-40.0, -2.0, 0.3, 1.5, 40.0}) {
    const double u = 0.99999999 * cumd_norm(x) + 5e-9;
    for (double spread : {1.0, 3.0}) {
      EXPECT_EQ(robust_normal_mixture_deviate(x, spread), inv_cumd_normal_mixture(u, spread));
      EXPECT_EQ(robust_normal_logistic_mixture_deviate(x, spread),
                inv_cumd_normal_logistic_mixture(u, spread));
      EXPECT_TRUE(std::isfinite(robust_normal_mixture_deviate(x, spread)));
    }
  }
}

TEST(RobustDeviatesVariable, RecordTheDerivativeEndToEnd) {
  gradient_structure engine;
  const recorded_function normal = [](V v) { return robust_normal_mixture_deviate(first(v), 3.0); };
  const recorded_function logistic = [](V v) {
    return robust_normal_logistic_mixture_deviate(first(v), 2.0);
  };
  for (double x : {-3.0, -0.4, 0.8, 2.5}) {
    const dvector at = make_point(1, {x});
    EXPECT_NEAR(unrecorded_value(normal, at), robust_normal_mixture_deviate(x, 3.0), 1e-15);
    EXPECT_NEAR(unrecorded_value(logistic, at), robust_normal_logistic_mixture_deviate(x, 2.0),
                1e-15);
    // The quantile's slope is 1/f with the exact normal density, Phi's the
    // slope of its approximation: together some 2e-5 off the differences.
    expect_gradient_agrees("robust_normal_mixture_deviate", normal, at, {}, 5e-5);
    expect_gradient_agrees("robust_normal_logistic_mixture_deviate", logistic, at, {}, 5e-5);
  }
}

TEST(CumdNormLogistic, WeighsTheNormalAndLogisticDistributions) {
  for (double x : {-5.0, -0.7, 0.0, 1.2}) {
    for (double p : {0.0, 0.25, 1.0}) {
      EXPECT_DOUBLE_EQ(cumd_norm_logistic(x, p), (1 - p) * cumd_norm(x) + p * cumd_logistic(x));
    }
  }
  gradient_structure engine;
  const recorded_function f = [](V v) { return cumd_norm_logistic(first(v), 0.3); };
  for (double x : {-2.0, 0.4, 3.0}) {
    EXPECT_NEAR(unrecorded_value(f, make_point(1, {x})), cumd_norm_logistic(x, 0.3), 1e-15);
    expect_gradient_agrees("cumd_norm_logistic", f, make_point(1, {x}));
  }
}

TEST(InvCumdNormLogistic, SolvesTheMixtureAndTracesTwelveNumbers) {
  for (double p : {0.0, 0.01, 0.05, 0.3, 1.0}) {
    for (double y : {1e-8, 1e-4, 0.02, 0.3, 0.7, 0.98, 1 - 1e-6}) {
      testing::internal::CaptureStdout();
      const double z = inv_cumd_norm_logistic(y, p);
      const std::string trace = testing::internal::GetCapturedStdout();
      EXPECT_NEAR(cumd_norm_logistic(z, p), y, 1e-9 * std::fmin(y, 1 - y)) << p << " " << y;
      std::istringstream numbers(trace);
      int count = 0;
      for (double v; numbers >> v;) ++count;
      EXPECT_EQ(count, 12) << trace;
      EXPECT_EQ(trace.substr(trace.size() - 2), " \n");
      std::ostringstream log_y;
      log_y << std::log(y) << " ";
      EXPECT_EQ(trace.rfind(log_y.str(), 0), 0u) << trace;
    }
  }
}

TEST(InvCumdNormLogistic, GivesNaNForAProbabilityOutsideTheUnitInterval) {
  for (double y : {0.0, 1.0, -0.2, 1.5, std::nan("")}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(std::isnan(inv_cumd_norm_logistic(y, 0.2))) << y;
    testing::internal::GetCapturedStdout();
  }
}

TEST(InvCumdNormLogisticDeathTest, AWeightOutsideTheUnitIntervalEndsTheProcess) {
  EXPECT_FATAL(inv_cumd_norm_logistic(0.3, 1.5), 1,
               "Error in double inv_cumd_norm_logistic -- illegal p value = 1.5\n");
  EXPECT_FATAL(inv_cumd_norm_logistic(0.3, -0.1), 1,
               "Error in double inv_cumd_norm_logistic -- illegal p value = -0.1\n");
  gradient_structure engine;
  dvariable y(0.3);
  EXPECT_FATAL(inv_cumd_norm_logistic(y, 2.0), 1,
               "Error in dvariable inv_cumd_norm_logistic -- illegal p value = 2\n");
}

TEST(InvCumdNormLogisticVariable, TakesOneNewtonStepOnTheMixtureFromTheNormalQuantile) {
  gradient_structure engine;
  for (double p : {0.0, 0.02, 0.3, 1.0}) {
    const recorded_function f = [p](V v) { return inv_cumd_norm_logistic(first(v), p); };
    for (double y : {0.2, 0.45, 0.6, 0.85}) {
      const dvector at = make_point(1, {y});
      // One step with the mixture's own Newton weight from the 26.2.23 start.
      const double z0 = inv_cumd_norm_inner(y);
      const double h = std::exp(-std::fabs(z0));
      const double density =
          (1 - p) * 0.39894228 * std::exp(-0.5 * z0 * z0) + p * h / ((1 + h) * (1 + h));
      const double z1 = z0 + (y - cumd_norm_logistic(z0, p)) / density;
      EXPECT_NEAR(unrecorded_value(f, at), z1, 1e-14) << p << " " << y;
      expect_gradient_agrees("inv_cumd_norm_logistic", f, at);
    }
  }
  // Where the normal quantile is near the mixture's, the step reaches it
  // (the start's error of some 4.5e-4, squared, and Phi's own error).
  testing::internal::CaptureStdout();
  const double solved = inv_cumd_norm_logistic(0.4, 0.02);
  testing::internal::GetCapturedStdout();
  const recorded_function f = [](V v) { return inv_cumd_norm_logistic(first(v), 0.02); };
  EXPECT_NEAR(unrecorded_value(f, make_point(1, {0.4})), solved, 1e-5);
  const recorded_function outside = [](V v) { return inv_cumd_norm_logistic(first(v), 0.02); };
  for (double y : {0.0, 1.0, 1.2})
    EXPECT_TRUE(std::isnan(unrecorded_value(outside, make_point(1, {y})))) << y;
}
