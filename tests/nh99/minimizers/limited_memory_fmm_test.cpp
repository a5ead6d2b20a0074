// The limited-memory quasi-Newton minimiser driven through its
// reverse-communication protocol: golden reports of two whole minimisations
// within their evaluation budgets, the two-loop directions against the BFGS
// inverse updates written out as matrices, each way a minimisation ends, the
// failed-evaluation step, the interrupt answers and the argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "fatal_expect.hpp"
#include "fmin_driver.hpp"
#include "minimizers/limited_memory_fmm.hpp"

using namespace fmin_test;

namespace {

double max_abs(const dvector& g) {
  double m = 0.0;
  for (int i = g.indexmin(); i <= g.indexmax(); ++i) m = std::max(m, std::fabs(g(i)));
  return m;
}

// 1/2 sum l_i (x_i - 1)^2 over 100 variables, l_i from 1 to 100 evenly:
// condition number 100, least at x = 1.
double conditioned_quadratic(const dvector& x, dvector& g) {
  const int n = x.indexmax();
  double f = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double l = 1.0 + 99.0 * (i - 1) / (n - 1);
    g(i) = l * (x(i) - 1.0);
    f += 0.5 * l * (x(i) - 1.0) * (x(i) - 1.0);
  }
  return f;
}

struct golden_case {
  const char* file;
  objective fg;
  std::vector<double> start;
  double minimum;  // every coordinate of the minimum
  int budget;      // evaluations allowed
  int iprint;
  double x_tolerance;
};

const golden_case golden_cases[] = {
    {"limited_memory_rosenbrock.out", rosenbrock, {-1.2, 1.0}, 1.0, 200, 10, 1e-3},
    {"limited_memory_quadratic.out", conditioned_quadratic, std::vector<double>(100, 0.0), 1.0, 300,
     50, 1e-4},
};

class LimitedMemoryGolden : public ::testing::TestWithParam<int> {};

}  // namespace

// Every report line, within the evaluation budget, to the criterion, with
// the default five pairs. MORVIL_UPDATE_GOLDEN=1 rewrites the fixtures.
TEST_P(LimitedMemoryGolden, MatchesFixtureAndConvergesWithinBudget) {
  const golden_case& c = golden_cases[GetParam()];
  const int n = static_cast<int>(c.start.size());
  independent_variables x(1, n);
  for (int i = 1; i <= n; ++i) x(i) = c.start[i - 1];
  dvector g(1, n);
  double f = 0.0;
  fmmt1 m(n, 5);
  m.iprint = c.iprint;
  m.scroll_flag = 0;
  m.min_improve = 0.0;
  const int evaluations = run_against_golden(m, x, f, g, c.fg, c.file);
  EXPECT_LE(evaluations, c.budget);
  EXPECT_EQ(m.ireturn, -1);
  EXPECT_EQ(m.iexit, iexit_after_step);
  EXPECT_LE(max_abs(g), m.crit);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), c.minimum, c.x_tolerance) << i;
  dvector check(1, n);
  EXPECT_DOUBLE_EQ(c.fg(x, check), f);
}

INSTANTIATE_TEST_SUITE_P(LimitedMemory, LimitedMemoryGolden, ::testing::Values(0, 1));

namespace {

using matrix = std::vector<std::vector<double>>;

// H + rho s s' with V = I - rho y s': H <- V' H V + rho s s', the BFGS
// update of an inverse Hessian, written out.
matrix bfgs_inverse_update(const matrix& H, const std::vector<double>& s,
                           const std::vector<double>& y) {
  const std::size_t n = s.size();
  double ys = 0.0;
  for (std::size_t i = 0; i < n; ++i) ys += y[i] * s[i];
  const double rho = 1.0 / ys;
  matrix V(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) V[i][j] = (i == j ? 1.0 : 0.0) - rho * y[i] * s[j];
  matrix out(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double sum = rho * s[i] * s[j];
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) sum += V[k][i] * H[k][l] * V[l][j];
      out[i][j] = sum;
    }
  return out;
}

// The gradient A x of 1/2 x'Ax with A = (4 1 0; 1 3 1; 0 1 2).
std::vector<double> quadratic_gradient(const std::vector<double>& x) {
  return {4 * x[0] + x[1], x[0] + 3 * x[1] + x[2], x[1] + 2 * x[2]};
}

dvector as_dvector(const std::vector<double>& v) {
  dvector d(1, static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) d(static_cast<int>(i) + 1) = v[i];
  return d;
}

}  // namespace

