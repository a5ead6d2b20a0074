// The hooks around separable calls, on a Laplace calculator whose
// fields are set as the random-effects code would set them: the counters and
// nesting levels, the contributions moved out of the objective, the recorded
// Gauss-Hermite and importance-sampling differences (derivatives checked
// against their formulas), and the importance-sampling diagnostics file.
#include "../estimation/estimation_fixture.hpp"
#include "fatal_expect.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

using estimation_test::EstimationTest;
using estimation_test::two_phase_model;

class RandomEffectsHooks : public EstimationTest {
 protected:
  std::unique_ptr<two_phase_model> model;
  laplace_approximation_calculator* calc = nullptr;

  void SetUp() override {
    EstimationTest::SetUp();
    model = std::make_unique<two_phase_model>();
    calc = new laplace_approximation_calculator(2, 3, 1, 5, model.get());
    model->lapprox = calc;
  }
  void TearDown() override {
    model.reset();
    EstimationTest::TearDown();
  }
};

TEST_F(RandomEffectsHooks, DoNothingWithoutACalculator) {
  model->lapprox = nullptr;
  model->other_separable_stuff_begin();
  model->other_separable_stuff_end();
  model->lapprox = calc;
  EXPECT_EQ(calc->num_separable_calls, 0);
  EXPECT_EQ(calc->separable_call_level, 0);
}

TEST_F(RandomEffectsHooks, CountCallsAndTheirNesting) {
  calc->level_call_counts.allocate(1, 3);
  calc->level_call_counts.initialize();
  calc->level_call_totals.allocate(1, 3);
  calc->level_call_totals.initialize();
  model->other_separable_stuff_begin();  // call 1, level 1
  model->other_separable_stuff_begin();  // call 2, level 2
  model->other_separable_stuff_end();
  model->other_separable_stuff_begin();  // call 3, level 2
  EXPECT_EQ(calc->num_separable_calls, 3);
  EXPECT_EQ(calc->separable_call_level, 2);
  EXPECT_EQ(calc->level_call_counts(2), 2);
  model->other_separable_stuff_end();
  model->other_separable_stuff_end();
  EXPECT_EQ(calc->separable_call_level, 0);
  // Leaving level 1 clears the counts below it; the totals stay.
  EXPECT_EQ(calc->level_call_counts(1), 1);
  EXPECT_EQ(calc->level_call_counts(2), 0);
  EXPECT_EQ(calc->level_call_totals(2), 2);
}

TEST_F(RandomEffectsHooks, MoveAContributionOutOfTheObjective) {
  dvector values(1, 2);
  values.initialize();
  calc->separable_function_values = &values;
  calc->num_separable_calls = 2;
  model->f = 5.5;
  model->get_function_difference();
  EXPECT_DOUBLE_EQ(values(2), 5.5);
  EXPECT_DOUBLE_EQ(value(model->f), 0.0);

  // At the end of a funnel the same happens, unless the dependent pass or
  // the minimax outer pass is running.
  calc->hesstype = 2;
  model->f = 3.0;
  calc->dependent_pass_flag = 1;
  model->end_df1b2_funnel_stuff();
  EXPECT_DOUBLE_EQ(value(model->f), 3.0);
  calc->dependent_pass_flag = 0;
  laplace_approximation_calculator::saddlepointflag = 2;
  model->end_df1b2_funnel_stuff();
  EXPECT_DOUBLE_EQ(value(model->f), 3.0);
  laplace_approximation_calculator::saddlepointflag = 0;
  model->end_df1b2_funnel_stuff();
  EXPECT_DOUBLE_EQ(values(2), 3.0);
  EXPECT_DOUBLE_EQ(value(model->f), 0.0);
  calc->separable_function_values = nullptr;
}

// With F = x^2 at the start of a call and x^2 + 3 x y at its end, the cell
// holds 3 x y, recorded: its gradient is (3 y, 3 x).
TEST_F(RandomEffectsHooks, RecordTheGaussHermiteDifference) {
  gradient_structure::set_YES_DERIVATIVES();
  auto gh = std::make_unique<gauss_hermite_stuff>();
  gh->values.allocate(1, 2, 1, 4);
  gh->node_index = 3;
  calc->gh = gh.get();
  calc->num_separable_calls = 2;

  independent_variables x(1, 2);
  x(1) = 1.5;
  x(2) = -2.0;
  dvar_vector vx(x);
  model->f = vx(1) * vx(1);
  model->begin_gauss_hermite_stuff();
  model->f = model->f + 3.0 * vx(1) * vx(2);
  model->end_gauss_hermite_stuff();
  const prevariable cell = gh->values(2, 3);
  EXPECT_DOUBLE_EQ(value(cell), 3.0 * 1.5 * -2.0);
  dvariable result = cell;
  dvector g(1, 2);
  gradcalc(2, g);
  EXPECT_NEAR(g(1), 3.0 * -2.0, 1e-12);
  EXPECT_NEAR(g(2), 3.0 * 1.5, 1e-12);
  calc->gh = nullptr;
}

