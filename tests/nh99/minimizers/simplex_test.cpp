// The downhill simplex: the optimum of a quadratic and of Rosenbrock's
// function, the branches of one pass (reflection, expansion, contraction,
// shrink), the end at equal values, and the stop after 5000 evaluations with
// the best vertex in row 1 when the tolerance cannot be met.
#include "minimizers/simplex.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

namespace {

// The estimation driver's start: row 1 is x, row k is x with delta added to
// element k - 1; y holds the values.
void initial_simplex(dmatrix& p, dvector& y, const std::vector<double>& x, double delta,
                     const simplex_objective& f) {
  const int n = static_cast<int>(x.size());
  for (int k = 1; k <= n + 1; ++k) {
    dvector row(1, n);
    for (int j = 1; j <= n; ++j) row(j) = x[j - 1] + (k == j + 1 ? delta : 0.0);
    for (int j = 1; j <= n; ++j) p(k, j) = row(j);
    y(k) = f(row);
  }
}

// 1 + sum_i d_i (x_i - c_i)^2 / 2: minimum value 1, so the relative spread
// of the values measures the distance to the optimum.
simplex_objective quadratic(std::vector<double> d, std::vector<double> c) {
  return [d, c](const dvector& x) {
    double f = 1.0;
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
      const double e = x(i) - c[i - 1];
      f += 0.5 * d[i - 1] * e * e;
    }
    return f;
  };
}

// 1 + (1 - x)^2 + 100 (y - x^2)^2, minimum 1 at (1, 1).
double rosenbrock(const dvector& x) {
  const double a = 1 - x(1), b = x(2) - x(1) * x(1);
  return 1 + a * a + 100 * b * b;
}

double distance_to(const dmatrix& p, int row, const std::vector<double>& c) {
  double s = 0;
  for (size_t j = 0; j < c.size(); ++j) {
    const double e = p(row, static_cast<int>(j) + 1) - c[j];
    s += e * e;
  }
  return std::sqrt(s);
}

// A function that gives the listed values in turn, then `rest`, and keeps
// the points it was asked about.
struct scripted {
  std::vector<double> values;
  double rest;
  std::vector<std::vector<double>> points;
  simplex_objective function() {
    return [this](const dvector& x) {
      std::vector<double> point;
      for (int i = x.indexmin(); i <= x.indexmax(); ++i) point.push_back(x(i));
      points.push_back(point);
      return points.size() <= values.size() ? values[points.size() - 1] : rest;
    };
  }
};

// The triangle (0,0), (1,0), (0,1) with values 1, 2, 3.
void unit_triangle(dmatrix& p, dvector& y) {
  p(1, 1) = 0, p(1, 2) = 0, p(2, 1) = 1, p(2, 2) = 0, p(3, 1) = 0, p(3, 2) = 1;
  y(1) = 1, y(2) = 2, y(3) = 3;
}

}  // namespace

// Once the vertex values agree to ftol relative to the minimum value 1 and
// the simplex has closed round the optimum, a vertex lies within
// sqrt(2 ftol / d_min) of it: 2e-6 for the quadratic (d_min 0.5), 2.3e-6 for
// Rosenbrock (smallest Hessian eigenvalue 0.3994 at (1, 1)); 1e-5 leaves
// room for a simplex not centred on the optimum.
TEST(Simplex, ReachesTheOptimumOfAQuadratic) {
  const std::vector<double> d = {1.0, 4.0, 0.5}, c = {1.0, -2.0, 3.0};
  const simplex_objective f = quadratic(d, c);
  dmatrix p(1, 4, 1, 3);
  dvector y(1, 4);
  initial_simplex(p, y, {0, 0, 0}, 0.5, f);
  const int evaluations = simplex_minimize(p, y, 3, 1e-12, f);
  EXPECT_LT(evaluations, simplex_max_evaluations);
  EXPECT_LE(distance_to(p, 1, c), 1e-5);
  for (int k = 1; k <= 4; ++k) EXPECT_LE(y(1), y(k));
}

TEST(Simplex, ReachesTheOptimumOfRosenbrock) {
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  initial_simplex(p, y, {-1.2, 1.0}, 0.1, rosenbrock);
  const int evaluations = simplex_minimize(p, y, 2, 1e-12, rosenbrock);
  EXPECT_LT(evaluations, simplex_max_evaluations);
  EXPECT_LE(distance_to(p, 1, {1.0, 1.0}), 1e-5);
  EXPECT_EQ(y(1), rosenbrock(p(1)));
}

// The stopping rule looks at values only: in one dimension two vertices
// that straddle the minimum of a symmetric function at equal values end the
// search at their distance from it. exp(x) - 2x (minimum at log 2, curvature
// 2, value 0.614) has no such pairs near its minimum, so the bound above
// applies: sqrt(2 * 1e-12 * 0.614 / 2) = 8e-7 for a vertex.
TEST(Simplex, OneParameterRunsOnTwoVertices) {
  const simplex_objective f = [](const dvector& x) { return std::exp(x(1)) - 2 * x(1); };
  for (double x0 : {3.0, -10.0}) {
    dmatrix p(1, 2, 1, 1);
    dvector y(1, 2);
    initial_simplex(p, y, {x0}, 1e-4, f);
    simplex_minimize(p, y, 1, 1e-12, f);
    EXPECT_NEAR(p(1, 1), std::log(2.0), 1e-5) << x0;
    EXPECT_LE(y(1), y(2));
  }
}

