// The analyses after a random-effects fit, run end to end on the linear
// mixed model, where everything is known in closed form: the standard
// deviations of the random effects from the joint covariance of fixed and
// random effects (also for random effects within bounds, whose model values
// are not the minimiser's variables) with the log-determinant of the
// Hessian; a likelihood profile of the grand mean; and the Metropolis chain
// over the fixed effects, restarted and replayed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../three_by_three.hpp"
#include "mixed_model_data.hpp"
#include "chain_draws.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
namespace ref = linear_mixed_reference;
using namespace laplace_test;
using program_runner::run_result;

class RandomEffectsAnalyses : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    theta = ref::estimates(y);
    const auto L = [this](const std::vector<double>& t) { return ref::marginal_nll(y, t[0], t[1], t[2]); };
    H = hessian3(L, theta, 1e-4);
    S = inverse3(H);
  }

  run_result run(const fs::path& dir, const char* program, const std::string& name,
                 const std::vector<std::string>& args) {
    return program_runner::run_program(dir, program, name, args, "", {{name + ".dat", data_file(y)}});
  }

  table y;
  std::vector<double> theta;  // the maximum likelihood estimates
  matrix3 H;                  // the Hessian of the marginal objective there
  matrix3 S;                  // its inverse, the covariance of the estimates
};

// The value and standard deviation on row `index` of a ".std" report.
std::vector<double> std_row(const std::string& report, int index) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int i = 0;
    std::string label;
    double v = 0.0, sd = 0.0;
    if (words >> i >> label >> v >> sd && i == index) return {v, sd};
  }
  return {};
}

double number_after(const std::string& text, const std::string& head) {
  const std::size_t at = text.find(head);
  return at == std::string::npos ? NAN : std::stod(text.substr(at + head.size()));
}

struct program_case {
  const char* path;
  const char* name;
};

