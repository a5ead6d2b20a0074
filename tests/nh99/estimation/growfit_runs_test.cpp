// The example program run end to end on its data, each run a subprocess in a
// scratch directory: the default two-phase fit and its files, the estimates
// against an independent minimisation of the same objective, the options of
// the run, the phase loop and the quasi-Newton block as a table of runs, the
// engine-size options, restarts from the parameter files and the -uhess probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "growfit_runner.hpp"
#include "growth_objective.hpp"

namespace {

using growfit_test::run_growfit;
using growfit_test::run_result;
namespace fs = std::filesystem;

fs::path scratch(const std::string& name) { return fs::current_path() / name; }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The largest gradient component written in a text parameter file's header.
double header_gradient(const run_result& r, const std::string& file) {
  const std::string text = r.text(file);
  const std::string key = "Maximum gradient component = ";
  const auto at = text.find(key);
  return at == std::string::npos ? 1e300 : std::stod(text.substr(at + key.size()));
}

double header_objective(const run_result& r, const std::string& file) {
  const std::string text = r.text(file);
  const std::string key = "Objective function value = ";
  const auto at = text.find(key);
  return at == std::string::npos ? 1e300 : std::stod(text.substr(at + key.size()));
}

void expect_close(double actual, double expected, double rel, const char* what) {
  const double tol = std::fabs(expected) < 1e-2 ? 1e-7 : rel * std::fabs(expected);
  EXPECT_NEAR(actual, expected, tol) << what;
}

// The Hessian analysis that the run starts after its last phase prints these.
const std::string hessian_rows = "Estimating row 1 out of 4 for hessian";

// The default run is shared by the tests that compare against it.
const run_result& default_run() {
  static const run_result r = run_growfit(scratch("default"), {});
  return r;
}

TEST(GrowfitRun, FitsTwoPhasesAndWritesTheirParameterFiles) {
  const run_result& r = default_run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto first = r.out.find("Initial statistics: 3 variables");
  const auto second = r.out.find("Initial statistics: 4 variables");
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second);
  for (const char* file : {"growfit.p01", "growfit.b01", "growfit.par", "growfit.bar"}) {
    EXPECT_TRUE(r.has(file)) << file;
  }
  EXPECT_FALSE(r.has("growfit.p02"));
  EXPECT_EQ(fs::file_size(r.dir / "growfit.bar"), 32u);
  EXPECT_EQ(fs::file_size(r.dir / "growfit.b01"), 32u);
  ASSERT_TRUE(r.has("fmin.log"));
  EXPECT_EQ(fs::file_size(r.dir / "fmin.log"), 0u);