// Four points of a quadratic: the direction of update k is -H g with H the
// BFGS updates of the identity by the min(k, m) latest pairs, oldest first.
TEST(LimitedMemoryUpdate, DirectionIsTheInverseUpdateOfTheLatestPairs) {
  const std::vector<std::vector<double>> points = {
      {1.0, -2.0, 0.5}, {0.6, -1.1, 0.2}, {0.1, -0.4, 0.3}, {0.05, 0.1, -0.1}};
  for (int m : {1, 2, 5}) {
    SCOPED_TRACE(m);
    fmmt1 t(3, m);
    std::vector<std::vector<double>> s_pairs, y_pairs;
    for (int iter = 0; iter < static_cast<int>(points.size()); ++iter) {
      const std::vector<double> g = quadratic_gradient(points[iter]);
      if (iter > 0) {
        std::vector<double> s(3), y(3);
        const std::vector<double> g_old = quadratic_gradient(points[iter - 1]);
        for (int i = 0; i < 3; ++i) {
          s[i] = points[iter][i] - points[iter - 1][i];
          y[i] = g[i] - g_old[i];
        }
        s_pairs.push_back(s);
        y_pairs.push_back(y);
      }
      const dvector d = update(3, iter, t.m, as_dvector(g), t.s_store, t.y_store,
                               as_dvector(points[iter]), t.x_prev, t.g_prev, t.rho);
      matrix H = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      const int first = std::max(0, static_cast<int>(s_pairs.size()) - m);
      for (std::size_t k = first; k < s_pairs.size(); ++k) H = bfgs_inverse_update(H, s_pairs[k], y_pairs[k]);
      for (int i = 0; i < 3; ++i) {
        double expected = 0.0;
        for (int j = 0; j < 3; ++j) expected -= H[i][j] * g[j];
        EXPECT_NEAR(d(i + 1), expected, 1e-12) << "update " << iter << " element " << i + 1;
        EXPECT_EQ(t.x_prev(i + 1), points[iter][i]);
        EXPECT_EQ(t.g_prev(i + 1), g[i]);
      }
      if (iter > 0) {
        // The pair of update k sits in row (k - 1) mod (m + 1).
        const int row = (iter - 1) % (m + 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.s_store(row, i + 1), s_pairs.back()[i]);
      }
    }
  }
}

TEST(LimitedMemoryUpdate, UnitLengthFormKeepsTheDirection) {
  fmmt1 a(3, 2), b(3, 2);
  const dvector x0 = as_dvector({1.0, -2.0, 0.5}), x1 = as_dvector({0.6, -1.1, 0.2});
  const dvector g0 = as_dvector(quadratic_gradient({1.0, -2.0, 0.5}));
  const dvector g1 = as_dvector(quadratic_gradient({0.6, -1.1, 0.2}));
  update(3, 0, 2, g0, a.s_store, a.y_store, x0, a.x_prev, a.g_prev, a.rho);
  update1(3, 0, 2, g0, b.s_store, b.y_store, x0, b.x_prev, b.g_prev, b.rho);
  const dvector d = update(3, 1, 2, g1, a.s_store, a.y_store, x1, a.x_prev, a.g_prev, a.rho);
  const dvector u = update1(3, 1, 2, g1, b.s_store, b.y_store, x1, b.x_prev, b.g_prev, b.rho);
  const double length = std::sqrt(d(1) * d(1) + d(2) * d(2) + d(3) * d(3));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(u(i), d(i) / length, 1e-15) << i;
}

TEST(LimitedMemory, SilentWithPrintIntervalZero) {
  fmmt1 m(2, 5);
  m.iprint = 0;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  run(m, x, f, g, rosenbrock);
  EXPECT_EQ(out.finish(), "");
  EXPECT_LE(max_abs(g), m.crit);
}

