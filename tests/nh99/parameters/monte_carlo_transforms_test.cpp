// The arctangent map of the sampling phases, its inverse and slope, the
// ratio of its slope to the sine map's, the registry's scale and unrecorded
// random-vector passes, and the random vectors of the Monte Carlo routine
// with their log densities.
#include <cmath>
#include <quillet.hpp>

#include "fresh_registry.hpp"
#include "gradient_check.hpp"

namespace {

// Since 3.1415927 is a little more than pi, this constant is a little less than 1/pi, so atan(y) k
// stays strictly within -1/2 and 1/2 even as atan(y) approaches pi/2.
const double k = 0.31830988148145367;  // the reciprocal of 3.1415927
const double half_pi = 1.5707963267948966;

// The slope of the arctangent map, r k / (1 + y^2).
double arctan_slope(double y, double fmin, double fmax) { return (fmax - fmin) * k / (1.0 + y * y); }

// The slope of the sine map at the model value v, from the inverse of the
// map written out.
double sine_slope_at_value(double v, double fmin, double fmax) {
  // Here u is the flat value at which the sine map gives v, so v must lie within the bounds or
  // asin has no result. For v = 2.6 on (1, 3) the argument is 2 * 1.6 / 2 - 1 = 0.6 and u is about
  // 0.41.
  const double u = std::asin(2.0 * (v - fmin) / (fmax - fmin) - 1.0) / half_pi;
  // The chain rule brings out the factor half_pi. In the same example the cosine is 0.8, which
  // gives a slope of about 2 * 0.5 * 1.5708 * 0.8 = 1.257.
  return (fmax - fmin) * 0.499999999999999 * half_pi * std::cos(u * half_pi);
}

using MonteCarloTransforms = program_test::fresh_registry;

TEST_F(MonteCarloTransforms, MapAndInverseMeetAtTheCentreAndNeverReachTheBounds) {
  EXPECT_EQ(set_value_mc(0.0, 2.0, 4.0), 3.0);
  EXPECT_EQ(set_value_inv_mc(3.0, 2.0, 4.0), 0.0);
  // With the truncated pi the map's range ends 1.5e-8 r inside the bounds.
  for (double y : {1e3, 1e10, 1e300}) {
    // These checks are strict, so an equal value fails. At y = 1e3 the arctangent is still 0.001
    // short of pi/2, which leaves the value about 0.00064 below 4 and above the 3.999 asked for.
    EXPECT_LT(set_value_mc(y, 2.0, 4.0), 4.0) << y;
    EXPECT_GT(set_value_mc(y, 2.0, 4.0), 3.999) << y;
    EXPECT_GT(set_value_mc(-y, 2.0, 4.0), 2.0) << y;
    EXPECT_LT(set_value_mc(-y, 2.0, 4.0), 2.001) << y;
  }
  EXPECT_NEAR(set_value_mc(1e300, 2.0, 4.0), 4.0 - 2.0 * (1.0 - M_PI * k) / 2.0, 1e-15);
  for (double y : {-7.5, -1.0, 0.25, 3.0}) {
    // The inverse has a slope proportional to 1 + y^2, so a rounding error in the mapped value
    // grows by that factor, 57.25 at y = -7.5, and the tolerance grows with it.
    EXPECT_NEAR(set_value_inv_mc(set_value_mc(y, -1.0, 5.0), -1.0, 5.0), y, 1e-12 * (1.0 + y * y)) << y;
  }
  dvariable v = 3.5;
  EXPECT_EQ(set_value_inv_mc(v, 2.0, 4.0), set_value_inv_mc(3.5, 2.0, 4.0));
}

TEST_F(MonteCarloTransforms, RecordedMapHasTheArctangentSlope) {
  for (double y : {-2.0, 0.0, 0.7}) {
    expect_gradient_agrees(
        "set_value_mc", [](const dvar_vector& x) { return set_value_mc(x(1), 2.0, 4.0); }, make_point(1, {y}),
        {arctan_slope(y, 2.0, 4.0)});
  }
  const dvector x = make_point(3, {0.5, -1.5});
  expect_gradient_agrees(
      "set_value_mc of a vector",
      [](const dvar_vector& xv) {
        dvar_vector t(1, 2);
        // The index starts at 3 because the point's own lower bound is 3. It is local to the
        // lambda, since the call advances it and each evaluation must start from the first entry
        // again.
        int ii = 3;
        set_value_mc(t, xv, ii, -1.0, 1.0);
        return t(1) * t(2);
      },
      x,
      {arctan_slope(0.5, -1.0, 1.0) * set_value_mc(-1.5, -1.0, 1.0),
       set_value_mc(0.5, -1.0, 1.0) * arctan_slope(-1.5, -1.0, 1.0)});
}

TEST_F(MonteCarloTransforms, VectorFormsRoundTripAndAdvanceTheIndex) {
  const dvector x = make_point(1, {0.0, -3.0, 12.0, 0.4});
  dvar_vector xv(x);
  // The bounds -1 to 2 differ from the flat vector's 1 to 4 on purpose: elements pair up by order,
  // not by subscript, and four of them take the index from 1 to 5.
  dvar_vector t(-1, 2);
  int ii = 1;
  set_value_mc(t, xv, ii, 10.0, 20.0);
  EXPECT_EQ(ii, 5);
  EXPECT_EQ(t.elem_value(-1), 15.0);
  dvector back(1, 5);
  // This fifth entry is a marker just past the four that the inverse may write, and it must still
  // be 9 at the end.
  back(5) = 9.0;
  ii = 1;
  set_value_inv_mc(t, back, ii, 10.0, 20.0);
  EXPECT_EQ(ii, 5);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(back(i), x(i), 1e-12 * (1.0 + x(i) * x(i))) << i;
  EXPECT_EQ(back(5), 9.0);
}

TEST_F(MonteCarloTransforms, SlopeByDifferencesIncludingTheOneSidedEnds) {
  double unused = 0.0;
  EXPECT_NEAR(ndfboundp_mc(0.0, 0.0, 1.0, unused), k, 1e-9);
  // At and beyond +-0.99999 the difference takes points on one side only.
  for (double y : {-3.0, -1.0, -0.99999, 0.5, 0.99999, 1.0, 4.0}) {
    EXPECT_NEAR(ndfboundp_mc(y, -2.0, 6.0, unused), arctan_slope(y, -2.0, 6.0), 1e-8) << y;
  }
  EXPECT_TRUE(std::isnan(ndfboundp_mc(std::nan(""), 0.0, 1.0, unused)));
}

TEST_F(MonteCarloTransforms, BoundedNumbersRatioDependsOnlyOnItsValue) {
  param_init_bounded_number b;
  b.allocate(1.0, 3.0, "b");
  value(b) = 2.6;
  dvector d(1, 1), w(1, 1);
  // On (1, 3) the value 2.6 has the arctangent flat value tan(0.3 pi), about 1.376, with slope
  // 0.220. Divided by the sine slope 1.257 that gives about 0.175, whatever is put in w.
  const double expected =
      arctan_slope(set_value_inv_mc(2.6, 1.0, 3.0), 1.0, 3.0) / sine_slope_at_value(2.6, 1.0, 3.0);
  for (double flat : {0.0, 5.0, -40.0}) {
    w(1) = flat;
    int ii = 1;
    b.mc_scale(d, w, ii);
    EXPECT_EQ(ii, 2);
    EXPECT_NEAR(d(1), expected, 1e-7 * expected) << flat;
  }
}

TEST_F(MonteCarloTransforms, RegistryScaleTakesEachActiveValue) {
  param_init_number a;
  param_init_bounded_vector w;
  param_init_number late;
  param_init_bounded_matrix m;
  a.allocate("a");
  w.allocate(1, 2, 0.0, 4.0, "w");
  // This number starts in phase 2 while the registry is in phase 1, so it takes no flat entry and
  // m follows w directly: 1 + 2 + 2 = 5.
  late.allocate(2, "late");
  m.allocate(1, 1, 1, 2, -1.0, 1.0, "m");
  const dvector flat = make_point(1, {9.0, 0.3, -2.0, 1.5, 0.0});
  dvector d(1, 5);
  EXPECT_EQ(initial_params::montecarlo_scale(d, flat), 5);
  EXPECT_EQ(d(1), 1.0);
  // The first entry of both arrays only fills the place of a, which has no bounds and is checked
  // above to have scale 1.
  const double lower[] = {0.0, 0.0, 0.0, -1.0, -1.0};
  const double upper[] = {0.0, 4.0, 4.0, 1.0, 1.0};
  for (int i = 2; i <= 5; ++i) {
    // The expected ratio is taken at the value mapped from the flat entry, not at the midpoint
    // where the bounded vector starts.
    const double v = set_value_mc(flat(i), lower[i - 1], upper[i - 1]);
    const double expected =
        arctan_slope(flat(i), lower[i - 1], upper[i - 1]) / sine_slope_at_value(v, lower[i - 1], upper[i - 1]);
    EXPECT_NEAR(d(i), expected, 1e-7 * expected) << i;
  }
}

TEST_F(MonteCarloTransforms, RandomVectorMovesTheValuesWithoutRecording) {
  param_init_number a;
  param_init_vector v;
  param_init_bounded_matrix m;
  a.allocate("a");
  v.allocate(1, 2, "v");
  m.allocate(1, 1, 0, 0, 0.0, 1.0, "m");
  value(a) = 1.0;
  v.elem_value(1) = 2.0, v.elem_value(2) = 3.0;
  const dvector d = make_point(1, {0.25, -0.5, 4.0, 2.0});
  // A recorded operation would move this pointer, so finding it unchanged after the step shows
  // that nothing was added to the gradient stack.
  grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
  initial_params::add_random_vector(d);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(value(a), 1.25);
  EXPECT_EQ(v.elem_value(1), 1.5);
  EXPECT_EQ(v.elem_value(2), 7.0);
  // Bounds are not enforced by this step.
  EXPECT_EQ(m(1).elem_value(0), 2.5);
}

TEST_F(MonteCarloTransforms, MixtureWithoutDrawsGivesTheCentreAndItsDensities) {
  // The constant uses twice the truncated pi, 6.2831854, because the sum lq is compared almost to
  // the last bit.
  const double c0 = 0.5 * std::log(6.2831854);
  const int n = 4;
  dvector y(1, n);
  y = 9.0;
  long seed = -3;
  double lq = 7.0, lc = 7.0, ln3 = 1.0;
  // Kind 5 is none of the drawing kinds 0, 1 and 2, so the seed stays put. The old contents of y,
  // lq and lc are overwritten, but ln3 is added to, which is why its expected value keeps the
  // starting 1.0.
  multivariate_mixture(y, n, seed, lq, lc, ln3, 5);
  EXPECT_EQ(seed, -3);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(y(i), 0.0) << i;
  EXPECT_DOUBLE_EQ(lq, -n * c0);
  EXPECT_NEAR(lc, n * std::log(density_cauchy(0.0)), 1e-12);
  EXPECT_NEAR(ln3, 1.0 + n * std::log(3.0 / std::sqrt(2.0 * M_PI)), 1e-7);
}

// The three sums are the log densities of the whole vector under the
// standard normal, the Cauchy of scale sqrt 2 and the normal of standard
// deviation 1/3.
TEST_F(MonteCarloTransforms, MixtureSumsAreLogDensitiesOfTheDraws) {
  const int n = 6;
  const double log_root_two_pi = 0.5 * std::log(2.0 * M_PI);
  for (int type : {0, 1, 2}) {
    dvector y(1, n);
    long seed = -11;
    double lq = 0.0, lc = 0.0, ln3 = 0.0;
    multivariate_mixture(y, n, seed, lq, lc, ln3, type);
    double normal = 0.0, cauchy = 0.0, narrow = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double z = y(i);
      normal += -0.5 * z * z - log_root_two_pi;
      cauchy += std::log(density_cauchy(z));
      // A normal of standard deviation 1/3 has the exponent -(3z)^2 / 2 = -4.5 z^2, and its height
      // brings in log 3.
      narrow += std::log(3.0) - 4.5 * z * z - log_root_two_pi;
    }
    EXPECT_NEAR(lq, normal, 1e-7) << type;
    EXPECT_NEAR(lc, cauchy, 1e-10) << type;
    EXPECT_NEAR(ln3, narrow, 1e-7) << type;
  }
}

TEST_F(MonteCarloTransforms, MixtureKindsShareOneStreamOfUniforms) {
  const int n = 5;
  dvector normal(1, n), narrow(1, n), cauchy(1, n);
  double lq = 0.0, lc = 0.0, ln3 = 0.0;
  long seed = -8;
  multivariate_mixture(normal, n, seed, lq, lc, ln3, 0);
  seed = -8;
  multivariate_mixture(narrow, n, seed, lq, lc, ln3, 2);
  seed = -8;
  multivariate_mixture(cauchy, n, seed, lq, lc, ln3, 1);
  seed = -8;
  for (int i = 1; i <= n; ++i) {
    // Uniforms in the outer tails are thrown away and drawn again. The replay has to do the same,
    // because each rejected draw also advances the seed, and skipping the test would shift all
    // later elements.
    double u = better_rand(seed);
    while (u < 1e-4 || u > 0.9999) u = better_rand(seed);
    EXPECT_EQ(normal(i), inv_cumd_norm(u)) << i;
    EXPECT_EQ(narrow(i), inv_cumd_norm(u) / 3.0) << i;
    EXPECT_EQ(cauchy(i), inv_cumd_cauchy(u)) << i;
  }
}

}  // namespace