// The random effect u(1) is its conditional mean at the estimates, and its
// variance in the joint covariance is D S D' + var(u(1) | y), D the
// derivative of the conditional mean by the fixed effects. The log-
// determinant is that of H: the fixed effects are unbounded, so their model
// values are the minimiser's variables, and a random effect's bound plays no
// part in it.
TEST_F(RandomEffectsAnalyses, StandardDeviationsOfRandomEffectsComeFromTheJointCovariance) {
  for (const program_case& c : {program_case{LINEAR_MIXED_PROGRAM, "linear_mixed"},
                                program_case{BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts"}}) {
    SCOPED_TRACE(c.name);
    const run_result r = run(fs::current_path() / c.name, c.path, c.name, {"-crit", "1e-8"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = r.text(std::string(c.name) + ".std");
    const std::vector<double> mu = std_row(report, 1);
    const std::vector<double> u1 = std_row(report, 4);
    ASSERT_EQ(mu.size(), 2u);
    ASSERT_EQ(u1.size(), 2u);
    EXPECT_NEAR(mu[1], std::sqrt(S[0][0]), 1e-4 * mu[1]);

    std::vector<double> D(3);
    for (int k = 0; k < 3; ++k) {
      std::vector<double> up = theta, down = theta;
      up[k] += 1e-6;
      down[k] -= 1e-6;
      D[k] = (ref::conditional_mean(y[0], up[0], up[1], up[2]) -
              ref::conditional_mean(y[0], down[0], down[1], down[2])) / 2e-6;
    }
    const std::vector<double> SD = times3(S, D);
    const double var_u1 = D[0] * SD[0] + D[1] * SD[1] + D[2] * SD[2] +
                          ref::conditional_variance(y[0], theta[1], theta[2]);
    EXPECT_NEAR(u1[0], ref::conditional_mean(y[0], theta[0], theta[1], theta[2]), 1e-4);
    EXPECT_NEAR(u1[1], std::sqrt(var_u1), 1e-4 * u1[1]);

    const double ld = number_after(r.text(std::string(c.name) + ".cor"),
                                   " The logarithm of the determinant of the hessian = ");
    EXPECT_NEAR(ld, std::log(determinant3(H)), 1e-3);
  }
}

// The profile of the grand mean: every point re-fitted through the Laplace
// approximation, so its 95% limits lie about two standard deviations of the
// estimate either side of it, a little more with the variances estimated
// too (a profile of the joint objective at the random effects' mode would
// not).
TEST_F(RandomEffectsAnalyses, ProfileOfTheGrandMeanBracketsTheEstimate) {
  const run_result r = run(fs::current_path() / "profile", BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts",
                           {"-crit", "1e-8", "-lprof"});
  ASSERT_EQ(r.status, 1) << r.err;  // a profile run ends so
  ASSERT_TRUE(r.has("grand_me.plt")) << r.err;
  std::istringstream plot(r.text("grand_me.plt"));
  double lower = NAN, upper = NAN;
  for (std::string line; std::getline(plot, line);) {
    std::istringstream words(line);
    double level = 0.0;
    if (words >> level >> lower >> upper && level == 0.95) break;  // the profile's own limits come first
  }
  const double sd = std::sqrt(S[0][0]);
  EXPECT_GT(theta[0] - lower, 1.5 * sd) << lower;
  EXPECT_LT(theta[0] - lower, 2.5 * sd) << lower;
  EXPECT_GT(upper - theta[0], 1.5 * sd) << upper;
  EXPECT_LT(upper - theta[0], 2.5 * sd) << upper;
}

using chain_draws::read_saved_draws;
using chain_draws::saved_draws;

// The chain moves the three fixed effects, but each saved record holds all
// 33 values (the random effects at their mode): the header says 33, a
// restart finds its records of that length and appends, and the replay
// reads whole records, one model evaluation each.
TEST_F(RandomEffectsAnalyses, ChainRestartAppendsItsDrawsAndTheReplayReadsWholeRecords) {
  const fs::path dir = fs::current_path() / "chain";
  const std::vector<std::string> chain = {"-crit", "1e-8", "-mcmc", "500", "-mcsave", "5"};
  const run_result first = run(dir, BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts", chain);
  ASSERT_EQ(first.status, 0) << first.err;
  const saved_draws before = read_saved_draws(first.text("bounded_intercepts.psv"));
  EXPECT_EQ(before.count, 3 + groups);
  EXPECT_EQ(before.records.size(), 100u);
  EXPECT_EQ(before.trailing_bytes, 0u);

  std::vector<std::string> restart = chain;
  restart.insert(restart.begin(), "-mcr");
  const run_result second =
      program_runner::wait_for(program_runner::start_program(dir, "bounded_intercepts", restart, "", "restart"));
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("I am starting a new file"), std::string::npos) << second.err;
  const saved_draws after = read_saved_draws(second.text("bounded_intercepts.psv"));
  EXPECT_EQ(after.count, 3 + groups);
  ASSERT_EQ(after.records.size(), 200u);
  EXPECT_EQ(after.trailing_bytes, 0u);
  for (std::size_t k = 0; k < before.records.size(); ++k) ASSERT_EQ(after.records[k], before.records[k]) << k;

  const run_result replay =
      program_runner::wait_for(program_runner::start_program(dir, "bounded_intercepts", {"-mceval"}, "", "replay"));
  ASSERT_EQ(replay.status, 0) << replay.err;
  std::istringstream seen(replay.text("bounded_intercepts.mceval"));
  std::size_t k = 0;
  for (std::string line; std::getline(seen, line); ++k) {
    ASSERT_LT(k, after.records.size());
    std::istringstream words(line);
    std::vector<double> v(4);
    words >> v[0] >> v[1] >> v[2] >> v[3];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], after.records[k][i]) << "draw " << k << " value " << i;
    // The random effect goes through its bound transform and back.
    EXPECT_NEAR(v[3], after.records[k][3], 1e-12) << "draw " << k;
  }
  EXPECT_EQ(k, after.records.size());
}

// Six groups of five, the first group's responses about 3 above the rest:
// its random effect's mode lies beyond the bound 2, at the bound. At some
// proposals the evaluation fails (the Newton steps meet the bound's zero
// slope), and those proposals are rejected while the chain goes on, every
// saved state a proper one.
TEST_F(RandomEffectsAnalyses, ChainRejectsProposalsWhoseEvaluationFailsAtABound) {
  const char data[] =
      "6\n5\n"
      "5.5000 3.7549 5.2939 4.2927 4.2908\n"
      "2.5759 2.4155 3.0335 3.3513 2.4252\n"
      "1.0150 1.5006 1.4435 0.7282 0.5872\n"
      "0.4956 0.5486 0.4303 0.7418 -0.3819\n"
      "1.6507 2.0611 0.7833 1.1404 -0.1519\n"
      "-0.5092 0.1127 2.1294 -0.5131 1.8870\n";
  const run_result r = program_runner::run_program(fs::current_path() / "bound", BOUNDED_INTERCEPTS_PROGRAM,
                                                   "bounded_intercepts", {"-mcmc", "500", "-mcsave", "5"}, "",
                                                   {{"bounded_intercepts.dat", data}});
  ASSERT_EQ(r.status, 0) << r.err;
  const saved_draws d = read_saved_draws(r.text("bounded_intercepts.psv"));
  EXPECT_EQ(d.count, 3 + 6);
  ASSERT_EQ(d.records.size(), 100u);
  for (const std::vector<double>& record : d.records) {
    for (double v : record) ASSERT_TRUE(std::isfinite(v));
    EXPECT_LE(std::fabs(record[3]), 2.0);
  }
}

// A chain whose start point has no value (log_sigma = -800 makes every
// residual's term infinite) ends the run naming the chain, not a phase.
TEST_F(RandomEffectsAnalyses, ChainStartWithoutAValueEndsTheRunNamingTheChain) {
  std::string start = "1.5 -800 0";
  for (int i = 0; i < groups; ++i) start += " 0";
  const run_result r = program_runner::run_program(
      fs::current_path() / "start", BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts",
      {"-mcmc", "100", "-mcpin", "start.pin"}, "", {{"bounded_intercepts.dat", data_file(y)}, {"start.pin", start}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error -- the objective function cannot be evaluated at the start point of the MCMC chain\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
