// Gauss-Hermite quadrature over node tuples, for calls with two random
// effects: a Poisson model with a random intercept and a random slope per
// group (and a prior call that uses no random effect), whose objective is
// compared with each group's two-dimensional integral computed here by a
// tensor trapezoid rule around its mode, and whose gradient is compared with
// central differences of the calculator's own objective.
#include "../../laplace/random_effects_fixture.hpp"
#include "../../laplace/poisson_data.hpp"

#include <quillet.hpp>

#include <cmath>
#include <vector>

#include "fatal_expect.hpp"
#include "poisson_slopes_model.hpp"

namespace {

using namespace laplace_test;

// Group i's negative log joint density g(u, v), its gradient and Hessian.
struct group_density {
  const std::vector<double>& x;
  const std::vector<double>& y;
  double b0, b1, lsu, lsv;

  double g(double u, double v) const {
    double s = 0.5 * u * u * std::exp(-2.0 * lsu) + lsu + 0.5 * v * v * std::exp(-2.0 * lsv) + lsv +
               std::log(2.0 * M_PI);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double eta = b0 + b1 * x[j] + u + v * x[j];
      s += std::exp(eta) - y[j] * eta + std::lgamma(y[j] + 1.0);
    }
    return s;
  }
  // Gradient (gu, gv) and Hessian (huu, huv, hvv) at (u, v).
  void derivatives(double u, double v, double d[5]) const {
    d[0] = u * std::exp(-2.0 * lsu);
    d[1] = v * std::exp(-2.0 * lsv);
    d[2] = std::exp(-2.0 * lsu);
    d[3] = 0.0;
    d[4] = std::exp(-2.0 * lsv);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double mu = std::exp(b0 + b1 * x[j] + u + v * x[j]);
      d[0] += mu - y[j];
      d[1] += (mu - y[j]) * x[j];
      d[2] += mu;
      d[3] += mu * x[j];
      d[4] += mu * x[j] * x[j];
    }
  }
};

// -log of the group's integral of exp(-g): exp(-(g - g at the mode)) summed
// by the trapezoid rule on a grid of steps of a tenth of each marginal scale
// out to 12 scales from the mode (the rule converges geometrically for such
// smooth, quickly decaying integrands).
double group_integral(const group_density& d) {
  double u = 0.0, v = 0.0, D[5];
  for (int it = 0; it < 100; ++it) {
    d.derivatives(u, v, D);
    const double det = D[2] * D[4] - D[3] * D[3];
    u -= (D[4] * D[0] - D[3] * D[1]) / det;
    v -= (D[2] * D[1] - D[3] * D[0]) / det;
  }
  d.derivatives(u, v, D);
  const double det = D[2] * D[4] - D[3] * D[3];
  const double su = std::sqrt(D[4] / det), sv = std::sqrt(D[2] / det);
  const double hu = 0.1 * su, hv = 0.1 * sv;
  const double ghat = d.g(u, v);
  double I = 0.0;
  for (int a = -120; a <= 120; ++a) {
    for (int b = -120; b <= 120; ++b) I += std::exp(ghat - d.g(u + a * hu, v + b * hv));
  }
  return ghat - std::log(I * hu * hv);
}

double marginal_nll(const poisson_data& data, const std::vector<double>& t) {
  double f = 0.005 * t[1] * t[1];
  for (std::size_t i = 0; i < data.x.size(); ++i) {
    f += group_integral({data.x[i], data.y[i], t[0], t[1], t[2], t[3]});
  }
  return f;
}

class GaussHermiteSlopes : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("poisson_slopes.dat", data_file(data));
  }
  const poisson_data data = simulate({12, 4, 0.5, 0.3, 0.6, 0.4, 13});
  const std::vector<double> x = {0.4, 0.2, -0.4, -0.8};
};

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