TEST_F(RandomEffectsHooks, RecordTheImportanceSamplingDifferenceOfTheNegatedObjective) {
  gradient_structure::set_YES_DERIVATIVES();
  dvar_matrix components(1, 1, 1, 2);
  calc->separable_is_values = &components;
  calc->num_separable_calls = 1;
  calc->is_sample_number = 2;
  laplace_approximation_calculator::saddlepointflag = 2;

  independent_variables x(1, 1);
  x(1) = 0.5;
  dvar_vector vx(x);
  model->f = 4.0 * vx(1);
  model->start_get_importance_sampling_comnponent();
  model->f = model->f + vx(1) * vx(1);
  model->end_get_importance_sampling_comnponent();
  // -(4x + x^2) - 4x
  EXPECT_DOUBLE_EQ(value(components(1, 2)), -(2.0 + 0.25) - 2.0);
  dvariable result = components(1, 2);
  dvector g(1, 1);
  gradcalc(1, g);
  EXPECT_NEAR(g(1), -8.0 - 2.0 * 0.5, 1e-12);
  calc->separable_is_values = nullptr;
}

TEST_F(RandomEffectsHooks, WriteNoDiagnosticsUnlessAsked) {
  dvector v(1, 3);
  v(1) = 3.0;
  v(2) = 1.0;
  v(3) = 2.0;
  calc->importance_sampling_values = &v;
  calc->is_diagnostics_flag = 0;
  print_is_diagnostics(calc);
  EXPECT_FALSE(std::filesystem::exists("is_diagnostics"));
  calc->is_diagnostics_flag = 1;
  calc->importance_sampling_values = nullptr;
  print_is_diagnostics(calc);
  EXPECT_FALSE(std::filesystem::exists("is_diagnostics"));
}

TEST_F(RandomEffectsHooks, DiagnosticsSortTheSamplesByTheirCentredValues) {
  dvector v(1, 3);
  v(1) = 3.0;
  v(2) = 1.0;
  v(3) = 2.0;
  dvector w(1, 3);
  w(1) = 0.5;
  w(2) = 0.2;
  w(3) = 0.3;
  calc->importance_sampling_values = &v;
  calc->importance_sampling_weights = &w;
  calc->num_importance_samples = 3;
  calc->is_diagnostics_flag = 1;
  calc->epsilon.allocate(1, 3, 1, 2);
  calc->epsilon = 0.25;
  print_is_diagnostics(calc);
  const std::string text = program_test::read_file("is_diagnostics");
  const std::string expected =
      "number of importance samples 3\n"
      "importance_sampling_values\n 3 1 2\n\n"
      "normalized importance_sampling_values\n 1 -1 0\n\n"
      "sorted normalized importance_sampling_values\n"
      "         2         3         1\n"
      "        -1         0         1\n\n"
      "epsilon(1).indexmax()  2\n"
      " 0.25 0.25\n 0.25 0.25\n 0.25 0.25\n"
      " weight   value \n"
      "       0.2        -1\n"
      "       0.3         0\n"
      "       0.5         1\n";
  EXPECT_EQ(text, expected);
  calc->importance_sampling_values = nullptr;
  calc->importance_sampling_weights = nullptr;
}

TEST_F(RandomEffectsHooks, MultinomialWeightsShareTheCallersStorage) {
  dvector w(1, 2);
  w = 1.0;
  model->set_multinomial_weights(w);
  ASSERT_NE(model->multinomial_weights, nullptr);
  w(2) = 7.0;
  EXPECT_DOUBLE_EQ((*model->multinomial_weights)(2), 7.0);
}

// A calculator as the framework declares it, and what the framework's own
// entry points do with it in a program without random effects: no
// approximation (f untouched, a one-element gradient), no shifted step, and
// no calculator for a phase.
TEST_F(RandomEffectsHooks, EntriesWithoutRandomEffectsComputeNothing) {
  EXPECT_EQ(calc->num_fixed_effects, 2);
  EXPECT_EQ(calc->num_random_effects, 3);
  EXPECT_EQ(calc->pmin, model.get());
  EXPECT_EQ(calc->uhat.indexmax(), 3);
  EXPECT_EQ(calc->laplace_gradient.indexmax(), 2);
  EXPECT_EQ(calc->inner_fmm.n, 3);
  EXPECT_EQ(calc->outer_fmm.n, 2);
  const random_effects_entry_points& entries = entries_without_random_effects();
  independent_variables x(1, 2);
  x(1) = 0.5;
  x(2) = 0.5;
  double f = 12.0;
  const dvector g = entries.laplace_approximation(*calc, x, f, *model);
  EXPECT_EQ(g.indexmin(), 1);
  EXPECT_EQ(g.indexmax(), 1);
  EXPECT_DOUBLE_EQ(f, 12.0);
  dvector gradient(1, 2);
  gradient = 1.0;
  entries.shifted_hessian_step(*model, 2, 0, x, gradient, f);
  EXPECT_DOUBLE_EQ(x(1), 0.5);
  EXPECT_DOUBLE_EQ(x(2), 0.5);
  EXPECT_DOUBLE_EQ(f, 12.0);
  EXPECT_FATAL(entries.build_laplace_calculator(*model, 2), 1,
               "This program was built without random effects\n");
}

}  // namespace
