// The estimation driver in-process on a small two-phase model with a known
// minimum: the quasi-Newton block and the priority of its settings, the
// phase loop (phases, files, hooks, no active parameter), the L-BFGS driver
// (its messages, the evaluation limit and the gradient kept at the best
// point) and the simplex start.
#include <climits>
#include <csignal>
#include <cmath>
#include <cstdio>

#include "estimation_fixture.hpp"
#include "fatal_expect.hpp"

namespace {

using estimation_test::EstimationTest;
using estimation_test::two_phase_model;
using estimation_test::x_optimum;
using estimation_test::y_optimum;

class PhaseLoop : public EstimationTest {};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The model with both numbers active, and x of the current values.
independent_variables start_point(int nvar) {
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  return x;
}

TEST_F(PhaseLoop, QuasiNewtonBlockFindsTheMinimumAndReportsIt) {
  two_phase_model m;
  m.iprint = 0;
  initial_params::current_phase = 2;
  independent_variables x = start_point(2);
  dvector g(1, 2);
  double f = 0.0;
  m.quasi_newton_block(2, 0, x, g, f);
  initial_params::reset(dvector(x));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-5);
  EXPECT_NEAR(value(m.y), y_optimum, 1e-5);
  EXPECT_DOUBLE_EQ(m.ffbest, f);
  EXPECT_GT(m.ifn, 2);
  EXPECT_EQ(m.maxfn_flag, 0);
  EXPECT_LE(objective_function_value::gmax, 1e-4);
  EXPECT_EQ(gradient_structure::no_derivatives, 1);  // recording is off again
}

// The per-phase lists win over the integer criterion argument, which wins
// over the model's own; the final report shows the criterion used.
TEST_F(PhaseLoop, PerPhaseListsWinOverTheOtherSettings) {
  two_phase_model m;
  m.iprint = 1000;  // the first and the final report
  initial_params::current_phase = 1;
  auto run = [&m](int crit_argument) {
    independent_variables x = start_point(1);
    dvector g(1, 1);
    double f = 0.0;
    ::testing::internal::CaptureStdout();
    m.quasi_newton_block(1, crit_argument, x, g, f);
    return ::testing::internal::GetCapturedStdout();
  };
  EXPECT_TRUE(contains(run(0), "converg criter   1.0000e-04"));
  EXPECT_TRUE(contains(run(2), "converg criter   2.0000e+00"));
  m.set_runtime_crit("1e-3,1e-6");
  EXPECT_TRUE(contains(run(2), "converg criter   1.0000e-03"));
  initial_params::current_phase = 5;  // beyond the list: its last element
  m.y.set_phase_start(-1);
  EXPECT_TRUE(contains(run(0), "converg criter   1.0000e-06"));

  m.set_runtime_maxfn("0");
  m.x = 0.0;  // away from the minimum, where the block would stop anyway
  m.evaluations = 0;
  run(0);
  EXPECT_EQ(m.maxfn_flag, 1);
  EXPECT_EQ(m.evaluations, 1);
}

// A per-phase limit beyond the int range saturates instead of wrapping to a
// negative limit that would stop the block after its first evaluation; both
// minimisers read the list.
TEST_F(PhaseLoop, PerPhaseLimitBeyondTheIntRangeSaturates) {
  two_phase_model m;
  m.iprint = 0;
  initial_params::current_phase = 2;
  m.set_runtime_maxfn("1e20");
  independent_variables x = start_point(2);
  dvector g(1, 2);
  double f = 0.0;
  m.quasi_newton_block(2, 0, x, g, f);
  EXPECT_EQ(m.maxfn_flag, 0);
  initial_params::reset(dvector(x));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-5);

  m.x = 0.0;
  m.evaluations = 0;
  x = start_point(2);
  m.limited_memory_quasi_newton(x, 5);
  EXPECT_EQ(m.maxfn, INT_MAX);
  EXPECT_GT(m.evaluations, 1);
  initial_params::reset(dvector(x));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-4);
}

TEST_F(PhaseLoop, RunsEachPhaseWritesItsFilesAndCallsTheHooks) {
  two_phase_model m;
  m.iprint = 0;
  m.minimize();
  EXPECT_EQ(initial_params::current_phase, 2);
  EXPECT_EQ(m.reports, 2);
  EXPECT_EQ(m.between_phases, 2);
  EXPECT_TRUE(std::filesystem::exists("model.p01"));
  EXPECT_TRUE(std::filesystem::exists("model.b01"));
  EXPECT_TRUE(std::filesystem::exists("model.par"));
  EXPECT_TRUE(std::filesystem::exists("model.bar"));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-5);
  EXPECT_NEAR(value(m.y), y_optimum, 1e-5);
}

