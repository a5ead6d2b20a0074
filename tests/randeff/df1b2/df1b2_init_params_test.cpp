// The random-effects parameter objects: the registry passes in registry
// order, the scale factors of the active objects, and the recorded bound
// transform, whose value, penalty and derivatives must be those of the
// first-order transform the ordinary evaluation uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <quillet.hpp>

#include "df1b2/df1b2_bound_transform.hpp"
#include "df1b2/df1b2_init_params.hpp"
#include "gradient_check.hpp"
#include "three_passes.hpp"

namespace {

dvector dvec(const std::vector<double>& v) {
  dvector d(1, static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) d(static_cast<int>(i) + 1) = v[i];
  return d;
}

TEST(RandomEffectsParameters, ResetAllTakesConsecutivePositionsWhateverThePhase) {
  df1b2_test_calculation calculation(1);
  const int before = initial_df1b2params::num_initial_df1b2params;
  {
    df1b2_init_number a;
    df1b2_init_vector b;
    a.allocate(-1);
    b.allocate(1, 3, 2);
    initial_df1b2params::reset_all(dvec({0.5, 1.0, 2.0, 3.0}));
    EXPECT_EQ(value(a), 0.5);
    EXPECT_EQ(value(b(1)), 1.0);
    EXPECT_EQ(value(b(3)), 3.0);
    EXPECT_EQ(initial_df1b2params::set_index(), 4);
    EXPECT_EQ(a.get_ind_index(), 1);
    EXPECT_EQ(b(2).get_ind_index(), 3);

    // Only the objects whose phase has started have scale factors.
    a.set_phase_start(1);
    b.set_phase_start(-1);
    a.scalefactor = 4.0;
    initial_df1b2params::current_phase = 1;
    dvector d(1, 4);
    d.initialize();
    EXPECT_EQ(initial_df1b2params::stddev_scale(d, dvec({0.5, 1.0, 2.0, 3.0})), 1);
    EXPECT_EQ(d(1), 0.25);
  }
  // Objects that are gone have left the registry.
  EXPECT_EQ(initial_df1b2params::num_initial_df1b2params, before);
}

// boundp(x) + pen on both kinds of variable, at x, for both bound maps.
TEST(RandomEffectsParameters, RecordedBoundTransformIsTheFirstOrderOne) {
  gradient_structure gs(100000);
  for (int hybrid : {0, 1}) {
    gradient_structure::Hybrid_bounded_flag = hybrid;
    for (double x0 : {-0.7, 0.1, 0.9}) {
      const three_pass_result r = run_three_passes({x0}, [](const init_df1b2vector& x) {
        df1b2variable pen = 0.0;
        df1b2variable v = boundp(x(1), -5.0, 3.0, pen);
        return v + 1000.0 * pen;
      });
      auto first_order = [](const dvar_vector& x) {
        dvariable pen = 0.0;
        dvariable v = boundp(x(1), -5.0, 3.0, pen);
        return dvariable(v + 1000.0 * pen);
      };
      const dvector x = dvec({x0});
      EXPECT_EQ(r.f.u, unrecorded_value(first_order, x)) << hybrid << " " << x0;
      EXPECT_DOUBLE_EQ(r.f.u_dot[0], recorded_gradient(first_order, x)(1));
      // The second derivative against differences of the first-order gradient.
      const double h = 1e-5;
      const double d2 = (recorded_gradient(first_order, dvec({x0 + h}))(1) -
                         recorded_gradient(first_order, dvec({x0 - h}))(1)) / (2 * h);
      EXPECT_NEAR(r.x[0].u_bar[0], d2, 1e-6 * std::fmax(1.0, std::fabs(d2)));
    }
  }
  gradient_structure::Hybrid_bounded_flag = 0;
}

TEST(RandomEffectsParameters, ResetFromIndependentsCarriesDerivatives) {
  df1b2_test_calculation calculation(2);
  df1b2_init_number a;
  df1b2_init_bounded_number b;
  b.allocate(0.0, 2.0, 1);
  init_df1b2vector y;
  y.allocate(1, 2);
  y(1) = 0.3;
  y(2) = 0.4;
  df1b2variable pen = 0.0;
  initial_df1b2params::reset(y, pen);
  EXPECT_EQ(value(a), 0.3);
  EXPECT_EQ(a.u_dot[0], 1.0);
  const double half_pi = 1.5707963267948966;
  const double z = 0.5 + 0.4999999999999999 * std::sin(0.4 * half_pi);
  EXPECT_DOUBLE_EQ(value(b), 2.0 * z);
  EXPECT_NEAR(b.u_dot[1], 0.4999999999999999 * 2.0 * half_pi * std::cos(0.4 * half_pi), 1e-14);
  EXPECT_NEAR(value(pen), -(1e-6 / 2.0) * std::log(4.0 * z * (1.0 - z)), 1e-20);
  clear_tape(*f1b2gradlist);
}

}  // namespace

// The scale factors of bounded elements are the derivatives of their bound
// maps, here against central differences of the maps: in the Monte Carlo
// phase the arctangent map, where a bounded vector ignores its scale factor
// and a bounded number divides by it; outside it the sine map, both scaled.
TEST(RandomEffectsParameters, BoundedScaleFactorsAreTheirMapsDerivativesInAndOutOfTheMonteCarloPhase) {
  df1b2_test_calculation calculation(1);
  df1b2_init_bounded_number a;
  df1b2_init_bounded_vector b;
  a.allocate(-1.0, 3.0, 1);
  b.allocate(1, 2, -1.0, 3.0, 1);
  a.scalefactor = 2.0;
  b.scalefactor = 2.0;
  initial_df1b2params::current_phase = 1;
  const dvector x = dvec({0.3, 0.4, -0.6});
  const double h = 1e-6;
  const double pen = 0.0;
  auto slope = [h](auto map, double at) { return (map(at + h) - map(at - h)) / (2 * h); };
  const auto mc = [](double y) { return set_value_mc(y, -1.0, 3.0); };
  const auto sine = [pen](double y) { return boundp(y, -1.0, 3.0, pen); };
  dvector d(1, 3);
  for (int monte_carlo : {1, 0}) {
    SCOPED_TRACE(monte_carlo);
    initial_params::mc_phase = monte_carlo;
    EXPECT_EQ(initial_df1b2params::stddev_scale(d, x), 3);
    initial_params::mc_phase = 0;
    if (monte_carlo) {
      EXPECT_NEAR(d(1), slope(mc, 0.15) / 2.0, 1e-6);
      EXPECT_NEAR(d(2), slope(mc, 0.4), 1e-6);
      EXPECT_NEAR(d(3), slope(mc, -0.6), 1e-6);
    } else {
      EXPECT_NEAR(d(1), slope(sine, 0.15) / 2.0, 1e-6);
      EXPECT_NEAR(d(2), slope(sine, 0.2) / 2.0, 1e-6);
      EXPECT_NEAR(d(3), slope(sine, -0.3) / 2.0, 1e-6);
    }
  }
}
