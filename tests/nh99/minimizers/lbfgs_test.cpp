// The L-BFGS iteration and its line search, driven by reverse communication
// as the estimation driver drives them: the optimum of a quadratic and of
// Rosenbrock's function, the first steps of the method, the fall-back of the
// line search after 19 trials, and the refused inputs.
#include "minimizers/lbfgs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// f(x) and its gradient g(x); returns f.
using objective = std::function<double(const std::vector<double>& x, std::vector<double>& g)>;

struct lbfgs_run {
  std::vector<double> x;
  std::vector<std::vector<double>> trials;  // every point evaluated, the start first
  int iflag = 0;
  int iter = 0;
  double f = 0;
};

// Evaluates at x, calls lbfgs_ and repeats while it asks for values, at most
// limit evaluations, in the driver's loop. diagco stays 0.
lbfgs_run run_lbfgs(std::vector<double> x, int m, const objective& fg, int limit = 2000,
                    double eps = 1e-5) {
  const int n = static_cast<int>(x.size());
  std::vector<double> g(n), diag(n), w(n * (2 * m + 1) + 2 * m);
  const int diagco = 0;
  const int iprint[2] = {1, 0};
  const double xtol = 1e-16;
  lbfgs_run run;
  int evaluations = 0;
  do {
    run.f = fg(x, g);
    run.trials.push_back(x);
    ++evaluations;
    lbfgs_(&n, &m, x.data(), &run.f, g.data(), &diagco, diag.data(), iprint, &eps, &xtol,
           w.data(), &run.iflag, &run.iter);
  } while (run.iflag > 0 && evaluations < limit);
  run.x = x;
  return run;
}

// f = sum_i d_i (x_i - c_i)^2 / 2; its Hessian is diag(d).
objective quadratic(std::vector<double> d, std::vector<double> c) {
  return [d, c](const std::vector<double>& x, std::vector<double>& g) {
    double f = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      f += 0.5 * d[i] * (x[i] - c[i]) * (x[i] - c[i]);
      g[i] = d[i] * (x[i] - c[i]);
    }
    return f;
  };
}

// f = (1 - x)^2 + 100 (y - x^2)^2, minimum 0 at (1, 1).
double rosenbrock(const std::vector<double>& x, std::vector<double>& g) {
  const double a = 1 - x[0], b = x[1] - x[0] * x[0];
  g[0] = -2 * a - 400 * x[0] * b;
  g[1] = 200 * b;
  return a * a + 100 * b * b;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

double norm(const std::vector<double>& a) { return distance(a, std::vector<double>(a.size())); }

}  // namespace

// At convergence |g| <= eps max(1, |x|), and for a quadratic |x - c| <=
// |g| / d_min, which bounds the distance to the optimum.
TEST(Lbfgs, ReachesTheOptimumOfAQuadraticWithinTheGradientBound) {
  const std::vector<double> d = {1.0, 4.0, 0.5, 10.0, 2.0}, c = {1.0, -2.0, 3.0, 0.5, -7.0};
  for (int m : {1, 3, 10}) {
    const lbfgs_run run = run_lbfgs({0, 0, 0, 0, 0}, m, quadratic(d, c));
    ASSERT_EQ(run.iflag, 0) << m;
    const double bound = 1e-5 * std::fmax(1.0, norm(run.x)) / 0.5;
    EXPECT_LE(distance(run.x, c), bound) << m;
  }
}

// Near (1, 1) the Hessian's smallest eigenvalue is about 0.3994, so
// |x - x*| <= |g| / 0.3994 <= 1e-5 sqrt(2) / 0.3994 < 4e-5 once converged.
TEST(Lbfgs, ReachesTheOptimumOfRosenbrockWithinTheGradientBound) {
  for (int m : {1, 5, 10}) {
    const lbfgs_run run = run_lbfgs({-1.2, 1.0}, m, rosenbrock);
    ASSERT_EQ(run.iflag, 0) << m;
    EXPECT_LE(distance(run.x, {1.0, 1.0}), 4e-5) << m;
    EXPECT_LT(run.f, 1e-9) << m;
  }
}

