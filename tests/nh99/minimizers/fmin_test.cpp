// The full-memory quasi-Newton minimiser driven directly through its
// reverse-communication protocol: golden reports of whole minimisations, the
// line search's first steps, each way a minimisation ends, the size errors,
// the interrupt prompt and the Hessian store kept on disk.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "fatal_expect.hpp"
#include "fmin_driver.hpp"
#include "minimizers/fmm.hpp"
#include "program/ad_comm.hpp"
#include "program/minimizer_logs.hpp"
#include "temp_file_names.hpp"

using namespace fmin_test;

namespace {

double max_abs(const dvector& g) {
  double m = 0.0;
  for (int i = g.indexmin(); i <= g.indexmax(); ++i) m = std::max(m, std::fabs(g(i)));
  return m;
}

struct golden_case {
  const char* file;
  objective fg;
  std::vector<double> start;
  std::vector<double> minimum;
  int iprint;
  double x_tolerance;
};

class GoldenReports : public ::testing::TestWithParam<int> {};

const golden_case golden_cases[] = {
    {"fmin_coupled_quadratic.out", coupled_quadratic, {0.0, 0.0, 0.0}, {10.0 / 7.0, -6.0 / 7.0, 3.0}, 1,
     1e-4},
    {"fmin_rosenbrock.out", rosenbrock, {-1.2, 1.0}, {1.0, 1.0}, 10, 1e-3},
};

}  // namespace

// Every report line, the termination and the final statistics with the
// progress table, for two minimisations that converge to the known minimum.
// MORVIL_UPDATE_GOLDEN=1 rewrites the fixture files instead of comparing.
TEST_P(GoldenReports, MatchFixtureAndConverge) {
  const golden_case& c = golden_cases[GetParam()];
  const int n = static_cast<int>(c.start.size());
  independent_variables x(1, n);
  for (int i = 1; i <= n; ++i) x(i) = c.start[i - 1];
  dvector g(1, n);
  g.initialize();
  double f = 0.0;
  fmm m(n);
  m.iprint = c.iprint;
  run_against_golden(m, x, f, g, c.fg, c.file);

  EXPECT_EQ(m.ireturn, -1);
  EXPECT_EQ(m.maxfn_flag, 0);
  EXPECT_EQ(m.ihang, 0);
  EXPECT_LE(max_abs(g), m.crit);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), c.minimum[i - 1], c.x_tolerance) << i;
  // f and g are those of the final point: the objective agrees there.
  dvector check(1, n);
  EXPECT_DOUBLE_EQ(c.fg(x, check), f);
  EXPECT_LE(m.fbest, f);
}

INSTANTIATE_TEST_SUITE_P(Fmin, GoldenReports, ::testing::Values(0, 1));

TEST(Fmin, FirstTrialStepFollowsTheExpectedDecrease) {
  const int n = 4;
  fmm m(n);
  m.iprint = 0;
  m.dfn = 0.01;
  independent_variables x = point({0.0, 0.0, 0.0, 0.0});
  dvector g(1, n);
  double f = 0.0;
  std::vector<std::vector<double>> points;
  run(m, x, f, g, unit_quadratic, &points);
  ASSERT_GE(points.size(), 2u);
  // B = I, so the step is 0.02 / |g|^2 along -g with |g|^2 = n.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(points[0][i], 0.0);
    EXPECT_DOUBLE_EQ(points[1][i], 0.02 / n);
  }
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), 1.0, 1e-4);
}