// The driver's own settings (start offsets 1e-4, tolerance 1e-16, which the
// values may never meet): the search still ends, near the optimum.
TEST(Simplex, DriverSettingsEndNearTheOptimum) {
  const std::vector<double> c = {0.5, 2.0};
  const simplex_objective f = quadratic({1.0, 3.0}, c);
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  initial_simplex(p, y, {0.0, 0.0}, 1e-4, f);
  testing::internal::CaptureStderr();
  const int evaluations = simplex_minimize(p, y, 2, 1e-16, f);
  testing::internal::GetCapturedStderr();
  EXPECT_LE(evaluations, simplex_max_evaluations + 3);
  EXPECT_LE(distance_to(p, 1, c), 1e-5);
}

TEST(Simplex, StopsAfterTheEvaluationLimitWithTheBestVertexFirst) {
  int calls = 0;
  const simplex_objective counted = [&calls](const dvector& x) {
    ++calls;
    return rosenbrock(x);
  };
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  initial_simplex(p, y, {-1.2, 1.0}, 0.1, rosenbrock);
  testing::internal::CaptureStderr();
  // a tolerance of 0 is never met, not even by equal values
  const int evaluations = simplex_minimize(p, y, 2, 0.0, counted);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "NMAX exceeded\n");
  EXPECT_EQ(evaluations, calls);
  EXPECT_GE(calls, simplex_max_evaluations);
  EXPECT_LE(calls, simplex_max_evaluations + 3);  // the last pass may shrink
  for (int k = 1; k <= 3; ++k) {
    EXPECT_LE(y(1), y(k));
    EXPECT_EQ(y(k), rosenbrock(p(k))) << k;
  }
  EXPECT_LE(distance_to(p, 1, {1.0, 1.0}), 1e-5);
}

// Ties go to the later vertex, so the last vertex moves to row 1; the rows
// are exchanged in place, so a shallow copy of the caller's matrix sees it.
TEST(Simplex, EqualValuesEndAtOnceWithTheLastLowestVertexFirst) {
  for (double value : {5.0, 0.0}) {
    scripted f{{}, 0.0, {}};
    dmatrix p(1, 3, 1, 2);
    dvector y(1, 3);
    unit_triangle(p, y);
    y = value;
    dmatrix shared(p);
    dvector shared_y(y);
    EXPECT_EQ(simplex_minimize(shared, shared_y, 2, 1e-16, f.function()), 0);
    EXPECT_TRUE(f.points.empty());
    EXPECT_EQ(p(1, 1), 0.0);
    EXPECT_EQ(p(1, 2), 1.0);
    EXPECT_EQ(p(3, 1), 0.0);
    EXPECT_EQ(p(3, 2), 0.0);
    EXPECT_EQ(y(1), value);
  }
}

// Reflection no better than the second worst, contraction no better than
// the worst: every vertex but the best moves halfway towards it.
TEST(Simplex, FailedContractionShrinksTowardsTheBestVertex) {
  scripted f{{100.0, 100.0}, 1.0, {}};
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  unit_triangle(p, y);
  EXPECT_EQ(simplex_minimize(p, y, 2, 1e-12, f.function()), 4);
  using P = std::vector<double>;
  EXPECT_THAT(f.points, testing::ElementsAre(P{1.0, -1.0}, P{0.25, 0.5}, P{0.5, 0.0}, P{0.0, 0.5}));
  // all values now 1: the last vertex is moved to row 1
  EXPECT_EQ(p(1, 1), 0.0);
  EXPECT_EQ(p(1, 2), 0.5);
  EXPECT_EQ(p(2, 1), 0.5);
  EXPECT_EQ(p(3, 1), 0.0);
  EXPECT_EQ(p(3, 2), 0.0);
}

// A reflection better than the best vertex is stretched to 3c - 2w (c the
// centre of the other vertices, w the worst one).
TEST(Simplex, ReflectionBeatingTheBestIsExpanded) {
  scripted f{{0.5, 0.1}, 0.1, {}};
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  unit_triangle(p, y);
  simplex_minimize(p, y, 2, 1e-12, f.function());
  ASSERT_GE(f.points.size(), 2u);
  EXPECT_EQ(f.points[0], (std::vector<double>{1.0, -1.0}));
  EXPECT_EQ(f.points[1], (std::vector<double>{1.5, -2.0}));
}

TEST(Simplex, TrialStepReplacesTheVertexOnlyWhenBetter) {
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3), psum(1, 2);
  unit_triangle(p, y);
  psum(1) = 1, psum(2) = 1;
  // a contraction halfway from the others' centre (0.5, 0) to the worst
  scripted worse{{7.0}, 0.0, {}};
  EXPECT_EQ(simplex_trial(p, y, psum, 2, 3, 0.5, worse.function()), 7.0);
  EXPECT_EQ(worse.points[0], (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(y(3), 3.0);
  EXPECT_EQ(p(3, 2), 1.0);
  EXPECT_EQ(psum(2), 1.0);
  scripted better{{2.5}, 0.0, {}};
  EXPECT_EQ(simplex_trial(p, y, psum, 2, 3, 0.5, better.function()), 2.5);
  EXPECT_EQ(y(3), 2.5);
  EXPECT_EQ(p(3, 1), 0.25);
  EXPECT_EQ(p(3, 2), 0.5);
  EXPECT_EQ(psum(1), 1.25);
  EXPECT_EQ(psum(2), 0.5);
}
