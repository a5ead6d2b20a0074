// The function minimizer in-process: its defaults and the engine-size options
// (-gbs counted in bytes, a count below one entry refused), the option-number
// reader, the evaluation wrapper with and without a separable calculator, the
// per-phase lists, the default random-effects hooks, and the evaluation of
// the objective for the Monte Carlo code, with its gradient.
#include <sstream>

#include "estimation_fixture.hpp"
#include "fatal_expect.hpp"

namespace {

using estimation_test::EstimationTest;
using estimation_test::two_phase_model;

class FunctionMinimizer : public EstimationTest {};

TEST_F(FunctionMinimizer, StartsWithTheDocumentedSettingsAndOneEngine) {
  two_phase_model m;
  EXPECT_EQ(m.maxfn, 1000);
  EXPECT_EQ(m.iprint, 1);
  EXPECT_DOUBLE_EQ(m.crit, 1e-4);
  EXPECT_EQ(m.imax, 30);
  EXPECT_DOUBLE_EQ(m.dfn, 0.01);
  EXPECT_EQ(m.scroll_flag, 1);
  EXPECT_DOUBLE_EQ(m.min_improve, 0.0);
  EXPECT_EQ(m.quit_flag, 0);
  EXPECT_EQ(m.ifn, 0);
  EXPECT_EQ(m.lapprox, nullptr);
  EXPECT_EQ(m.negdirections, nullptr);
  ASSERT_NE(m.pgs, nullptr);
  EXPECT_EQ(gradient_structure::instances, 1);
  // A size of 0 gives the engine its default array memory.
  EXPECT_EQ(gradient_structure::ARRAY_MEMBLOCK_SIZE, 100000u);
  EXPECT_TRUE(std::filesystem::exists("fmin.log"));
}

TEST_F(FunctionMinimizer, DestructionRemovesTheEngine) {
  { two_phase_model m; }
  EXPECT_EQ(gradient_structure::instances, 0);
  empty_registry();
  two_phase_model again;
  EXPECT_EQ(gradient_structure::instances, 1);
}

struct engine_case {
  std::vector<std::string> words;
  long array_memory;
  long gradstack_entries;
  long cmpdif_bytes;
  const char* message;  // on standard output, empty for none
};

class EngineOptions : public EstimationTest, public ::testing::WithParamInterface<engine_case> {};

TEST_P(EngineOptions, SizeTheEngineBeforeItIsBuilt) {
  const engine_case& c = GetParam();
  command_line(c.words);
  ::testing::internal::CaptureStdout();
  two_phase_model m(250000);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(gradient_structure::ARRAY_MEMBLOCK_SIZE, static_cast<unsigned long>(c.array_memory));
  EXPECT_EQ(gradient_structure::GRADSTACK_BUFFER_SIZE, c.gradstack_entries);
  EXPECT_EQ(gradient_structure::CMPDIF_BUFFER_SIZE, c.cmpdif_bytes);
  EXPECT_EQ(out, c.message);
}

const long entry = static_cast<long>(sizeof(grad_stack_entry));

INSTANTIATE_TEST_SUITE_P(
    Table, EngineOptions,
    ::testing::Values(
        engine_case{{}, 250000, 40000, 1400000, ""},
        engine_case{{"-ams", "400000"}, 400000, 40000, 1400000, ""},
        engine_case{{"-ams", "0"}, 250000, 40000, 1400000, ""},
        engine_case{{"-ams", "-5"}, 250000, 40000, 1400000,
                    "-ams option needs positive integer -- ignored\n"},
        engine_case{{"-cbs", "5000"}, 250000, 40000, 5000, ""},
        engine_case{{"-cbs"}, 250000, 40000, 1400000,
                    "-cbs option needs positive integer -- ignored\n"},
        engine_case{{"-gbs", std::to_string(100 * entry)}, 250000, 100, 1400000, ""},
        engine_case{{"-gbs", std::to_string(100 * entry + entry - 1)}, 250000, 100, 1400000, ""},
        engine_case{{"-gbs", std::to_string(entry - 1)}, 250000, 40000, 1400000,
                    "-gbs option needs positive integer -- ignored\n"},
        engine_case{{"-gbs"}, 250000, 40000, 1400000,
                    "-gbs option needs positive integer -- ignored\n"},
        // Byte counts beyond an int are refused, not wrapped into another size
        // (99999999999 would wrap to 1215752191, 4294967396 to 100).
        engine_case{{"-ams", "4294967396"}, 250000, 40000, 1400000,
                    "-ams option needs positive integer -- ignored\n"},
        engine_case{{"-cbs", "99999999999"}, 250000, 40000, 1400000,
                    "-cbs option needs positive integer -- ignored\n"},
        engine_case{{"-gbs", "99999999999999999999"}, 250000, 40000, 1400000,
                    "-gbs option needs positive integer -- ignored\n"}));

TEST_F(FunctionMinimizer, OptionNumberReaderReportsAMissingNumber) {
  command_line({"-a", "17", "-b", "-c", "x"});
  two_phase_model m;
  int value = -1;
  EXPECT_EQ(m.get_option_number("-z", "never", value), -1);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(m.get_option_number("-a", "never", value), 1);
  EXPECT_EQ(value, 17);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(m.get_option_number("-b", "-b needs a number", value), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "-b needs a number\n");
  EXPECT_EQ(value, 17);
  EXPECT_EQ(m.get_option_number("-c", "never", value), 4);
  EXPECT_EQ(value, 0);  // atoi of a word that is not a number
  // Without the print hook the message goes to standard error.
  ad_printf = nullptr;
  ::testing::internal::CaptureStderr();
  m.get_option_number("-b", "-b needs a number", value);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "-b needs a number\n");
}