TEST(Fmin, StartWithinCriterionEndsAfterOneEvaluationWithoutInitialReport) {
  fmm m(2);
  independent_variables x = point({1.0 + 1e-6, 1.0 - 2e-6});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  const int evaluations = run(m, x, f, g, unit_quadratic);
  const std::string text = out.finish();
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(text.find("Initial statistics"), std::string::npos);
  EXPECT_EQ(text.rfind("\n - final statistics:\n2 variables; iteration 0; function evaluation 0\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("Exit code = 0;  converg criter   1.0000e-04\n"), std::string::npos) << text;
  EXPECT_EQ(x(1), 1.0 + 1e-6);
}

// What each print interval shows of the same minimisation.
TEST(Fmin, PrintIntervalSelectsTheReports) {
  struct row {
    int iprint;
    int initial;
    int intermediate;
    int final_statistics;
  };
  for (const row r : {row{0, 0, 0, 0}, row{-1, 0, 0, 1}, row{1, 1, 1, 1}, row{10, 1, 1, 1}}) {
    fmm m(2);
    m.iprint = r.iprint;
    independent_variables x = point({-1.2, 1.0});
    dvector g(1, 2);
    double f = 0.0;
    stdout_capture out;
    out.start();
    run(m, x, f, g, rosenbrock);
    const std::string text = out.finish();
    EXPECT_EQ(count_of(text, "\nInitial statistics: "), r.initial) << r.iprint;
    EXPECT_EQ(count_of(text, "\nIntermediate statistics: "), r.intermediate) << r.iprint;
    EXPECT_EQ(count_of(text, "\n - final statistics:\n"), r.final_statistics) << r.iprint;
    if (r.iprint == 0) {
      EXPECT_EQ(text, "");
    }
    if (r.iprint == -1) {
      EXPECT_EQ(text.rfind("\n - final statistics:\n", 0), 0u) << text;
    }
    if (r.iprint > 0) {
      // The count lines: iteration 0, then every iprint-th iteration.
      const int lines = count_of(text, " variables; iteration ") - 1;
      const int reports = m.iter > 0 ? (m.iter - 1) / r.iprint + 1 : 1;
      EXPECT_EQ(lines, reports) << r.iprint << " after " << m.iter << " iterations";
    }
  }
}

TEST(Fmin, QuietFlagDropsOnlyTheTable) {
  fmm m(2);
  m.quiet_flag = 1;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  run(m, x, f, g, rosenbrock);
  const std::string text = out.finish();
  EXPECT_EQ(text.find("Var   Value"), std::string::npos);
  EXPECT_NE(text.find("Initial statistics"), std::string::npos);
  EXPECT_NE(text.find(" - final statistics:"), std::string::npos);
}

TEST(Fmin, EvaluationLimitOfZeroStopsAfterTheFirstEvaluation) {
  fmm m(2);
  m.maxfn = 0;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  const int evaluations = run(m, x, f, g, rosenbrock);
  const std::string text = out.finish();
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(m.maxfn_flag, 1);
  EXPECT_EQ(m.iexit, 3);
  EXPECT_EQ(x(1), -1.2);
  EXPECT_EQ(x(2), 1.0);
  EXPECT_NE(text.find("Maximum number of function evaluations exceeded\n - final statistics:\n"
                      "2 variables; iteration 1; function evaluation 0\n"),
            std::string::npos)
      << text;
}

TEST(Fmin, EvaluationLimitCountsLineSearchEvaluations) {
  fmm m(2);
  m.iprint = 0;
  m.maxfn = 7;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  const int evaluations = run(m, x, f, g, rosenbrock);
  EXPECT_EQ(m.maxfn_flag, 1);
  EXPECT_EQ(m.ifn, 7);
  EXPECT_EQ(evaluations, 8);  // the start point is not counted
  EXPECT_LT(f, 24.2);         // below the start value
}

TEST(Fmin, ValueOf1e95ShrinksTheStepAThousandfold) {
  // 1/2 (x - 2)^2 from 0: df = f = 2 and s = 2, so the first trial is x = 2.
  objective guarded = [](const dvector& x, dvector& g) {
    g(1) = x(1) - 2.0;
    if (x(1) > 0.5) return 1.0e95;
    return 0.5 * g(1) * g(1);
  };
  fmm m(1);
  m.iprint = 0;
  independent_variables x = point({0.0});
  dvector g(1, 1);
  double f = 0.0;
  std::vector<std::vector<double>> points;
  run(m, x, f, g, guarded, &points);
  ASSERT_GE(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[1][0], 2.0);
  EXPECT_DOUBLE_EQ(points[2][0], 0.002);
}

TEST(Fmin, TrialLimitEndsTheLineSearch) {
  fmm m(2);
  m.imax = 0;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  const int evaluations = run(m, x, f, g, rosenbrock);
  const std::string text = out.finish();
  EXPECT_EQ(evaluations, 2);
  EXPECT_EQ(m.ihflag, 1);
  EXPECT_EQ(m.ihang, 1);
  EXPECT_NE(text.find("  ic > imax  in fminim is answer attained ?\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Function minimizer not making progress ... is minimum attained?\n"
                      "Minimprove criterion =   1.0000e-07\n"),
            std::string::npos)
      << text;
}

TEST(Fmin, LackOfProgressEndsAfterIterationFifteen) {
  fmm m(2);
  m.iprint = 0;
  m.min_improve = 1.0e3;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  run(m, x, f, g, rosenbrock);
  EXPECT_EQ(m.ihang, 1);
  EXPECT_EQ(m.iter, 16);
  EXPECT_GT(max_abs(g), m.crit);
}

TEST(Fmin, NoProgressTestWithMinImproveZero) {
  fmm m(2);
  m.iprint = 0;
  m.min_improve = 0.0;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  run(m, x, f, g, rosenbrock);
  EXPECT_EQ(m.ihang, 0);
  EXPECT_LE(max_abs(g), m.crit);
}

TEST(Fmin, RestartsFromTheEndOfAnEarlierMinimisation) {
  fmm m(2);
  m.iprint = 0;
  m.maxfn = 10;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  run(m, x, f, g, rosenbrock);
  ASSERT_EQ(m.maxfn_flag, 1);
  m.maxfn = 500;
  m.ireturn = 0;
  run(m, x, f, g, rosenbrock);
  EXPECT_LE(max_abs(g), m.crit);
  EXPECT_NEAR(x(1), 1.0, 1e-3);
}

TEST(FminDeath, SizesAndIndexOriginsAreChecked) {
  double f = 0.0;
  {
    fmm m(0);
    independent_variables x(1, 2);
    dvector g(1, 2);
    EXPECT_FATAL(m.fmin(f, x, g), 1, "Error -- the number of active parameters fmin must be > 0\n");
  }
  fmm m(3);
  {
    independent_variables x(0, 3);
    dvector g(1, 3);
    EXPECT_FATAL(m.fmin(f, x, g), 1,
                 "Error -- minimum valid index for independent_variables in fmin must be 1\n it is 0\n");
  }
  {
    independent_variables x(1, 2);
    dvector g(1, 3);
    EXPECT_FATAL(m.fmin(f, x, g), 1,
                 "Error -- the size of the independent_variables which is 2 must be >= 3\n"
                 " the number of independent variables in fmin\n");
  }
  {
    independent_variables x(1, 3);
    dvector g(2, 4);
    EXPECT_FATAL(m.fmin(f, x, g), 1,
                 "Error -- minimum valid index for the gradient vector in fmin must be 1\n it is 2\n");
  }
  {
    independent_variables x(1, 3);
    dvector g(1, 1);
    EXPECT_FATAL(m.fmin(f, x, g), 1,
                 "Error -- the size of the gradient vector which is 1 must be >=\n"
                 " the number of independent variables in fmin\n");
  }
}

// Longer vectors are accepted: only the first n elements take part.
TEST(Fmin, VectorsLongerThanTheVariableCountKeepTheirTail) {
  fmm m(2);
  m.iprint = 0;
  independent_variables x = point({-1.2, 1.0, 7.0});
  dvector g(1, 3);
  g(3) = 9.0;
  double f = 0.0;
  run(m, x, f, g, [](const dvector& xv, dvector& gv) {
    const double r = xv(2) - xv(1) * xv(1), s = 1.0 - xv(1);
    gv(1) = -400.0 * xv(1) * r - 2.0 * s;
    gv(2) = 200.0 * r;
    return 100.0 * r * r + s * s;
  });
  EXPECT_NEAR(x(1), 1.0, 1e-3);
  EXPECT_EQ(x(3), 7.0);
  EXPECT_EQ(g(3), 9.0);
}

namespace {

interrupted_run run_with_interrupt(int at, const std::string& answers) {
  fmm m(2);
  m.iprint = 0;
  return fmin_test::run_with_interrupt(m, at, answers);
}

}  // namespace

TEST(FminInterrupt, AnswerQStopsWithUserInterrupt) {
  const interrupted_run r = run_with_interrupt(3, "q\n");
  EXPECT_EQ(r.evaluations, 3);
  EXPECT_EQ(r.quit_flag, 'Q');
  EXPECT_EQ(count_of(r.output, "\npress q to quit or c to invoke derivative checker: "), 1);
  EXPECT_EQ(r.output, "\npress q to quit or c to invoke derivative checker: ");
}

TEST(FminInterrupt, AnswerQIsReportedWhenPrinting) {
  fmm m(2);
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  int count = 0;
  stdin_feed input("Q\n");
  stdout_capture out;
  out.start();
  run(m, x, f, g, [&](const dvector& xv, dvector& gv) {
    if (++count == 2) std::raise(SIGINT);
    return rosenbrock(xv, gv);
  });
  const std::string text = out.finish();
  install_interrupt_handler(SIG_DFL);
  ctlc_flag = 0;
  EXPECT_EQ(m.quit_flag, 'Q');
  EXPECT_NE(text.find("\npress q to quit or c to invoke derivative checker: "
                      "User initiated interrupt\n - final statistics:\n"),
            std::string::npos)
      << text;
}

// The prompt is installed once and remembered; when the program's own
// handlers take the interrupt over, the next minimisation installs it again.
TEST(FminInterrupt, PromptIsInstalledAgainAfterTheProgramHandlersTakeOver) {
  EXPECT_EXIT(
      {
        fmm m(2);
        m.iprint = 0;
        independent_variables x = point({-1.2, 1.0});
        dvector g(1, 2);
        double f = 0.0;
        run(m, x, f, g, rosenbrock);
        ad_comm::set_signal_handlers();
        std::exit(run_with_interrupt(2, "q\n").quit_flag == 'Q' ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FminInterrupt, AnswerNStopsWithoutTheInterruptMessage) {
  const interrupted_run r = run_with_interrupt(2, "n\n");
  EXPECT_EQ(r.evaluations, 2);
  EXPECT_EQ(r.quit_flag, 'N');
  EXPECT_EQ(r.output.find("User initiated interrupt"), std::string::npos);
}

// After an interrupt every later evaluation reads one character: an empty
// line goes on for one evaluation, the q on the next line stops.
TEST(FminInterrupt, EmptyLineGoesOnAndTheNextEvaluationReadsAgain) {
  const interrupted_run r = run_with_interrupt(3, "\nq\n");
  EXPECT_EQ(r.evaluations, 4);
  EXPECT_EQ(r.quit_flag, 'Q');
  EXPECT_EQ(count_of(r.output, "press q to quit"), 1);
}

// At the end of standard input the minimisation goes on to convergence.
TEST(FminInterrupt, EndOfInputGoesOn) {
  const interrupted_run r = run_with_interrupt(2, "");
  EXPECT_EQ(r.quit_flag, 0);
  EXPECT_GT(r.evaluations, 20);
}

// A quit request of 1 or 2 set by the caller during an evaluation becomes
// 'Q' or 'N' when the evaluation returns, and ends the minimisation there.
TEST(FminInterrupt, QuitRequestSetDuringAnEvaluationStops) {
  for (const auto& [request, stored] : {std::pair{1, 'Q'}, std::pair{2, 'N'}}) {
    fmm m(2);
    m.iprint = 0;
    independent_variables x = point({-1.2, 1.0});
    dvector g(1, 2);
    double f = 0.0;
    int count = 0;
    EXPECT_EQ(run(m, x, f, g,
                  [&](const dvector& xv, dvector& gv) {
                    if (++count == 3) m.quit_flag = request;
                    return rosenbrock(xv, gv);
                  }),
              3);
    EXPECT_EQ(m.quit_flag, stored);
  }
}

// A quit request already set before the start stops before the first trial.
TEST(FminInterrupt, QuitRequestBeforeTheStartStopsBeforeAnyTrial) {
  fmm m(2);
  m.iprint = 0;
  m.quit_flag = 'Q';
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  EXPECT_EQ(run(m, x, f, g, rosenbrock), 1);
  EXPECT_EQ(m.iexit, 1);
  EXPECT_EQ(x(1), -1.2);
}

TEST(FminInterruptDeath, AnswerCStartsTheDerivativeChecker) {
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(2, 1);
        interrupted_run r = run_with_interrupt(2, "c\n1\n0.0001\n");
        std::cerr << r.output << "\nevaluations " << r.evaluations << std::endl;
        std::exit(3);
      },
      ::testing::ExitedWithCode(3),
      ::testing::AllOf(::testing::HasSubstr("press q to quit or c to invoke derivative checker: "),
                       ::testing::HasSubstr("Enter index (1 ... 2) of derivative to check."),
                       ::testing::HasSubstr("Finite Diff;  Index"),
                       // the start, one trial, x + s and x - s
                       ::testing::HasSubstr("\nevaluations 4")));
}

TEST(FminDeath, CheckerRunsAtTheRequestedEvaluation) {
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(2, 1);
        fmm m(2);
        m.iprint = 0;
        m.check_at_ifn = 0;
        independent_variables x = point({-1.2, 1.0});
        dvector g(1, 2);
        double f = 0.0;
        stdin_feed input("2\n0.0001\n");
        const int evaluations = run(m, x, f, g, rosenbrock);
        std::cout << "\nevaluations " << evaluations << std::endl;
        std::exit(3);
      },
      ::testing::ExitedWithCode(3),
      ::testing::AllOf(::testing::HasSubstr("Enter index (1 ... 2) of derivative to check."),
                       ::testing::HasSubstr("\nevaluations 3")));
}

// With the Hessian in the engine's gradient stack buffer the store goes to
// its temporary file around every evaluation, and the minimisation is the same.
TEST(Fmin, HessianKeptOnDiskGivesTheSameMinimisation) {
  independent_variables x_memory = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  fmm in_memory(2);
  in_memory.iprint = 0;
  std::vector<std::vector<double>> memory_points;
  run(in_memory, x_memory, f, g, rosenbrock, &memory_points);

  gradient_structure engine;
  gradient_structure::set_USE_FOR_HESSIAN(1);
  fmm on_disk(2, 1);
  EXPECT_TRUE(!on_disk.hess);
  on_disk.iprint = 0;
  independent_variables x = point({-1.2, 1.0});
  std::vector<std::vector<double>> disk_points;
  stdout_capture out;
  out.start();
  // The engine writes over its buffer during each evaluation.
  const int evaluations = run(on_disk, x, f, g, [](const dvector& xv, dvector& gv) {
    for (int k = 0; k < 3; ++k) gradient_structure::hessian_ptr[k] = -1.0;
    return rosenbrock(xv, gv);
  }, &disk_points);
  const std::string text = out.finish();
  gradient_structure::set_USE_FOR_HESSIAN(0);

  EXPECT_EQ(on_disk.hess.getminp(), gradient_structure::hessian_ptr);
  EXPECT_EQ(disk_points, memory_points);
  EXPECT_EQ(x(1), x_memory(1));
  EXPECT_EQ(count_of(text, "starting hessian save\nfinished hessian save\n"), evaluations);
  EXPECT_EQ(count_of(text, "starting hessian restore\nfinished hessian restore\n"), evaluations);
  // Each restore removes the file its save made.
  EXPECT_THAT(temp_files_in("."),
              ::testing::Each(::testing::Not(::testing::StartsWith("fmm_tmp."))));
}

TEST(Fmin, ZeroDirectionEndsWithNoDescentMessage) {
  // A negative criterion never converges, so a zero gradient reaches the
  // direction search and gives s = 0.
  fmm m(2);
  m.crit = -1.0;
  independent_variables x = point({1.0, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  stdout_capture out;
  out.start();
  EXPECT_EQ(run(m, x, f, g, unit_quadratic), 1);
  const std::string text = out.finish();
  EXPECT_EQ(m.iexit, 2);
  EXPECT_NE(text.find("*** grad transpose times delta x greater >= 0\n"
                      " --- convergence critera may be too strict\n\n - final statistics:\n"),
            std::string::npos)
      << text;
}

// The trace tags of a start and the value log of every call.
TEST(Fmin, TraceTagsAndValueLog) {
  traceflag = 1;
  log_values_switch = 1;
  fmm m(1);
  m.iprint = 0;
  independent_variables x = point({0.0});
  dvector g(1, 1);
  g.initialize();
  double f = 0.0;
  m.fmin(f, x, g);
  EXPECT_EQ(read_file("adtrace"), "A3\nA4\nA5\nA6\nA7\nA8\nA9\nA10\nA11\nA12\nA13\nA14\nA15\nA16\n");
  // The first values: the every-call tags, then those of the first-values block.
  std::remove("adtrace");
  f = unit_quadratic(x, g);
  m.fmin(f, x, g);
  traceflag = 0;
  EXPECT_EQ(read_file("adtrace"), "A3\nA4\nA5\nA17\nA18\nA19\nA20\n");
  log_values_switch = 0;
  value_log().flush();
  const std::string log = read_file("fmin.log");
  EXPECT_EQ(count_of(log, "\n"), 6) << log;
  EXPECT_EQ(log.rfind("0\n", 0), 0u) << log;
}

namespace {

// B = L D L' from the factors the minimiser keeps.
std::vector<std::vector<double>> hessian_of(const fmm& m) {
  const int n = m.n;
  std::vector<std::vector<double>> b(n + 1, std::vector<double>(n + 1, 0.0));
  auto l = [&](int i, int k) { return i == k ? 1.0 : (k < i ? m.hess(i, k) : 0.0); };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= n; ++k) b[i][j] += l(i, k) * m.hess(k, k) * l(j, k);
  return b;
}

}  // namespace

// After each accepted step s with gradient change y, both update formulas
// (BFGS when y's <= s'Bs, DFP otherwise) give a new B with B s = y. The
// accepted point and its gradient are those the minimiser keeps when it
// hands out the first trial of the next line search.
TEST(Fmin, EveryUpdateSatisfiesTheSecantCondition) {
  struct secant_case {
    objective fg;
    std::vector<double> start;
  };
  int bfgs = 0, dfp = 0;
  for (const secant_case& c : {secant_case{coupled_quadratic, {0.0, 0.0, 0.0}},
                               secant_case{rosenbrock, {-1.2, 1.0}}}) {
    const int n = static_cast<int>(c.start.size());
    fmm m(n);
    m.iprint = 0;
    independent_variables x(1, n);
    for (int i = 1; i <= n; ++i) x(i) = c.start[i - 1];
    dvector g(1, n);
    g.initialize();
    double f = 0.0;
    std::vector<double> x_prev, g_prev;
    std::vector<std::vector<double>> b_prev;
    int last_iter = 0, checked = 0;
    while (m.ireturn >= 0) {
      m.fmin(f, x, g);
      if (m.ireturn == 2 && m.iter != last_iter) {
        last_iter = m.iter;
        std::vector<double> xk(n + 1), gk(n + 1);
        for (int i = 1; i <= n; ++i) {
          xk[i] = m.x_hold(i);
          gk[i] = m.g_hold(i);
        }
        const auto b = hessian_of(m);
        if (!x_prev.empty()) {
          double ys = 0.0, sbs = 0.0, scale = 0.0;
          std::vector<double> s(n + 1), y(n + 1);
          for (int i = 1; i <= n; ++i) {
            s[i] = xk[i] - x_prev[i];
            y[i] = gk[i] - g_prev[i];
            ys += y[i] * s[i];
            scale = std::max(scale, std::fabs(y[i]));
          }
          for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) sbs += s[i] * b_prev[i][j] * s[j];
          (ys <= sbs ? bfgs : dfp) += 1;
          for (int i = 1; i <= n; ++i) {
            double bs = 0.0;
            for (int j = 1; j <= n; ++j) bs += b[i][j] * s[j];
            EXPECT_NEAR(bs, y[i], 1e-6 * scale) << "n " << n << " iteration " << m.iter << " row " << i;
          }
          ++checked;
        }
        x_prev = xk;
        g_prev = gk;
        b_prev = b;
      }
      if (m.ireturn > 0) f = c.fg(x, g);
    }
    EXPECT_GT(checked, 2) << n;
  }
  // Both formulas took part.
  EXPECT_GT(bfgs, 0);
  EXPECT_GT(dfp, 0);
}
