// The Metropolis proposals: their draws keep every coordinate of y = ch w
// inside its bounds, their log densities are those of the truncated draws
// (the evaluators giving the same value for the drawn w), a slice of too
// little normal mass is drawn from the Cauchy distribution, and only the
// probing evaluator takes random numbers.
#include <cmath>
#include <functional>
#include <quillet.hpp>

#include "gradient_check.hpp"
#include "../../parameters/fresh_registry.hpp"

namespace {

using BoundedSamplers = program_test::fresh_registry;

// This enters the expected log density once per coordinate under a tolerance of 1e-12, so a value
// rounded or recomputed to other digits would fail the comparison.
const double log_normal_constant = std::log(0.3989424488876037);

// A lower triangular factor with a nonzero diagonal, which standardized() divides by. The product
// ch ch' has the diagonal 0.64, 0.61, 0.5, so the coordinates differ in spread and are correlated.
dmatrix correlated_factor() {
  dmatrix ch(1, 3, 1, 3);
  // Only the lower triangle is assigned below; the rest has to be zero.
  ch.initialize();
  ch(1, 1) = 0.8;
  ch(2, 1) = 0.5, ch(2, 2) = 0.6;
  ch(3, 1) = -0.4, ch(3, 2) = 0.3, ch(3, 3) = 0.5;
  return ch;
}

// w with ch w = y, by forward substitution.
dvector standardized(const dmatrix& ch, const dvector& y) {
  dvector w(1, y.indexmax());
  for (int i = 1; i <= y.indexmax(); ++i) {
    double s = y(i);
    // Row i needs only the w(j) already solved. With correlated_factor() and y = (0.8, 1.1, 0.4):
    // w(1) = 0.8 / 0.8 = 1, w(2) = (1.1 - 0.5) / 0.6 = 1, w(3) = (0.4 + 0.4 - 0.3) / 0.5 = 1.
    for (int j = 1; j < i; ++j) s -= ch(i, j) * w(j);
    w(i) = s / ch(i, i);
  }
  return w;
}

TEST_F(BoundedSamplers, UnboundedNormalStepIsAStandardNormalVectorWithItsLogDensity) {
  // With the identity as factor w equals y, so y can be handed to the evaluator as it is and
  // norm2(y) is the sum of squares in the density.
  dmatrix ch = identity_matrix(1, 3);
  // Bounds this wide cut off no mass, so no truncation term appears in the expected value.
  const dvector a = make_point(1, {-1e90, -1e90, -1e90});
  const dvector b = make_point(1, {1e90, 1e90, 1e90});
  long seed = -11;
  for (int k = 0; k < 20; ++k) {
    double lp = 0.0;
    const dvector y = bounded_multivariate_normal(3, a, b, ch, seed, lp);
    EXPECT_NEAR(lp, -0.5 * norm2(y) + 3 * log_normal_constant, 1e-12);
    double lp_given = 0.0;
    bounded_multivariate_normal_mcmc(3, a, b, ch, seed, lp_given, y);
    EXPECT_EQ(lp_given, lp);
  }
}

// One case per proposal: the draw, and the evaluator of its log density
// (none for the robust one, whose result is a mass).
struct proposal {
  const char* name;
  // The last argument receives the log density, or the mass for the robust proposal.
  std::function<dvector(const dvector&, const dvector&, dmatrix&, long&, double&)> draw;
  // The last argument is the standardized w, not the step y.
  std::function<void(const dvector&, const dvector&, dmatrix&, long&, double&, const dvector&)> density;
};

TEST_F(BoundedSamplers, EveryProposalKeepsTheStepInsideItsBounds) {
  const dvector a = make_point(1, {-0.3, -1.0, -0.05});
  const dvector b = make_point(1, {0.2, 0.1, 2.0});
  dmatrix ch = correlated_factor();
  const dmatrix ch2 = 2.0 * correlated_factor();
  const proposal proposals[] = {
      {"normal", [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp) {
         return bounded_multivariate_normal(3, lo, hi, c, s, lp);
       },
       [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp, auto& w) {
         bounded_multivariate_normal_mcmc(3, lo, hi, c, s, lp, w);
       }},
      {"uniform", [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp) {
         return bounded_multivariate_uniform(3, lo, hi, c, s, lp);
       },
       [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp, auto& w) {
         bounded_multivariate_uniform_mcmc(3, lo, hi, c, s, lp, w);
       }},
      {"probing", [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp) {
         return probing_bounded_multivariate_normal(3, lo, hi, c, s, lp, 0.3);
       },
       [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp, auto& w) {
         // The 0.3 has to match the one given to the draw, or the two densities would belong to
         // different proposals.
         probing_bounded_multivariate_normal_mcmc(3, lo, hi, c, s, lp, w, 0.3);
       }},
      {"new probing", [](auto& lo, auto& hi, dmatrix& c, long& s, double& lp) {
         return new_probing_bounded_multivariate_normal(3, lo, hi, c, s, lp, 0.3);
       },
       nullptr},
      {"robust", [&ch2](auto& lo, auto& hi, dmatrix& c, long& s, double& mass) {
         return bounded_robust_multivariate_normal(3, lo, hi, c, ch2, 0.4, s, mass);
       },
       nullptr},
  };
  for (const proposal& p : proposals) {
    // Each proposal restarts from the same seed, so its draws don't depend on its place in the
    // list.
    long seed = -19;
    for (int k = 0; k < 300; ++k) {
      double lp = 0.0;
      const dvector y = p.draw(a, b, ch, seed, lp);
      for (int j = 1; j <= 3; ++j) {
        ASSERT_GT(y(j), a(j)) << p.name << " draw " << k << " coordinate " << j;
        ASSERT_LT(y(j), b(j)) << p.name << " draw " << k << " coordinate " << j;
      }
      EXPECT_EQ(a(1), -0.3) << p.name << ": the caller's bounds are kept";
      // Without an evaluator only the bounds are checked.
      if (!p.density) continue;
      double lp_given = 0.0;
      // Recovering w from y brings in rounding, hence a tolerance here where the identity case can
      // ask for equality.
      p.density(a, b, ch, seed, lp_given, standardized(ch, y));
      EXPECT_NEAR(lp_given, lp, 1e-9) << p.name << " draw " << k;
    }
  }
}

TEST_F(BoundedSamplers, SliceOfTooLittleNormalMassIsDrawnFromTheCauchy) {
  dmatrix ch = identity_matrix(1, 1);
  const dvector a = make_point(1, {10.0});
  const dvector b = make_point(1, {11.0});
  long seed = -5;
  double lp = 0.0;
  const dvector y = bounded_multivariate_normal(1, a, b, ch, seed, lp);
  ASSERT_GT(y(1), 10.0);
  ASSERT_LT(y(1), 11.0);
  // No normal constant: the coordinate is not counted as a normal one.
  EXPECT_NEAR(lp, log_density_cauchy(y(1)) - std::log(cumd_cauchy(11.0) - cumd_cauchy(10.0)), 1e-12);
}

TEST_F(BoundedSamplers, UniformStepOverWideBoundsHasDensityOneHalfPerCoordinate) {
  dmatrix ch = identity_matrix(1, 4);
  const dvector a = make_point(1, {-5, -5, -5, -5});
  const dvector b = make_point(1, {5, 5, 5, 5});
  long seed = -8;
  double lp = 0.0;
  const dvector y = bounded_multivariate_uniform(4, a, b, ch, seed, lp);
  // Each coordinate is uniform on [-1, 1], which bounds of -5 and 5 don't cut: density 1/2, and
  // four of them give -4 log 2.
  EXPECT_DOUBLE_EQ(lp, -4 * std::log(2.0));
  for (int j = 1; j <= 4; ++j) EXPECT_TRUE(y(j) >= -1.0 && y(j) <= 1.0);
}

// The evaluators leave the generator alone, except the probing one's first
// pass, which takes one number per coordinate.
TEST_F(BoundedSamplers, OnlyTheProbingEvaluatorTakesRandomNumbers) {
  dmatrix ch = correlated_factor();
  const dvector a = make_point(1, {-1, -1, -1});
  const dvector b = make_point(1, {1, 1, 1});
  const dvector w = make_point(1, {0.1, -0.2, 0.3});
  std::vector<double> sequence;
  long seed = -31;
  for (int k = 0; k < 6; ++k) sequence.push_back(better_rand(seed));
  // Takes one number, runs the evaluator on the same seed and returns the number that follows. An
  // evaluator that takes none leaves sequence[1] next; one that takes n leaves sequence[1 + n].
  auto next_after = [&](const std::function<void(long&)>& evaluate) {
    long s = -31;
    better_rand(s);
    evaluate(s);
    return better_rand(s);
  };
  double lp = 0.0;
  EXPECT_EQ(next_after([&](long& s) { bounded_multivariate_normal_mcmc(3, a, b, ch, s, lp, w); }), sequence[1]);
  EXPECT_EQ(next_after([&](long& s) { bounded_multivariate_uniform_mcmc(3, a, b, ch, s, lp, w); }), sequence[1]);
  EXPECT_EQ(next_after([&](long& s) { probing_bounded_multivariate_normal_mcmc(3, a, b, ch, s, lp, w, 0.2); }),
            sequence[1]);
  // Three coordinates take sequence[1] to sequence[3], so sequence[4] comes next.
  EXPECT_EQ(next_after([&](long& s) { new_probing_bounded_multivariate_normal_mcmc(3, a, b, ch, s, lp, w, 0.2); }),
            sequence[4]);
}

TEST_F(BoundedSamplers, LargerAndSmallerOfTwo) {
  EXPECT_EQ(ffmax(1.0, 2.0), 2.0);
  EXPECT_EQ(ffmax(3.0, 2.0), 3.0);
  EXPECT_EQ(ffmin(1.0, 2.0), 1.0);
  EXPECT_EQ(ffmin(3.0, 2.0), 2.0);
  // The round trip is tried on both sides of zero.
  EXPECT_NEAR(inv_cumd_exp(cumd_exp(0.7)), 0.7, 1e-15);
  EXPECT_NEAR(inv_cumd_exp(cumd_exp(-0.7)), -0.7, 1e-15);
}

}  // namespace