TEST_F(FunctionMinimizer, PhaseListsComeFromTheOptionText) {
  two_phase_model m;
  m.set_runtime_crit("1e-3,1e-5");
  ASSERT_TRUE(function_minimizer::convergence_criteria.allocated());
  EXPECT_EQ(function_minimizer::convergence_criteria.indexmin(), 1);
  EXPECT_EQ(function_minimizer::convergence_criteria.indexmax(), 2);
  EXPECT_DOUBLE_EQ(function_minimizer::convergence_criteria(1), 1e-3);
  EXPECT_DOUBLE_EQ(function_minimizer::convergence_criteria(2), 1e-5);
  m.set_runtime_crit("0.5");
  EXPECT_EQ(function_minimizer::convergence_criteria.indexmax(), 1);
  EXPECT_DOUBLE_EQ(function_minimizer::convergence_criteria(1), 0.5);
  m.set_runtime_maxfn("100,0,7");
  EXPECT_EQ(function_minimizer::maximum_function_evaluations.indexmax(), 3);
  EXPECT_DOUBLE_EQ(function_minimizer::maximum_function_evaluations(3), 7.0);
}

// A model whose evaluation leaves a separable calculator's counters as the
// separable calls of a random-effects objective would.
class separable_model : public two_phase_model {
 public:
  void userfunction() override {
    two_phase_model::userfunction();
    if (lapprox != nullptr) lapprox->num_separable_calls = 2;
  }
};

TEST_F(FunctionMinimizer, EvaluationWrapperAddsTheSeparableValues) {
  separable_model m;
  m.x = 1.0;
  m.y = 0.5;
  m.pre_userfunction();
  EXPECT_DOUBLE_EQ(value(m.f), 0.25 + 0.5);  // no calculator: the model's objective

  m.lapprox = new laplace_approximation_calculator(2, 0, 1, 2, &m);
  dvector values(1, 3);
  values(1) = 2.0;
  values(2) = 5.0;
  values(3) = 100.0;  // beyond the count of this evaluation
  m.lapprox->separable_function_values = &values;
  m.lapprox->hesstype = 4;
  m.pre_userfunction();
  EXPECT_DOUBLE_EQ(value(m.f), 0.75);  // only the separable structure adds the values
  m.lapprox->hesstype = 2;
  m.pre_userfunction();
  EXPECT_EQ(m.lapprox->num_separable_values, 2);
  EXPECT_DOUBLE_EQ(value(m.f), 7.0);
  laplace_approximation_calculator::saddlepointflag = 2;
  m.pre_userfunction();
  EXPECT_DOUBLE_EQ(value(m.f), 0.75);  // outside the inner optimisation
  function_minimizer::inner_opt_flag = 1;
  m.pre_userfunction();
  EXPECT_DOUBLE_EQ(value(m.f), -7.0);
  m.lapprox->separable_function_values = nullptr;
}