TEST_F(PhaseLoop, StartPhaseIsKeptWithinTheModelsPhases) {
  struct start_case {
    std::vector<std::string> words;
    int between_phases;
    const char* out;
    const char* err;
  };
  const start_case cases[] = {
      {{"-phase", "2"}, 1, "Set current phase to 2\n", ""},
      {{"-phase", "9"}, 1, "Set current phase to 2\n", ""},
      {{"-phase", "0"}, 2, "Set current phase to 1\n",
       " Invalid option following command line option -phase -- \n phase set equal to 1\n"},
      {{"-phase", "-3"}, 2, "Set current phase to 1\n",
       " Invalid option following command line option -phase -- \n phase set equal to 1\n"},
      {{"-phase"}, 2, "Set current phase to 1\n",
       " Invalid option following command line option -phase -- \n phase set equal to 1\n"},
      {{"-maxph", "3"}, 3, "", ""},
  };
  for (const start_case& c : cases) {
    empty_registry();
    command_line(c.words);
    two_phase_model m;
    m.iprint = 0;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    m.minimize();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.between_phases, c.between_phases) << c.words[0];
    EXPECT_EQ(out, c.out) << c.words[0];
    EXPECT_EQ(err, c.err) << c.words[0];
    EXPECT_EQ(initial_params::current_phase, 2) << c.words[0];
  }
}

// The -crit value reaches the block truncated to an integer; one beyond the
// int range saturates (its conversion would be undefined), so the block's
// criterion stays huge and positive rather than wrapping to a negative one.
TEST_F(PhaseLoop, CriterionBeyondTheIntRangeSaturates) {
  for (const char* value : {"1e300", "inf"}) {
    empty_registry();
    command_line({"-crit", value});
    two_phase_model m;
    m.iprint = 1000;  // the first and the final report
    ::testing::internal::CaptureStdout();
    m.minimize();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, "converg criter   2.1475e+09")) << value << "\n" << out;
    EXPECT_EQ(m.evaluations, 2 + 2) << value;  // one in each block, one after each phase
  }
}

TEST_F(PhaseLoop, EvaluationLimitOfZeroOnlyEvaluatesAndSaves) {
  command_line({"-maxfn", "0"});
  two_phase_model m;
  m.minimize();
  EXPECT_EQ(m.maxfn, 0);
  EXPECT_EQ(m.evaluations, 2);  // the evaluation after each phase
  EXPECT_EQ(m.reports, 2);
  EXPECT_TRUE(std::filesystem::exists("model.par"));
}

// A model interrupted during its third evaluation; the minimiser reads the
// answer to its prompt from standard input.
class interrupted_model : public two_phase_model {
 public:
  void userfunction() override {
    two_phase_model::userfunction();
    if (evaluations == 3) std::raise(SIGINT);
  }
};

TEST_F(PhaseLoop, InterruptAnswersEndTheLoopOrMoveToTheNextPhase) {
  struct answer_case {
    const char* answer;
    int reports;
    bool phase2_files;
  };
  for (const answer_case& c : {answer_case{"q\n", 1, false}, answer_case{"n\n", 2, true}}) {
    empty_registry();
    std::filesystem::remove("model.par");
    program_test::write_file("answers.txt", c.answer);
    ASSERT_NE(std::freopen("answers.txt", "r", stdin), nullptr);
    interrupted_model m;
    m.iprint = 0;
    ::testing::internal::CaptureStdout();
    m.minimize();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("press q to quit or c to invoke derivative checker: "), std::string::npos)
        << out;
    EXPECT_EQ(initial_params::current_phase, c.phase2_files ? 2 : 1) << c.answer;
    EXPECT_EQ(m.reports, c.reports) << c.answer;
    EXPECT_EQ(std::filesystem::exists("model.par"), c.phase2_files) << c.answer;
    EXPECT_TRUE(std::filesystem::exists("model.p01"));
  }
}

TEST_F(PhaseLoop, NoActiveParameterEndsTheRun) {
  two_phase_model m(0, 2);
  m.x.set_phase_start(-1);
  initial_params::current_phase = 1;
  EXPECT_EXIT(m.minimize(), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr("Error -- no active parameters. There must be at least 1\n"));
}

