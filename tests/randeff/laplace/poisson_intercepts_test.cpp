// The Laplace approximation of a Poisson model with log-normal random
// intercepts, against the same approximation computed group by group in
// doubles here (Newton's method for each group's mode, then the Laplace
// formula), its gradient against central differences of the calculator's
// own objective, and a whole fit of the model program with its reports.
#include "random_effects_fixture.hpp"
#include "poisson_data.hpp"
#include "three_by_three.hpp"

#include <quillet.hpp>

#include <functional>
#include <sstream>
#include <utility>

#include "laplace/mode_block_hessians.hpp"
#include "laplace/random_effects_values.hpp"
#include "poisson_intercepts_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

// One group's integral by the Laplace approximation, in doubles: the mode of
// g (poisson_data.hpp) by Newton's method, then g(uhat) + log g''(uhat) / 2 - log 2pi / 2.
struct group_laplace {
  double value;
  double uhat;
  double curvature;
};

group_laplace laplace_of_group(const std::vector<double>& x, const std::vector<double>& y, double b0,
                               double b1, double log_tau) {
  const group_mode m = mode_of_group(x, y, b0, b1, log_tau);
  const double g = group_nll(x, y, b0, b1, log_tau, m.uhat);
  return {g + 0.5 * std::log(m.curvature) - 0.5 * std::log(2.0 * M_PI), m.uhat, m.curvature};
}

double marginal_nll(const poisson_data& d, double b0, double b1, double log_tau) {
  double f = 0.0;
  for (int i = 0; i < groups; ++i) f += laplace_of_group(d.x[i], d.y[i], b0, b1, log_tau).value;
  return f;
}

class PoissonIntercepts : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    data = simulate();
    write_file("poisson_intercepts.dat", data_file(data));
  }
  poisson_data data;
};

TEST_F(PoissonIntercepts, ObjectiveIsThePerGroupLaplaceApproximation) {
  model_in_process<model_parameters> m("poisson_intercepts");
  ASSERT_EQ(m.nfixed, 3);
  for (const std::vector<double>& x : {std::vector<double>{0.4, 0.2, -0.3},
                                       std::vector<double>{-0.3, 0.5, 0.2}}) {
    const double f = m.objective(x);
    const double log_tau = value(m.model->log_tau);
    const double expected = marginal_nll(data, x[0], x[1], log_tau) + bound_penalty(log_tau);
    EXPECT_NEAR(f, expected, 1e-8 * std::fabs(expected));
    // The model holds the mode afterwards.
    for (int i = 1; i <= groups; i += 7) {
      const group_laplace g = laplace_of_group(data.x[i - 1], data.y[i - 1], x[0], x[1], log_tau);
      EXPECT_NEAR(m.model->u.elem_value(i), g.uhat, 1e-10) << "group " << i;
    }
  }
  EXPECT_EQ(m.model->lapprox->hesstype, 2);
  EXPECT_EQ(m.model->lapprox->num_separable_calls, groups);
}

TEST_F(PoissonIntercepts, GradientAgreesWithCentralDifferencesOfTheObjective) {
  model_in_process<model_parameters> m("poisson_intercepts");
  const std::vector<double> x = {0.4, 0.2, -0.3};
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// After the first mode, each evaluation a small step away starts from the
// last mode and its Hessian blocks: no quasi-Newton sweeps (which report
// their largest gradient component), and the estimate and gradient of the
// ordinary search from the same start, which the evaluation repeats with no
// blocks kept. One model a test: the registries hold one model's parameters.
void expect_nearby_evaluations_without_sweeps(const poisson_data& data, const std::vector<std::string>& options) {
  model_in_process<model_parameters> m("poisson_intercepts", options);
  std::vector<double> x = {0.4, 0.2, -0.3};
  m.objective(x);
  for (int step = 0; step < 6; ++step) {
    x[static_cast<std::size_t>(step % 3)] += step % 2 == 0 ? 2e-3 : -1e-3;
    const dvector start = current_random_effects(groups);
    std::vector<double> g;
    testing::internal::CaptureStdout();
    const double f = m.objective(x, &g);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("inner maxg"), std::string::npos) << "step " << step << ":\n" << out;
    const double log_tau = value(m.model->log_tau);
    for (int i = 1; i <= groups; i += 5) {
      const group_laplace gl = laplace_of_group(data.x[i - 1], data.y[i - 1], x[0], x[1], log_tau);
      EXPECT_NEAR(m.model->u.elem_value(i), gl.uhat, 1e-10) << "step " << step << ", group " << i;
    }

    m.model->lapprox->mode_hessians->clear();
    set_random_effects(start);
    std::vector<double> g_ordinary;
    const double f_ordinary = m.objective(x, &g_ordinary);
    EXPECT_NEAR(f, f_ordinary, 1e-10 * std::fabs(f_ordinary)) << "step " << step;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(g[k], g_ordinary[k], 1e-7 * (1 + std::fabs(g_ordinary[k]))) << "step " << step << ", " << k;
    }
  }
  // The Laplace approximation tries its pass at a step expected to reach
  // the mode (the estimates above checked what it gave); the quadrature
  // confirms every step by an evaluation.
  const laplace_approximation_calculator& calc = *m.model->lapprox;
  if (options.empty()) {
    EXPECT_GT(calc.trial_pass_hits, 0);
  } else {
    EXPECT_EQ(calc.trial_pass_hits, 0);
  }
  EXPECT_EQ(calc.trial_pass_misses, 0);
}