TEST_F(FunctionMinimizer, RandomEffectsHooksStopAModelWithoutThem) {
  two_phase_model m;
  dvar_vector v(1, 2);
  EXPECT_FATAL_STDOUT(m.user_randeff(v), 1,
                      "You must define the function user_randeff in your TPL file to use the "
                      "random effects optimization\n");
  EXPECT_FATAL_STDOUT(m.user_dfrandeff(v), 1,
                      "You must define the function user_dfrandeff in your TPL file to use the "
                      "random effects optimization\n");
  EXPECT_FATAL_STDOUT(m.user_d2frandeff(v), 1,
                      "You must define the function user_d2frandeff in your TPL file to use the "
                      "random effects optimization\n");
}

// The objective the minimisers see at a point, with the penalty of y's
// bound transform, and its gradient against central differences.
TEST_F(FunctionMinimizer, MonteCarloValueIsPenaltyPlusObjectiveWithItsGradient) {
  two_phase_model m;
  initial_params::current_phase = 2;
  const double x0 = 0.8, u0 = 0.3;
  auto expected = [](double x, double u) {
    const double t = 0.4999999999999999 * std::sin(u * 1.5707963267948966) + 0.5;
    const double y = -1.0 + 4.0 * t;
    const double pen = -1e-6 / 4.0 * (std::log(1.0 - t + 1e-40) + std::log(t + 1e-40) + std::log(4.0));
    return (x - 1.5) * (x - 1.5) + 4.0 * (y - 0.5) * (y - 0.5) + x * y + pen;
  };
  dvector point(1, 2);
  point(1) = x0;
  point(2) = u0;
  gradient_structure::set_NO_DERIVATIVES();
  EXPECT_NEAR(m.get_monte_carlo_value(2, point), expected(x0, u0), 1e-12);

  gradient_structure::set_YES_DERIVATIVES();
  independent_variables ix(1, 2);
  ix(1) = x0;
  ix(2) = u0;
  dvector g(1, 2);
  EXPECT_NEAR(m.get_monte_carlo_value(2, ix, g), expected(x0, u0), 1e-12);
  const double h = 1e-6;
  EXPECT_NEAR(g(1), (expected(x0 + h, u0) - expected(x0 - h, u0)) / (2 * h), 1e-6);
  EXPECT_NEAR(g(2), (expected(x0, u0 + h) - expected(x0, u0 - h)) / (2 * h), 1e-6);
}

// Replaying saved draws evaluates the model once per complete record.
TEST_F(FunctionMinimizer, ReplaysEachCompleteSavedDraw) {
  two_phase_model m;
  initial_params::max_number_phases = 2;
  std::string bytes;
  const std::int32_t count = 2;
  bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
  const double records[] = {1.0, 0.5, 2.0, 0.25, 3.0, 0.0, 9.0};  // three and a half
  bytes.append(reinterpret_cast<const char*>(records), sizeof records);
  program_test::write_file("model.psv", bytes);
  m.mcmc_eval();
  EXPECT_EQ(m.evaluations, 3);
  EXPECT_EQ(initial_params::current_phase, 2);
  EXPECT_DOUBLE_EQ(value(m.x), 3.0);
  EXPECT_NEAR(value(m.y), 0.0, 1e-12);
}

TEST_F(FunctionMinimizer, ReplayReportsAMissingOrMismatchedFile) {
  two_phase_model m;
  ::testing::internal::CaptureStderr();
  m.mcmc_eval();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error opening file model.psv\n");

  const std::int32_t count = 3;
  program_test::write_file("model.psv", std::string(reinterpret_cast<const char*>(&count), 4));
  ::testing::internal::CaptureStdout();
  m.mcmc_eval();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Incorrect value for nvar in file should be 2 but read 3\n");

  // A header cut short is named as such, even where its bytes happen to
  // match the count.
  for (std::size_t length : {0, 2}) {
    program_test::write_file("model.psv", std::string("\x02\x00\x00\x00", length));
    ::testing::internal::CaptureStderr();
    m.mcmc_eval();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error reading file model.psv: the header, the count of parameters, needs 4 bytes and "
              "the file holds " + std::to_string(length) + "\n");
  }
  EXPECT_EQ(m.evaluations, 0);
}

}  // namespace