TEST_F(PhaseLoop, LbfgsReachesTheMinimumAndFixesItsTolerance) {
  command_line({"-crit", "0.001"});
  two_phase_model m;
  m.iprint = 0;
  initial_params::current_phase = 2;
  independent_variables x = start_point(2);
  ::testing::internal::CaptureStderr();
  m.limited_memory_quasi_newton(x, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "illegal value for number of steps in limited memory quasi-newton method -- set "
            "equal to 10\n");
  initial_params::reset(dvector(x));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-4);
  EXPECT_NEAR(value(m.y), y_optimum, 1e-4);
  EXPECT_DOUBLE_EQ(m.crit, 1e-5);
  EXPECT_EQ(gradient_structure::no_derivatives, 1);
}

// With no evaluation allowed after the first, x stays at the start and the
// reported gradient is the one at that point (not the zeros held before).
TEST_F(PhaseLoop, LbfgsEvaluationLimitKeepsTheStartAndItsGradient) {
  two_phase_model m;
  m.iprint = 0;
  m.maxfn = 0;
  m.x = 0.0;
  initial_params::current_phase = 1;
  independent_variables x = start_point(1);
  m.limited_memory_quasi_newton(x, 5);
  EXPECT_EQ(m.evaluations, 1);
  EXPECT_DOUBLE_EQ(x(1), 0.0);
  // d/dx at x = 0 with y at its start value 1 (the middle of its bounds).
  EXPECT_NEAR(objective_function_value::gmax, std::fabs(2.0 * (0.0 - 1.5) + 1.0), 1e-9);
}

TEST_F(PhaseLoop, LbfgsWithLimitsReturnsTheBestValue) {
  two_phase_model m;
  m.iprint = 0;
  initial_params::current_phase = 2;
  independent_variables x = start_point(2);
  double f = 0.0;
  m.limited_memory_quasi_newton(f, x, 5, 1, 200, 0.0);
  initial_params::reset(dvector(x));
  EXPECT_NEAR(value(m.x), x_optimum, 1e-4);
  const double fmin = (x_optimum - 1.5) * (x_optimum - 1.5) +
                      4.0 * (y_optimum - 0.5) * (y_optimum - 0.5) + x_optimum * y_optimum;
  EXPECT_NEAR(f, fmin, 1e-6);
  EXPECT_EQ(gradient_structure::no_derivatives, 0);  // this form leaves recording on
}

TEST_F(PhaseLoop, LbfgsPrintsItsStatisticsAndTables) {
  command_line({"-iprint", "1000"});
  two_phase_model m;
  initial_params::current_phase = 1;
  independent_variables x = start_point(1);
  ::testing::internal::CaptureStdout();
  m.limited_memory_quasi_newton(x, 5);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(contains(out, "\nInitial statistics: 1 variables; iteration 0; function evaluation 1\n"))
      << out;
  EXPECT_TRUE(contains(out, "\nfinal statistics: 1 variables; iteration ")) << out;
  EXPECT_TRUE(contains(out, "Var   Value    Gradient   ")) << out;

  command_line({"-iprint", "1000", "-nox"});
  x = start_point(1);
  ::testing::internal::CaptureStdout();
  m.limited_memory_quasi_newton(x, 5);
  const std::string quiet = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(contains(quiet, "Initial statistics")) << quiet;
  EXPECT_FALSE(contains(quiet, "Var   Value")) << quiet;
}

TEST_F(PhaseLoop, InitialSimplexEvaluatesEachVertex) {
  two_phase_model m;
  initial_params::current_phase = 2;
  gradient_structure::set_NO_DERIVATIVES();
  const independent_variables x = start_point(2);
  dmatrix p(1, 3, 1, 2);
  dvector y(1, 3);
  m.set_initial_simplex(p, y, 2, x, 1e-4);
  EXPECT_EQ(m.evaluations, 3);
  EXPECT_DOUBLE_EQ(p(1, 1), x(1));
  EXPECT_DOUBLE_EQ(p(2, 1), x(1) + 1e-4);
  EXPECT_DOUBLE_EQ(p(3, 2), x(2) + 1e-4);
  EXPECT_DOUBLE_EQ(p(3, 1), x(1));
  for (int k = 1; k <= 3; ++k) {
    dvector row(1, 2);
    row(1) = p(k, 1);
    row(2) = p(k, 2);
    EXPECT_DOUBLE_EQ(y(k), m.get_monte_carlo_value(2, row));
  }
  m.adamoeba(p, y, 2, 1e-12, 0);
  EXPECT_NEAR(p(1, 1), x_optimum, 1e-3);
}

}  // namespace