TEST_F(PoissonIntercepts, NearbyLaplaceEvaluationsFindTheModeFromTheLastOneWithoutSweeping) {
  expect_nearby_evaluations_without_sweeps(data, {});
}

// The Laplace pass tried at a step expected to reach the mode, in place of
// the evaluation that would confirm it: here one that says it found no mode
// (without running), which leaves the search to carry on to the mode by its
// own evaluations and to try no second pass.
TEST_F(PoissonIntercepts, ASecantSearchWhoseTrialPassMissesGoesOnToTheMode) {
  model_in_process<model_parameters> m("poisson_intercepts");
  const std::vector<double> x0 = {0.4, 0.2, -0.3};
  m.objective(x0);
  const dvector last_mode = current_random_effects(groups);
  const std::vector<double> x = {0.403, 0.2, -0.3};
  m.objective(x);
  EXPECT_EQ(m.model->lapprox->trial_pass_misses, 0);
  // From the last mode again, with the blocks of the new one.
  set_random_effects(last_mode);
  int trials = 0;
  const std::function<bool()> missing_pass = [&trials] {
    ++trials;
    return false;
  };
  laplace_approximation_calculator& calc = *m.model->lapprox;
  ASSERT_TRUE(calc.secant_search_from_last_mode(m.model.get(), missing_pass));
  EXPECT_EQ(trials, 1);
  EXPECT_EQ(calc.trial_pass_misses, 1);
  const double log_tau = value(m.model->log_tau);
  for (int i = 1; i <= groups; i += 5) {
    const group_laplace gl = laplace_of_group(data.x[i - 1], data.y[i - 1], x[0], x[1], log_tau);
    EXPECT_NEAR(m.model->u.elem_value(i), gl.uhat, 1e-10) << "group " << i;
  }
}

TEST_F(PoissonIntercepts, NearbyGaussHermiteEvaluationsFindTheModeFromTheLastOneWithoutSweeping) {
  expect_nearby_evaluations_without_sweeps(data, {"-gh", "20"});
}

std::vector<double> values_of(const dvector& v) {
  std::vector<double> r;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) r.push_back(v(i));
  return r;
}

// The end of a phase asks again for the point of the minimiser's last
// evaluation: from the mode that one found it gives the same value and
// gradient without a Laplace pass. Unasked, from other random effects or at
// another point, the calculator evaluates.
TEST_F(PoissonIntercepts, TheEndOfAPhaseAtTheLastPointRepeatsItsEstimate) {
  model_in_process<model_parameters> m("poisson_intercepts");
  // The second search, from the first mode, ends at the tolerance that a
  // repeat confirms.
  m.objective({0.4, 0.2, -0.3});
  const std::vector<double> x = {0.402, 0.2, -0.3};
  std::vector<double> g;
  const double f = m.objective(x, &g);
  laplace_approximation_calculator& calc = *m.model->lapprox;
  const std::vector<double> values = values_of(*calc.separable_function_values);
  // What an evaluation gave, and whether a pass ran (which sets the
  // gradient by the fixed effects' model values).
  const auto evaluate = [&](const std::vector<double>& at, bool asked, std::vector<double>& gradient) {
    calc.laplace_gradient(1) = -1.0;
    calc.may_repeat_last_evaluation = asked;
    const double value = m.objective(at, &gradient);
    EXPECT_FALSE(calc.may_repeat_last_evaluation);
    return std::make_pair(value, calc.laplace_gradient(1) != -1.0);
  };
  std::vector<double> g_again;
  const auto [f_again, passed] = evaluate(x, true, g_again);
  EXPECT_FALSE(passed);
  EXPECT_EQ(f_again, f);
  EXPECT_EQ(g_again, g);
  // The calls' values stay the pass's, not the confirming evaluation's.
  EXPECT_EQ(values_of(*calc.separable_function_values), values);

  std::vector<double> g_unasked;
  const auto [f_unasked, passed_unasked] = evaluate(x, false, g_unasked);
  EXPECT_TRUE(passed_unasked);
  EXPECT_EQ(f_unasked, f);

  dvector moved = current_random_effects(groups);
  moved(3) += 1e-3;
  set_random_effects(moved);
  std::vector<double> g_moved;
  EXPECT_TRUE(evaluate(x, true, g_moved).second);

  std::vector<double> g_elsewhere;
  EXPECT_TRUE(evaluate({0.404, 0.2, -0.3}, true, g_elsewhere).second);
}

