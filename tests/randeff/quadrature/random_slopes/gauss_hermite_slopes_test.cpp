// Gauss-Hermite quadrature over node tuples, for calls with two random
// effects: a Poisson model with a random intercept and a random slope per
// group (and a prior call that uses no random effect), whose objective is
// compared with each group's two-dimensional integral computed here by a
// tensor trapezoid rule around its mode, and whose gradient is compared with
// central differences of the calculator's own objective.
#include "../../laplace/random_effects_fixture.hpp"
#include "../../laplace/poisson_slopes_fixture.hpp"

#include <quillet.hpp>

#include <vector>

#include "fatal_expect.hpp"
#include "poisson_slopes_model.hpp"

namespace {

using namespace laplace_test;

double marginal_nll(const poisson_data& data, const std::vector<double>& t) {
  double f = 0.005 * t[1] * t[1];
  for (std::size_t i = 0; i < data.x.size(); ++i) {
    f += slopes_group{data.x[i], data.y[i], t[0], t[1], t[2], t[3]}.integral().nll;
  }
  return f;
}

class GaussHermiteSlopes : public poisson_slopes_test {};

TEST_F(GaussHermiteSlopes, ObjectiveIsEachGroupsTwoDimensionalIntegralAndItsGradientAgrees) {
  model_in_process<model_parameters> m("poisson_slopes");
  ASSERT_EQ(m.nfixed, 4);
  m.model->lapprox->gauss_hermite_points = 20;
  std::vector<double> g;
  const double f = m.objective(x, &g);
  EXPECT_EQ(m.model->lapprox->gh_dimension, 2);
  EXPECT_NEAR(f, marginal_nll(data, x), 1e-6);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// With three nodes a side the estimate depends on where the tuples sit, so
// its gradient has sizeable terms through the mode and the Hessian blocks.
TEST_F(GaussHermiteSlopes, GradientOfAFewNodeEstimateAgreesWithDifferences) {
  model_in_process<model_parameters> m("poisson_slopes");
  m.model->lapprox->gauss_hermite_points = 3;
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The driver for calls of one random effect stops on a call with two.
TEST_F(GaussHermiteSlopes, SingleEffectDriverRefusesACallWithTwoRandomEffects) {
  model_in_process<model_parameters> m("poisson_slopes");
  m.model->lapprox->gauss_hermite_points = 3;
  m.objective(x);
  laplace_approximation_calculator& c = *m.model->lapprox;
  dvector xv(1, 4), xadjoint(1, 4), uadjoint(1, c.num_random_effects);
  for (int i = 1; i <= 4; ++i) xv(i) = x[static_cast<std::size_t>(i - 1)];
  EXPECT_FATAL(c.do_gauss_hermite_block_diagonal(xv, c.uhat, xadjoint, uadjoint, m.model.get()), 1,
               "error not implemented\n");
}

}  // namespace
