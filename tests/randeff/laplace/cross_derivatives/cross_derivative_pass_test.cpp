// The cross-derivative pass over the separable calls, driven directly (no
// option drives it): at the mode of poisson_slopes, whose calls have two
// random effects each and share the fixed effects (with one call, the prior
// on b1, that has no random effect), a vector uv given by random effect must
// come out at the fixed effects as the sum over groups of (H^-1 uv) D, with
// H = d2g/du2 and D = d2g/du dx. Here H and D are central differences of the
// gradient by (u, v) of each group's density, at a mode found in the test.
#include "../random_effects_fixture.hpp"
#include "../poisson_slopes_fixture.hpp"

#include <quillet.hpp>

#include <cmath>
#include <vector>

#include "laplace/estimate_choice.hpp"
#include "poisson_slopes_model.hpp"

namespace {

using namespace laplace_test;

constexpr int nfixed = 4;  // b0, b1, log_sd_u, log_sd_v

// The gradient by (u, v) of a group's density at p = (b0, b1, lsu, lsv, u, v).
void group_gradient(const std::vector<double>& x, const std::vector<double>& y, const double p[6],
                    double gr[2]) {
  double d[5];
  slopes_group{x, y, p[0], p[1], p[2], p[3]}.derivatives(p[4], p[5], d);
  gr[0] = d[0];
  gr[1] = d[1];
}

// Row a of J: d gr(a) / d p(k), k = 0..5, by central differences; columns
// 0..3 are D, columns 4 and 5 are H.
void gradient_jacobian(const std::vector<double>& x, const std::vector<double>& y,
                       const double p[6], double J[2][6]) {
  const double h = 1e-5;
  for (int k = 0; k < 6; ++k) {
    double up[6], down[6], gu[2], gd[2];
    for (int j = 0; j < 6; ++j) up[j] = down[j] = p[j];
    up[k] += h;
    down[k] -= h;
    group_gradient(x, y, up, gu);
    group_gradient(x, y, down, gd);
    for (int a = 0; a < 2; ++a) J[a][k] = (gu[a] - gd[a]) / (2.0 * h);
  }
}

// Sets saddlepointflag to 2 while it lives: the Laplace pass becomes the
// cross-derivative pass.
struct cross_derivative_form {
  cross_derivative_form() { laplace_approximation_calculator::saddlepointflag = 2; }
  ~cross_derivative_form() { laplace_approximation_calculator::saddlepointflag = 0; }
};

class CrossDerivativePass : public poisson_slopes_test {};

TEST_F(CrossDerivativePass, CarriesTheInputByRandomEffectToTheFixedEffectsThroughEachCallsBlocks) {
  model_in_process<model_parameters> m("poisson_slopes");
  ASSERT_EQ(m.nfixed, nfixed);
  m.objective(x);  // leaves the model at the mode
  laplace_approximation_calculator& calc = *m.model->lapprox;
  const int groups = static_cast<int>(data.x.size());
  const int total = nfixed + 2 * groups;
  ASSERT_EQ(calc.num_random_effects, 2 * groups);

  // Entries at the fixed effects too, which the pass must not read.
  calc.xu_input = new dvector(1, total);
  calc.xu_output = new dvector(1, total);
  for (int k = 1; k <= total; ++k) (*calc.xu_input)(k) = 0.5 + std::sin(1.7 * k);
  calc.xu_output->initialize();
  {
    cross_derivative_form cross;
    calc.separable_pass(separable_pass_code::laplace_terms, m.model.get());
  }

  // The random effects are numbered u(1..n), then v(1..n).
  double expected[nfixed] = {};
  for (int i = 1; i <= groups; ++i) {
    const std::vector<double>& xi = data.x[static_cast<std::size_t>(i - 1)];
    const std::vector<double>& yi = data.y[static_cast<std::size_t>(i - 1)];
    double p[6] = {x[0], x[1], x[2], x[3], 0.0, 0.0};
    const slopes_group::mode_point mp = slopes_group{xi, yi, x[0], x[1], x[2], x[3]}.mode();
    p[4] = mp.u;
    p[5] = mp.v;
    ASSERT_NEAR(calc.uhat(i), p[4], 1e-9) << "group " << i;
    ASSERT_NEAR(calc.uhat(groups + i), p[5], 1e-9) << "group " << i;
    double J[2][6];
    gradient_jacobian(xi, yi, p, J);
    const double uv[2] = {(*calc.xu_input)(nfixed + i), (*calc.xu_input)(nfixed + groups + i)};
    // w = H^-1 uv for the 2 x 2 block.
    const double det = J[0][4] * J[1][5] - J[0][5] * J[1][4];
    const double w[2] = {(J[1][5] * uv[0] - J[0][5] * uv[1]) / det,
                         (J[0][4] * uv[1] - J[1][4] * uv[0]) / det};
    for (int c = 0; c < nfixed; ++c) expected[c] += w[0] * J[0][c] + w[1] * J[1][c];
  }
  const dvector& out = *calc.xu_output;
  for (int c = 1; c <= nfixed; ++c) {
    const double e = expected[c - 1];
    EXPECT_NEAR(out(c), e, 1e-7 * std::fmax(1.0, std::fabs(e))) << "fixed effect " << c;
  }
  for (int k = nfixed + 1; k <= total; ++k) EXPECT_EQ(out(k), 0.0) << "parameter " << k;
}

}  // namespace