// The value and standard deviation of a named row of a ".std" report.
std::vector<double> std_row(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int index = 0;
    std::string label;
    double v = 0.0;
    double sd = 0.0;
    if (words >> index >> label >> v >> sd && label == name) return {v, sd};
  }
  return {};
}

TEST_F(PoissonIntercepts, FitReportsFixedAndRandomEffectsWithTheirCovariance) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts",
      {"-crit", "1e-8"}, "", {{"poisson_intercepts.dat", data_file(data)}});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.has("poisson_intercepts.std"));
  ASSERT_TRUE(r.has("poisson_intercepts.cor"));
  const std::vector<double> par = r.par_values("poisson_intercepts.par");
  ASSERT_EQ(par.size(), 3u + groups);
  const std::vector<double> theta(par.begin(), par.begin() + 3);
  auto L = [&](std::vector<double> t) { return marginal_nll(data, t[0], t[1], t[2]); };

  // The estimate is where the Laplace objective computed here is stationary,
  // and the random effects are its modes there.
  const double h = 1e-4;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> up = theta, down = theta;
    up[k] += h;
    down[k] -= h;
    EXPECT_NEAR((L(up) - L(down)) / (2 * h), 0.0, 1e-5) << "component " << k + 1;
  }
  const matrix3 H = hessian3(L, theta, h);
  const group_laplace g1 = laplace_of_group(data.x[0], data.y[0], theta[0], theta[1], theta[2]);
  EXPECT_NEAR(par[3], g1.uhat, 1e-6);

  // Delta method: with S the fixed effects' covariance and D = d uhat_1 / d theta,
  // var(u_1) = D S D' + 1 / g''(uhat_1) and cov(b0, u_1) = (S D')_1.
  const matrix3 S = inverse3(H);
  std::vector<double> D(3);
  for (int k = 0; k < 3; ++k) {
    std::vector<double> up = theta, down = theta;
    up[k] += 1e-6;
    down[k] -= 1e-6;
    D[k] = (laplace_of_group(data.x[0], data.y[0], up[0], up[1], up[2]).uhat -
            laplace_of_group(data.x[0], data.y[0], down[0], down[1], down[2]).uhat) / 2e-6;
  }
  std::vector<double> SD(3, 0.0);
  double DSD = 0.0;
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l) SD[k] += S[k][l] * D[l];
    DSD += D[k] * SD[k];
  }
  const double var_u1 = DSD + 1.0 / g1.curvature;
  const double var_sum = S[0][0] + 2.0 * SD[0] + var_u1;

  const std::string report = r.text("poisson_intercepts.std");
  const std::vector<double> b0 = std_row(report, "b0");
  const std::vector<double> sum = std_row(report, "b0_plus_u1");
  ASSERT_EQ(b0.size(), 2u);
  ASSERT_EQ(sum.size(), 2u);
  EXPECT_NEAR(b0[1], std::sqrt(S[0][0]), 1e-3 * b0[1]);
  EXPECT_NEAR(sum[0], theta[0] + g1.uhat, 1e-4);
  EXPECT_NEAR(sum[1], std::sqrt(var_sum), 1e-3 * sum[1]);
  // The first random effect's own row.
  std::istringstream in(report);
  std::string line;
  double u1_sd = 0.0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int index = 0;
    std::string label;
    double v = 0.0, sd = 0.0;
    if (words >> index >> label >> v >> sd && index == 4) u1_sd = sd;
  }
  EXPECT_NEAR(u1_sd, std::sqrt(var_u1), 1e-3 * u1_sd);
}

}  // namespace