// In one dimension the pair from the first step makes the scaling ys/yy the
// exact inverse curvature, so the second line search lands on the optimum.
TEST(Lbfgs, FirstStepIsOneOverTheGradientNormThenTheScaledNewtonStep) {
  const lbfgs_run run = run_lbfgs({0.0}, 5, quadratic({2.0}, {3.0}));
  ASSERT_EQ(run.trials.size(), 3u);
  EXPECT_EQ(run.trials[1][0], 1.0);  // 0 - (1/6)(-6)
  EXPECT_EQ(run.trials[2][0], 3.0);
  EXPECT_EQ(run.iflag, 0);
  EXPECT_EQ(run.iter, 2);

  // in several dimensions the first trial is x - g/|g|
  std::vector<double> g0(2);
  const objective f = quadratic({1.0, 3.0}, {2.0, 1.0});
  f({0.0, 0.0}, g0);
  const lbfgs_run two = run_lbfgs({0.0, 0.0}, 4, f, 2);
  const double gn = norm(g0);
  EXPECT_DOUBLE_EQ(two.trials[1][0], -g0[0] / gn);
  EXPECT_DOUBLE_EQ(two.trials[1][1], -g0[1] / gn);
  EXPECT_EQ(two.iflag, 1);
}

TEST(Lbfgs, ZeroVariablesOrPairsAreRefusedWithNothingTouched) {
  for (const auto& nm : std::vector<std::pair<int, int>>{{0, 5}, {2, 0}, {-1, 3}}) {
    const int n = nm.first, m = nm.second;
    double x[2] = {1.5, -2.5}, g[2] = {1, 1}, diag[2] = {7, 7}, w[16];
    for (double& e : w) e = 42;
    const double f = 3, eps = 1e-5, xtol = 1e-16;
    const int diagco = 0, iprint[2] = {1, 0};
    int iflag = 0, iter = 0;
    lbfgs_(&n, &m, x, &f, g, &diagco, diag, iprint, &eps, &xtol, w, &iflag, &iter);
    EXPECT_EQ(iflag, -3);
    EXPECT_EQ(iter, 0);
    EXPECT_EQ(x[0], 1.5);
    EXPECT_EQ(x[1], -2.5);
    for (double e : w) EXPECT_EQ(e, 42);
  }
}

TEST(Lbfgs, AStartWithZeroGradientIsNotADescentDirection) {
  const lbfgs_run run = run_lbfgs({3.0, 1.0}, 5, quadratic({1.0, 1.0}, {3.0, 1.0}));
  EXPECT_EQ(run.iflag, -1);
  EXPECT_EQ(run.trials.size(), 1u);
  EXPECT_EQ(run.x, (std::vector<double>{3.0, 1.0}));
}

// On f = -x the sufficient decrease always holds and the curvature condition
// never does: the steps grow as (4^k - 1)/3, the 20th trial repeats the best
// step (the 19th) and the search then ends with status 3.
TEST(Lbfgs, TwentiethTrialOfALineSearchIsTheBestStepAndEndsTheSearch) {
  const objective descending = [](const std::vector<double>& x, std::vector<double>& g) {
    g[0] = -1.0;
    return -x[0];
  };
  const lbfgs_run run = run_lbfgs({0.0}, 3, descending);
  ASSERT_EQ(run.trials.size(), 21u);  // the start and 20 trials
  for (int k = 1; k <= 19; ++k) {
    EXPECT_EQ(run.trials[k][0], (std::pow(4.0, k) - 1) / 3) << k;
  }
  EXPECT_EQ(run.trials[20][0], run.trials[19][0]);
  EXPECT_EQ(run.iflag, -1);
}

TEST(Lbfgs, DiagonalHoldsTheLineSearchStartAfterAReturn) {
  const int n = 2, m = 3, diagco = 0, iprint[2] = {1, 0};
  double x[2] = {0.5, -1.0}, g[2], diag[2] = {9, 9}, w[n * (2 * m + 1) + 2 * m];
  const double eps = 1e-5, xtol = 1e-16;
  int iflag = 0, iter = 0;
  std::vector<double> gv(2);
  double f = quadratic({1.0, 2.0}, {1.0, 1.0})({x[0], x[1]}, gv);
  g[0] = gv[0];
  g[1] = gv[1];
  lbfgs_(&n, &m, x, &f, g, &diagco, diag, iprint, &eps, &xtol, w, &iflag, &iter);
  EXPECT_EQ(iflag, 1);
  EXPECT_EQ(diag[0], 0.5);
  EXPECT_EQ(diag[1], -1.0);
}