// How a minimisation ends: the start within the criterion, no evaluations
// allowed, and a unit quadratic, whose first step min(1, 2 f / g'g) = 1 lands
// on the minimum.
TEST(LimitedMemory, EndsAtTheStartAtTheLimitOrAfterOneExactStep) {
  struct row {
    const char* name;
    std::vector<double> start;
    int maxfn;
    int evaluations;
    int iexit;
    int maxfn_flag;
    int iter;
    const char* report;
  };
  const row rows[] = {
      {"start within criterion", {1.0 + 1e-6, 1.0 - 2e-6, 1.0}, 500, 1, iexit_before_first_step, 0, 0,
       " - final statistics:\n3 variables; iteration 0; function evaluation 0\n"},
      {"no evaluations allowed", {0.0, 0.0, 0.0}, 0, 1, iexit_step_not_taken, 1, 1,
       "Maximum number of function evaluations exceeded - final statistics:\n"
       "3 variables; iteration 1; function evaluation 0\n"},
      {"one exact step", {0.0, 0.0, 0.0}, 500, 2, iexit_after_step, 0, 1,
       " - final statistics:\n3 variables; iteration 1; function evaluation 1\n"
       "Function value   0.0000e+00; maximum gradient component mag   0.0000e+00\n"
       "Exit code = 1;  converg criter   1.0000e-04\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fmmt1 m(3, 5);
    m.maxfn = r.maxfn;
    independent_variables x = point({r.start[0], r.start[1], r.start[2]});
    dvector g(1, 3);
    double f = 0.0;
    stdout_capture out;
    out.start();
    const int evaluations = run(m, x, f, g, unit_quadratic);
    const std::string text = out.finish();
    EXPECT_EQ(evaluations, r.evaluations);
    EXPECT_EQ(m.iexit, r.iexit);
    EXPECT_EQ(m.maxfn_flag, r.maxfn_flag);
    EXPECT_EQ(m.iter, r.iter);
    EXPECT_EQ(m.ireturn, -1);
    EXPECT_NE(text.find(r.report), std::string::npos) << text;
  }
}

// A trial point that failed (the objective says 1e95, or its value or
// gradient is not finite) is never kept, and the next trial is a thousandth
// of the step: 1/2 (x - 2)^2 from 0 has its first trial at x = 2.
TEST(LimitedMemory, FailedTrialShrinksTheStepAThousandfold) {
  for (const double bad : {1.0e95, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(bad);
    objective guarded = [bad](const dvector& x, dvector& g) {
      g(1) = x(1) - 2.0;
      if (x(1) > 0.5) return bad;
      return 0.5 * g(1) * g(1);
    };
    fmmt1 m(1, 5);
    m.iprint = 0;
    independent_variables x = point({0.0});
    dvector g(1, 1);
    double f = 0.0;
    std::vector<std::vector<double>> points;
    run(m, x, f, g, guarded, &points);
    ASSERT_GE(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1][0], 2.0);
    EXPECT_DOUBLE_EQ(points[2][0], 0.002);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_LE(x(1), 0.5);
  }
}

// Made from an integer parameter vector (maxfn, iprint, -log10 crit, imax,
// scroll_flag) it keeps the default number of pairs and minimises.
TEST(LimitedMemory, ParameterVectorFormKeepsDefaultPairs) {
  lvector ipar(1, 5);
  ipar(1) = 500;
  ipar(2) = 0;
  ipar(3) = 6;
  ipar(4) = 30;
  ipar(5) = 0;
  fmmt1 m(2, ipar);
  EXPECT_EQ(m.m, limited_memory_default_pairs);
  EXPECT_EQ(m.s_store.rowmax(), limited_memory_default_pairs + 1);
  EXPECT_DOUBLE_EQ(m.crit, 1e-6);
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  run(m, x, f, g, rosenbrock);
  EXPECT_LE(max_abs(g), 1e-6);
  EXPECT_NEAR(x(1), 1.0, 1e-5);
}

namespace {

interrupted_run run_with_interrupt(int at, const std::string& answers, int iprint) {
  fmmt1 m(2, 5);
  m.iprint = iprint;
  return fmin_test::run_with_interrupt(m, at, answers);
}

}  // namespace

TEST(LimitedMemoryInterrupt, AnswersStopOrGoOn) {
  {
    const interrupted_run r = run_with_interrupt(3, "n\n", 1);
    EXPECT_EQ(r.evaluations, 3);
    EXPECT_EQ(r.quit_flag, 78);
    EXPECT_EQ(r.ireturn, -1);
    EXPECT_EQ(r.output.find("User initiated interrupt"), std::string::npos);
  }
  {
    const interrupted_run r = run_with_interrupt(3, "q\n", 1);
    EXPECT_EQ(r.evaluations, 3);
    EXPECT_EQ(r.quit_flag, 'Q');
    EXPECT_NE(r.output.find("\npress q to quit or c to invoke derivative checker: "
                            "User initiated interrupt - final statistics:\n"),
              std::string::npos)
        << r.output;
  }
}

// Once answered the interrupt is forgotten: after a blank answer no later
// trial point waits for input, so the q that follows is never read and the
// minimisation converges.
TEST(LimitedMemoryInterrupt, AnsweredInterruptIsCleared) {
  const interrupted_run r = run_with_interrupt(3, "\nq\n", 0);
  EXPECT_EQ(r.quit_flag, 0);
  EXPECT_GT(r.evaluations, 20);
  EXPECT_LE(r.gmax, 1e-4);
  EXPECT_EQ(ctlc_flag, 0);
  EXPECT_EQ(count_of(r.output, "press q to quit"), 1);
}

TEST(LimitedMemoryDeath, SizesAndIndexOriginsAreChecked) {
  double f = 0.0;
  {
    fmmt1 m(0, 5);
    independent_variables x(1, 2);
    dvector g(1, 2);
    EXPECT_FATAL(m.fmin(f, x, g), 1, "Error -- the number of active parameters fmin must be > 0\n");
  }
  fmmt1 m(3, 5);
  independent_variables x(1, 2);
  dvector g(1, 3);
  EXPECT_FATAL(m.fmin(f, x, g), 1,
               "Error -- the size of the independent_variables which is 2 must be >= 3\n"
               " the number of independent variables in fmin\n");
}

// When the exit hook returns the minimisation does not go on with vectors
// too short for it.
TEST(LimitedMemory, RefusedStartEndsTheMinimisationWhenTheHookReturns) {
  ad_exit = [](int) {};
  fmmt1 m(3, 5);
  independent_variables x(1, 2);
  dvector g(1, 3);
  double f = 0.0;
  testing::internal::CaptureStderr();
  m.fmin(f, x, g);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.ireturn, -1);
}
