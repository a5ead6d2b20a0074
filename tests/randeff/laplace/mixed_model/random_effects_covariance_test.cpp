// The covariance of fixed and random effects of the linear mixed model: the
// ".std" report against the joint covariance computed from the model's
// closed forms, and the ".luu" file, computed for this block-diagonal model
// too, against the calculator's own blocks.
#include <filesystem>
#include <quillet.hpp>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"
#include "laplace/luu_file.hpp"
#include "linear_mixed_closed_form.hpp"
#include "linear_mixed_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

class RandomEffectsCovariance : public linear_mixed_data {};

TEST_F(RandomEffectsCovariance, ReportHoldsTheStandardDeviationsOfTheJointCovariance) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", LINEAR_MIXED_PROGRAM, "linear_mixed",
      {"-crit", "1e-8"}, "", {{"linear_mixed.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("linear_mixed.par");
  const point xhat(par.begin(), par.begin() + 3);
  matrix c(groups, std::vector<double>(groups, 0.0));
  for (int k = 0; k < groups; ++k) c[k][k] = conditional_variance(xhat[1], xhat[2]);
  const std::vector<double> expected = joint_standard_deviations(
      [&](const point& x) { return marginal_nll(y, x[0], x[1], x[2]); },
      [&](const point& x) { return conditional_mode(y, x[0], x[1], x[2]); }, c, xhat);

  expect_report_holds(r.text("linear_mixed.std"), expected);
}

TEST_F(RandomEffectsCovariance, LuuFileGivesTheCovarianceOfTheBlocks) {
  model_in_process<model_parameters> m("linear_mixed");
  const std::vector<double> x = {1.3, -0.2, -0.5};
  m.objective(x);
  laplace_approximation_calculator& c = *m.model->lapprox;
  const int nvar = m.nfixed;
  const int nvar1 = nvar + c.num_random_effects;
  write_file("quillet.dep", std::to_string(nvar1) + "  0\n");
  dmatrix S(1, nvar, 1, nvar);
  for (int i = 1; i <= nvar; ++i)
    for (int j = 1; j <= nvar; ++j) S(i, j) = (i == j ? 0.04 : 0.01) * i * j;
  dvector xv(1, nvar);
  for (int i = 1; i <= nvar; ++i) xv(i) = x[static_cast<std::size_t>(i - 1)];

  dvector scale(1, nvar1);
  initial_params::stddev_scale(scale, xv);
  c.separable_pass(6, m.model.get());
  dmatrix from_blocks(1, nvar1, 1, nvar1);
  m.model->get_bigS(0, nvar1, nvar, S, from_blocks, scale);

  // The same random effects' Hessian summed call by call into one matrix.
  c.hesstype = 4;
  write_luu_file(*m.model, xv);
  dmatrix from_file(1, nvar1, 1, nvar1);
  m.model->get_bigS(0, nvar1, nvar, S, from_file, scale);
  c.hesstype = 2;

  for (int i = 1; i <= nvar1; ++i) {
    for (int j = 1; j <= nvar1; ++j) {
      EXPECT_NEAR(from_file(i, j), from_blocks(i, j), 1e-12) << i << "," << j;
    }
  }
  EXPECT_GT(from_file(nvar + 1, nvar + 1), 0.0);
}

}  // namespace