TEST(Lbfgs, CurvatureToleranceAtOrBelowTheFloorIsRaisedAtAStart) {
  lb3_.gtol = 1e-4;
  run_lbfgs({0.0}, 2, quadratic({2.0}, {3.0}), 1);
  EXPECT_EQ(lb3_.gtol, 0.9);
  lb3_.gtol = 0.5;
  run_lbfgs({0.0}, 2, quadratic({2.0}, {3.0}), 1);
  EXPECT_EQ(lb3_.gtol, 0.5);
  lb3_.gtol = 0.9;
}

// With diagco set the caller supplies the diagonal at each iteration (code 2);
// a non-positive element is refused with -2, at the start or later.
TEST(Lbfgs, CallerSuppliedDiagonalIsRequestedAndChecked) {
  const int n = 1, m = 2, diagco = 1, iprint[2] = {1, 0};
  const double eps = 1e-5, xtol = 1e-16;
  double w[n * (2 * m + 1) + 2 * m];
  const objective f = quadratic({2.0}, {3.0});
  std::vector<double> g(1);

  double x = 0, diag = -1, fx = f({x}, g);
  int iflag = 0, iter = 0;
  lbfgs_(&n, &m, &x, &fx, g.data(), &diagco, &diag, iprint, &eps, &xtol, w, &iflag, &iter);
  EXPECT_EQ(iflag, -2);

  // the exact inverse curvature as the diagonal at every iteration
  x = 0;
  diag = 0.5;
  iflag = 0;
  iter = 0;
  std::vector<int> codes;
  for (int k = 0; k < 20; ++k) {
    if (iflag != 2) fx = f({x}, g);
    if (iflag == 2) diag = 0.5;
    lbfgs_(&n, &m, &x, &fx, g.data(), &diagco, &diag, iprint, &eps, &xtol, w, &iflag, &iter);
    codes.push_back(iflag);
    if (iflag <= 0) break;
  }
  EXPECT_EQ(codes.back(), 0);
  EXPECT_NEAR(x, 3.0, 1e-5);

  // a diagonal refused after the first iteration
  x = 0;
  diag = 0.1;
  iflag = 0;
  iter = 0;
  for (int k = 0; k < 20 && iflag >= 0; ++k) {
    if (iflag == 2) {
      diag = 0.0;
    } else {
      fx = f({x}, g);
    }
    lbfgs_(&n, &m, &x, &fx, g.data(), &diagco, &diag, iprint, &eps, &xtol, w, &iflag, &iter);
    if (iflag == 0) break;
  }
  EXPECT_EQ(iflag, -2);
}

TEST(LbfgsLevelOne, DotProductAndUpdateFollowTheReferenceOrder) {
  const double a[7] = {1, 2, 3, 4, 5, 6, 7}, b[7] = {7, 6, 5, 4, 3, 2, 1};
  const int one = 1, two = 2, minus_one = -1, zero_n = 0, seven = 7, three = 3;
  EXPECT_EQ(ddot_(&seven, a, &one, b, &one), 84.0);
  EXPECT_EQ(ddot_(&zero_n, a, &one, b, &one), 0.0);
  // stride 2 over a: 1, 3, 5 against b reversed from its third element: 5, 6, 7
  EXPECT_EQ(ddot_(&three, a, &two, b, &minus_one), 1 * 5 + 3 * 6 + 5 * 7);

  double y[7] = {0, 0, 0, 0, 0, 0, 0};
  const double da = 2, dzero = 0;
  daxpy_(&seven, &da, a, &one, y, &one);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(y[i], 2 * a[i]);
  daxpy_(&seven, &dzero, b, &one, y, &one);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(y[i], 2 * a[i]);
  double z[3] = {0, 0, 0};
  daxpy_(&three, &da, a, &two, z, &minus_one);  // z(3), z(2), z(1) += 2 (1, 3, 5)
  EXPECT_EQ(z[2], 2.0);
  EXPECT_EQ(z[1], 6.0);
  EXPECT_EQ(z[0], 10.0);
}