  // The binary file holds the text file's values (written with 12 digits).
  const std::vector<double> bar = r.doubles("growfit.bar");
  const std::vector<double> par = r.par_values("growfit.par");
  ASSERT_EQ(par.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(par[i], bar[i], 1e-11 * std::fabs(bar[i]) + 1e-14);
  // Phase 1 holds a at its start value.
  EXPECT_DOUBLE_EQ(r.par_values("growfit.p01")[3], 0.7);
  // After the last phase the run goes on to the Hessian.
  EXPECT_TRUE(contains(r.out, hessian_rows)) << r.out;
}

TEST(GrowfitRun, AgreesWithAnIndependentMinimisation) {
  const run_result& r = default_run();
  ASSERT_EQ(r.status, 0) << r.err;
  const growfit_test::sample s = growfit_test::read_sample(GROWFIT_DATA);
  ASSERT_EQ(s.age.size(), 69u);
  const growfit_test::minimum m = growfit_test::minimise_growth_objective(s, {40.0, 0.5, 0.0, 0.5});
  ASSERT_LT(m.max_gradient, 1e-8);
  const double a_independent = growfit_test::a_max * growfit_test::bound_fraction(m.p[3]);

  const std::vector<double> bar = r.doubles("growfit.bar");
  ASSERT_EQ(bar.size(), 4u);
  expect_close(bar[0], m.p[0], 1e-5, "linf");
  expect_close(bar[1], m.p[1], 1e-5, "K");
  expect_close(bar[2], m.p[2], 1e-5, "t0");
  expect_close(bar[3], a_independent, 1e-5, "a");

  // The objective (with the bound penalty) at growfit's estimates, and the
  // objective the parameter file reports.
  const double f_at_estimates = growfit_test::growth_objective_at_fraction<double>(
      s, bar[0], bar[1], bar[2], bar[3] / growfit_test::a_max);
  expect_close(f_at_estimates, m.f, 1e-5, "objective at the estimates");
  expect_close(header_objective(r, "growfit.par"), m.f, 1e-5, "reported objective");
  EXPECT_LE(header_gradient(r, "growfit.par"), 1e-4);
  EXPECT_LE(header_gradient(r, "growfit.p01"), 1e-4);
}

// One row of the option table: the arguments, text expected on standard
// output and standard error (or required absent, marked with a leading '!'),
// and the parameter files that must and must not exist.
struct option_case {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> out;
  std::vector<std::string> err;
  std::vector<std::string> files;
};

void PrintTo(const option_case& c, std::ostream* os) { *os << c.name; }

class GrowfitOptions : public ::testing::TestWithParam<option_case> {};

void expect_texts(const std::string& stream, const std::vector<std::string>& parts,
                  const char* which) {
  for (const std::string& p : parts) {
    if (!p.empty() && p[0] == '!') {
      EXPECT_FALSE(contains(stream, p.substr(1))) << which << " has \"" << p.substr(1) << "\"\n"
                                                 << stream;
    } else {
      EXPECT_TRUE(contains(stream, p)) << which << " lacks \"" << p << "\"\n" << stream;
    }
  }
}

TEST_P(GrowfitOptions, BehaveAsTheTableSays) {
  const option_case& c = GetParam();
  const run_result r = run_growfit(scratch(c.name), c.args);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_texts(r.out, c.out, "standard output");
  expect_texts(r.err, c.err, "standard error");
  for (const std::string& f : c.files) {
    if (f[0] == '!') {
      EXPECT_FALSE(r.has(f.substr(1))) << f.substr(1);
    } else {
      EXPECT_TRUE(r.has(f)) << f;
    }
  }
}

const std::string phase1 = "Initial statistics: 3 variables";
const std::string phase2 = "Initial statistics: 4 variables";
const std::string no_reports =
    " You must declare at least one object of type sdreport \n to do the mcmc calculations\n";

INSTANTIATE_TEST_SUITE_P(
    Table, GrowfitOptions,
    ::testing::Values(
        option_case{"est", {"-est"}, {phase1, phase2, "!" + hessian_rows}, {},
                    {"growfit.p01", "growfit.par", "!quillet.hes"}},
        option_case{"noest",
                    {"-noest"},
                    {"!statistics", "!" + hessian_rows},
                    {},
                    {"!growfit.p01", "!growfit.par", "!quillet.hes"}},
        option_case{"nohess", {"-nohess"}, {phase2, "!" + hessian_rows}, {},
                    {"growfit.par", "!quillet.hes"}},
        option_case{"maxfn0", {"-maxfn", "0", "-est"}, {"!statistics"}, {},
                    {"growfit.p01", "growfit.par"}},
        option_case{"maxfn_two_values",
                    {"-maxfn", "100", "200", "-est"},
                    {phase1},
                    {"Wrong number of options to -mafxn -- must be 1 you have 2\n"},
                    {"growfit.par"}},
        option_case{"crit_list",
                    {"-crit", "1e-3,1e-5"},
                    {"converg criter   1.0000e-03", "converg criter   1.0000e-05"},
                    {},
                    {"growfit.par"}},
        // An ignored criterion or limit is not used: the phases run with the
        // default criterion and without a limit that stops them.
        option_case{"crit_zero",
                    {"-crit", "0", "-est"},
                    {"converg criter   1.0000e-04"},
                    {"Usage -crit option needs positive number  -- ignored\n"},
                    {}},
        option_case{"crit_nan",
                    {"-crit", "nan", "-est"},
                    {"converg criter   1.0000e-04", "!converg criter          nan"},
                    {"Usage -crit option needs positive number  -- ignored\n"},
                    {"growfit.par"}},
        option_case{"crit_list_with_zero",
                    {"-crit", "1e-3,0", "-est"},
                    {"converg criter   1.0000e-03", "converg criter   1.0000e-04"},
                    {"Usage -crit option needs positive number  -- entry 2 ignored\n"},
                    {"growfit.par"}},
        option_case{"maxfn_negative",
                    {"-maxfn", " -5", "-est"},
                    {phase2, "!Maximum number of function evaluations exceeded"},
                    {"Usage -maxfn option needs positive integer  -- ignored\n"},
                    {"growfit.par"}},
        option_case{"maxfn_list_with_negative",
                    {"-maxfn", "100,-5", "-est"},
                    {phase2, "!Maximum number of function evaluations exceeded"},
                    {"Usage -maxfn option needs positive integer  -- entry 2 ignored\n"},
                    {"growfit.par"}},
        option_case{"phase2",
                    {"-phase", "2"},
                    {"Set current phase to 2\n", "!" + phase1, phase2},
                    {},
                    {"!growfit.p01", "growfit.par"}},
        option_case{"phase7", {"-phase", "7"}, {"Set current phase to 2\n", "!" + phase1}, {}, {}},
        option_case{"phase0",
                    {"-phase", "0"},
                    {"Set current phase to 1\n", phase1, phase2},
                    {" Invalid option following command line option -phase -- \n"
                     " phase set equal to 1\n"},
                    {"growfit.p01", "growfit.par"}},
        option_case{"phase_last_argument",
                    {"-est", "-phase"},
                    {"Set current phase to 1\n", phase1},
                    {" phase set equal to 1\n"},
                    {"growfit.p01"}},
        option_case{"maxph4",
                    {"-maxph", "4", "-est"},
                    {phase1},
                    {},
                    {"growfit.p01", "growfit.par", "growfit.p03", "growfit.p04", "!growfit.p02"}},
        option_case{"maxph0",
                    {"-maxph", "0", "-est"},
                    {},
                    {"Usage -maxph option needs positive integer  -- ignored\n"},
                    {"!growfit.p03"}},
        option_case{"maxph_missing",
                    {"-est", "-maxph"},
                    {},
                    {"Usage -maxph option needs integer  -- ignored\n"},
                    {}},
        option_case{"iprint0", {"-iprint", "0"}, {"!statistics", "!Var   Value"}, {}, {"growfit.par"}},
        option_case{"iprint_missing",
                    {"-est", "-iprint"},
                    {phase1},
                    {"Usage -iprint option needs integer  -- ignored\n"},
                    {}},
        option_case{"nox", {"-nox", "-est"}, {phase1, "!Var   Value"}, {}, {"growfit.par"}},
        option_case{"lmn0",
                    {"-lmn", "0", "-est"},
                    {"Initial statistics: 3 variables; iteration 0; function evaluation 1"},
                    {"Usage -lmn option needs positive integer  -- set to defalt 10\n"},
                    {"growfit.par"}},
        option_case{"lmn_missing",
                    {"-est", "-lmn"},
                    {},
                    {"Usage -lmn option needs integer  -- set to default 10\n"},
                    {"growfit.par"}},
        option_case{"ndv0", {"-ndv", "0", "-est"}, {}, {"Usage -ndv option needs positive integer  -- ignored\n"}, {}},
        option_case{"bw0", {"-bw", "0", "-est"}, {}, {"Usage -bw option needs positive number  -- ignored\n"}, {}},
        option_case{"crit_two_values",
                    {"-crit", "1", "2", "-est"},
                    {},
                    {"Wrong number of options to -crit -- must be 1 you have 2\n"},
                    {}},
        option_case{"lprof_without_profiles", {"-lprof", "-nohess"}, {phase2}, {}, {"growfit.par"}},
        // The chain dispatch: growfit reports nothing, so either chain stops
        // at once (which chain runs is shown on a model with reports).
        option_case{"mcmc", {"-mcmc", "10", "-nohess"}, {}, {no_reports}, {"!growfit.psv"}},
        option_case{"mcmc_invalid_length",
                    {"-mcmc", "0", "-nohess"},
                    {},
                    {" Invalid option following command line option -mcmc -- \n ignored\n", no_reports},
                    {}},
        option_case{"mcmult0",
                    {"-mcmc", "10", "-mcmult", "0", "-nohess"},
                    {},
                    {"Invalid argument to option -mcmult\n"},
                    {}},
        option_case{"hybrid", {"-mcmc", "10", "-hybrid", "-nohess"}, {}, {no_reports}, {"!growfit.psv"}},
        option_case{"mcr_with_hybrid", {"-mcmc", "10", "-mcr", "-hybrid", "-nohess"}, {}, {no_reports}, {}},
        option_case{"mceval",
                    {"-mceval"},
                    {"!statistics"},
                    {"Error opening file ./growfit.psv\n"},
                    {"!growfit.par"}},
        option_case{"sob0",
                    {"-sob", "0", "-nohess"},
                    {},
                    {" Invalid option following command line option -sob -- \n ignored\n"},
                    {}},
        option_case{"uhess_without_vector",
                    {"-uhess", "-est"},
                    {phase1},
                    {"couldn't open file vector\n"},
                    {"growfit.par"}},
        option_case{"ams", {"-ams", "3000000", "-est"}, {phase2}, {}, {"growfit.par"}},
        option_case{"ams_missing",
                    {"-est", "-ams"},
                    {"-ams option needs positive integer -- ignored\n", phase2},
                    {},
                    {"growfit.par"}},
        option_case{"ams_negative",
                    {"-ams", "-5", "-est"},
                    {"-ams option needs positive integer -- ignored\n"},
                    {},
                    {"growfit.par"}},
        option_case{"cbs_missing",
                    {"-est", "-cbs"},
                    {"-cbs option needs positive integer -- ignored\n", phase2},
                    {},
                    {"growfit.par"}},
        option_case{"gbs_small_buffer", {"-gbs", "4800", "-est"}, {phase2}, {}, {"growfit.par"}},
        option_case{"gbs_below_one_entry",
                    {"-gbs", "31", "-est"},
                    {"-gbs option needs positive integer -- ignored\n", phase2},
                    {},
                    {"growfit.par"}},
        option_case{"gbs_missing",
                    {"-est", "-gbs"},
                    {"-gbs option needs positive integer -- ignored\n"},
                    {},
                    {"growfit.par"}}),
    [](const ::testing::TestParamInfo<option_case>& info) { return std::string(info.param.name); });

// A start point where the objective is not finite ends the run with status 1
// before any parameter file, whichever minimiser runs; a NaN there used to
// pass the convergence test and leave "nan" in the parameter files.
struct non_finite_case {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
};

void PrintTo(const non_finite_case& c, std::ostream* os) { *os << c.name; }

class GrowfitNonFiniteStart : public ::testing::TestWithParam<non_finite_case> {};

// One fish 1e160 cm long: the squared residual overflows.
const std::map<std::string, std::string> overflowing_data = {{"growfit.dat", "1\n2 1e160\n"}};

// A binary initial-value file with K a NaN.
std::map<std::string, std::string> nan_start_file() {
  const double values[4] = {40.0, std::nan(""), 0.0, 0.5};
  return {{"start.bin", std::string(reinterpret_cast<const char*>(values), sizeof values)}};
}

TEST_P(GrowfitNonFiniteStart, EndsTheRunNamingThePoint) {
  const non_finite_case& c = GetParam();
  const run_result r = run_growfit(scratch(c.name), c.args, "", c.files);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "Error -- the objective function value is nan at the start point "
                              "in phase 1 (function evaluation 1)\n"))
      << r.err;
  EXPECT_FALSE(r.has("growfit.p01"));
  EXPECT_FALSE(r.has("growfit.par"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrowfitNonFiniteStart,
    ::testing::Values(
        non_finite_case{"overflowing_data", {"-nohess"}, overflowing_data},
        non_finite_case{"overflowing_data_lbfgs", {"-nohess", "-lmn", "5"}, overflowing_data},
        non_finite_case{"overflowing_data_simplex", {"-nohess", "-simplex"}, overflowing_data},
        non_finite_case{"nan_in_binary_start", {"-binp", "start.bin", "-nohess"}, nan_start_file()}),
    [](const ::testing::TestParamInfo<non_finite_case>& info) {
      return std::string(info.param.name);
    });

// A parameter file that cannot be created (a directory holds its name) is
// named and skipped; the run goes on, writes everything else, and then fails.
TEST(GrowfitRun, LostParameterFileFailsTheRunAtItsEnd) {
  const fs::path dir = scratch("lost_parameter_file");
  growfit_test::prepare_run_dir(dir);
  fs::create_directory(dir / "growfit.p01");
  const run_result r = growfit_test::run_prepared(dir, {});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "Error trying to create parameter file ./growfit.p01: Is a directory\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "Error -- the run could not write all of its parameter files\n"))
      << r.err;
  for (const char* file : {"growfit.b01", "growfit.par", "growfit.bar", "growfit.std"}) {
    EXPECT_TRUE(r.has(file)) << file;
  }
}

// Runs that must reach the default run's optimum.
class GrowfitSameOptimum : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(GrowfitSameOptimum, ReachTheDefaultEstimates) {
  const run_result& base = default_run();
  ASSERT_EQ(base.status, 0);
  std::string name = "same";
  for (const std::string& a : GetParam()) name += "_" + a.substr(a[0] == '-' ? 1 : 0);
  const run_result r = run_growfit(scratch(name), GetParam());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> expected = base.doubles("growfit.bar");
  const std::vector<double> actual = r.doubles("growfit.bar");
  ASSERT_EQ(actual.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4 * std::fabs(expected[i]));
  EXPECT_NEAR(header_objective(r, "growfit.par"), header_objective(base, "growfit.par"),
              1e-4 * header_objective(base, "growfit.par"));
}

INSTANTIATE_TEST_SUITE_P(Minimisers, GrowfitSameOptimum,
                         ::testing::Values(std::vector<std::string>{"-lmn", "5", "-est"},
                                           std::vector<std::string>{"-simplex", "-est"},
                                           std::vector<std::string>{"-gbs", "4800", "-est"},
                                           std::vector<std::string>{"-maxph", "4", "-est"}));

// The simplex search (tolerance 1e-16) ends at the optimum, so the
// quasi-Newton block that follows it in each phase has nothing left to do.
TEST(GrowfitRun, SimplexLeavesTheQuasiNewtonBlockNothingToDo) {
  const run_result r = run_growfit(scratch("simplex"), {"-simplex", "-est"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "3 variables; iteration 0; function evaluation 0")) << r.out;
  EXPECT_TRUE(contains(r.out, "4 variables; iteration 0; function evaluation 0")) << r.out;
  EXPECT_FALSE(contains(r.out, "Initial statistics")) << r.out;
}

TEST(GrowfitRun, EvaluationLimitOfZeroKeepsTheStartValues) {
  const run_result r = run_growfit(scratch("maxfn0"), {"-maxfn", "0", "-est"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> p = r.par_values("growfit.par");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_DOUBLE_EQ(p[0], 45.65);  // 1.1 times the longest fish, 41.5 cm
  EXPECT_DOUBLE_EQ(p[1], 0.0);
  EXPECT_DOUBLE_EQ(p[2], 0.0);
  EXPECT_NEAR(p[3], 0.7, 1e-11);
}

TEST(GrowfitRun, PhaseListStopsTheSecondPhaseAfterOneEvaluation) {
  const run_result r = run_growfit(scratch("maxfn_list"), {"-maxfn", "100,0", "-est"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Phase 2 starts where phase 1 ended and does not move.
  const std::vector<double> p1 = r.doubles("growfit.b01");
  const std::vector<double> p2 = r.doubles("growfit.bar");
  ASSERT_EQ(p2.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p2[i], p1[i]);
  EXPECT_NEAR(p2[3], 0.7, 1e-11);
  EXPECT_EQ(count_of(r.out, "Initial statistics"), 2) << r.out;
}

TEST(GrowfitRun, ExtraPhasesRunWithEveryParameterActive) {
  const run_result r = run_growfit(scratch("maxph"), {"-maxph", "4", "-est"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Phases 3 and 4 start at phase 2's optimum, where the block stops at once.
  EXPECT_EQ(count_of(r.out, " - final statistics:"), 4) << r.out;
  EXPECT_EQ(count_of(r.out, "final statistics:\n4 variables; iteration 0;"), 2) << r.out;
  EXPECT_EQ(r.par_values("growfit.p04").size(), 4u);
}

// Restarts: a text parameter file gives K and t0 its values, while linf and a
// are set again by the model before the run; a binary one does the same bit
// for bit. With -maxfn 0 the phase-1 file holds the start values.
TEST(GrowfitRun, RestartsFromItsParameterFiles) {
  const run_result& base = default_run();
  ASSERT_EQ(base.status, 0);
  const std::vector<double> saved = base.doubles("growfit.bar");
  const std::vector<double> saved_text = base.par_values("growfit.par");

  const run_result text = run_growfit(scratch("ainp"), {"-ainp", "growfit.pin", "-maxfn", "0", "-est"},
                                      "", {{"growfit.pin", base.text("growfit.par")}});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<double> t = text.par_values("growfit.p01");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_DOUBLE_EQ(t[0], 45.65);
  EXPECT_DOUBLE_EQ(t[1], saved_text[1]);
  EXPECT_DOUBLE_EQ(t[2], saved_text[2]);
  EXPECT_NEAR(t[3], 0.7, 1e-11);

  const run_result binary =
      run_growfit(scratch("binp"), {"-binp", "start.bin", "-maxfn", "0", "-est"}, "",
                  {{"start.bin", base.text("growfit.bar")}});
  ASSERT_EQ(binary.status, 0) << binary.err;
  const std::vector<double> b = binary.doubles("growfit.b01");
  ASSERT_EQ(b.size(), 4u);
  EXPECT_DOUBLE_EQ(b[0], 45.65);
  EXPECT_EQ(b[1], saved[1]);
  EXPECT_EQ(b[2], saved[2]);
  EXPECT_NEAR(b[3], 0.7, 1e-11);

  // A full run from the saved values ends at the same estimates.
  const run_result again = run_growfit(scratch("ainp_full"), {"-ainp", "growfit.pin", "-est"}, "",
                                       {{"growfit.pin", base.text("growfit.par")}});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::vector<double> e = again.doubles("growfit.bar");
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(e[i], saved[i], 1e-4 * std::fabs(saved[i]));
}

// The -uhess probe evaluates the model once per number typed and ends with
// standard input; the phase then goes on as usual.
TEST(GrowfitRun, ProbeEndsWithItsInput) {
  const run_result r = run_growfit(scratch("uhess"), {"-uhess", "-est", "-phase", "2"},
                                   "0.1\n-0.2\n", {{"vector", "1 0 0 0\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.out, "enter delta\n"), 3) << r.out;
  EXPECT_TRUE(contains(r.out, phase2));
  EXPECT_TRUE(r.has("growfit.par"));

  const run_result unreadable = run_growfit(scratch("uhess_short"), {"-uhess", "-est", "-phase", "2"},
                                            "", {{"vector", "1 0\n"}});
  ASSERT_EQ(unreadable.status, 0) << unreadable.err;
  EXPECT_TRUE(contains(unreadable.err, "couldn't read vector\n"));
  EXPECT_EQ(count_of(unreadable.out, "enter delta"), 0);
}

}  // namespace
