// The MCMC chains run end to end by small model programs: the bivariate
// normal model, whose posterior mean and covariance are known, through the
// Metropolis chain with its saved draws, their replay and a restart, and
// through the hybrid chain; the model with a parameter near its bound; and
// growfit, which reports nothing and so gets no chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chain_draws.hpp"
#include "program_runner.hpp"
#include "../../estimation/growfit_runner.hpp"

namespace {

namespace fs = std::filesystem;
using program_runner::run_result;

// mu = (1, -2), Sigma = (1 0.6; 0.6 2).
const char bivariate_data[] = "# mu\n1 -2\n# Sigma\n1 0.6\n0.6 2\n";
const double mu[2] = {1.0, -2.0};
const double sigma[2][2] = {{1.0, 0.6}, {0.6, 2.0}};

using chain_draws::batch_mean;
using chain_draws::estimate;
using chain_draws::saved_draws;

saved_draws read_saved_draws(const run_result& r, const std::string& file) {
  return chain_draws::read_saved_draws(r.text(file));
}

// The posterior means and covariances of the draws lie within 4 Monte Carlo
// standard errors of the known ones.
void expect_known_moments(const std::vector<std::vector<double>>& draws) {
  ASSERT_GE(draws.size(), 1000u);
  for (int i = 0; i < 2; ++i) {
    const estimate m = batch_mean(draws, [i](const std::vector<double>& x) { return x[i]; });
    EXPECT_LT(std::fabs(m.mean - mu[i]), 4 * m.standard_error) << "mean " << i << ": " << m.mean;
    for (int j = 0; j <= i; ++j) {
      const estimate c = batch_mean(
          draws, [i, j](const std::vector<double>& x) { return (x[i] - mu[i]) * (x[j] - mu[j]); });
      EXPECT_LT(std::fabs(c.mean - sigma[i][j]), 4 * c.standard_error)
          << "covariance " << i << j << ": " << c.mean;
    }
  }
}

fs::path run_dir(const std::string& name) { return fs::current_path() / name; }

run_result bivariate_run(const fs::path& dir, const std::vector<std::string>& args) {
  return program_runner::run_program(dir, BIVARIATE_NORMAL_PROGRAM, "bivariate_normal", args, "",
                                     {{"bivariate_normal.dat", bivariate_data}});
}

// A further run in the same directory, with its own stream files.
run_result again(const fs::path& dir, const std::vector<std::string>& args, const std::string& name) {
  return program_runner::wait_for(program_runner::start_program(dir, "bivariate_normal", args, "", name));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line after the first one that is exactly `line`.
std::string line_after(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] == line) return lines[k + 1];
  }
  return "";
}

// The objective of the bivariate model at x.
double bivariate_objective(const std::vector<double>& x) {
  const double det = sigma[0][0] * sigma[1][1] - sigma[0][1] * sigma[0][1];
  const double q0 = x[0] - mu[0], q1 = x[1] - mu[1];
  return 0.5 * (sigma[1][1] * q0 * q0 - 2 * sigma[0][1] * q0 * q1 + sigma[0][0] * q1 * q1) / det;
}

// The value lines of a section of the restart file: the line after "# name".
std::vector<double> hst_section(const std::string& hst, const std::string& heading) {
  std::istringstream in(line_after(hst, heading));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(MetropolisChain, SavesEveryTenthStateFromTheDefaultSeedWithTheKnownMoments) {
  const run_result r = bivariate_run(run_dir("chain"), {"-mcmc", "20000", "-mcsave", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(r.dir / "bivariate_normal.psv"), 4u + 2000u * 8u * 2u);
  const saved_draws d = read_saved_draws(r, "bivariate_normal.psv");
  EXPECT_EQ(d.count, 2);
  expect_known_moments(d.records);
  // The seed and the first progress report; the chain starts at the estimate.
  const std::vector<std::string> lines = lines_of(r.out);
  const auto seed = std::find(lines.begin(), lines.end(), "Initial seed value -36519");
  ASSERT_NE(seed, lines.end());
  ASSERT_GT(lines.end() - seed, 2);
  EXPECT_EQ(seed[2], " mcmc sim 1 acceptance rate 0 0");
  EXPECT_EQ(r.text("sims"), "2 20000\n");
  EXPECT_TRUE(r.has("bivariate_normal.mc2"));
  EXPECT_EQ(fs::file_size(r.dir / "bivariate_normal.ecm"), 4u * 8u);
  // The histograms are fixed after 4801 draws of the three reported values
  // and their log density.
  EXPECT_EQ(fs::file_size(r.dir / "bivariate_normal.mcm"), 4801u * 4u * 4u);
  const std::string hst = r.text("bivariate_normal.hst");
  EXPECT_EQ(line_after(hst, "# samples sizes"), "20000");
  const std::vector<std::string> hst_lines = lines_of(hst);
  for (const char* label : {"#total", "#pair[1]", "#pair[2]"}) {
    EXPECT_NE(std::find(hst_lines.begin(), hst_lines.end(), label), hst_lines.end()) << label;
  }
}

TEST(MetropolisChain, ReplayEvaluatesTheModelOncePerSavedDraw) {
  const fs::path dir = run_dir("replay");
  const run_result chain = bivariate_run(dir, {"-mcmc", "3000", "-mcsave", "10"});
  ASSERT_EQ(chain.status, 0) << chain.err;
  const saved_draws d = read_saved_draws(chain, "bivariate_normal.psv");
  ASSERT_EQ(d.records.size(), 300u);
  const run_result replay = again(dir, {"-mceval"}, "replay");
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<std::string> seen = lines_of(replay.text("bivariate_normal.mceval"));
  ASSERT_EQ(seen.size(), d.records.size());
  for (std::size_t k = 0; k < seen.size(); ++k) {
    std::istringstream in(seen[k]);
    double x1 = 0, x2 = 0;
    in >> x1 >> x2;
    EXPECT_EQ(x1, d.records[k][0]) << k;
    EXPECT_EQ(x2, d.records[k][1]) << k;
  }
}

// -mcr continues from the restart file: the chain's parameters (its first
// log density is that of the stored values), its seed and its step scaling
// come from there, and the draws are appended to the saved ones.
TEST(MetropolisChain, RestartContinuesTheChainAndAppendsItsDraws) {
  const fs::path dir = run_dir("restart");
  const run_result first = bivariate_run(dir, {"-mcmc", "20000", "-mcsave", "10"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string hst = first.text("bivariate_normal.hst");
  const std::vector<double> stored = hst_section(hst, "#current parameter values for mcmc restart");
  ASSERT_EQ(stored.size(), 2u);

  const std::vector<std::string> args = {"-mcr", "-mcmc", "10000", "-mcsave", "10"};
  const run_result second = again(dir, args, "second");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(fs::file_size(dir / "bivariate_normal.psv"), 4u + 3000u * 8u * 2u);
  const saved_draws d = read_saved_draws(second, "bivariate_normal.psv");
  EXPECT_EQ(d.count, 2);
  expect_known_moments(d.records);
  const std::string start = line_after(second.out, "Initial seed value -36519");
  EXPECT_NEAR(std::stod(start), -bivariate_objective(stored), 1e-5) << start;
  EXPECT_EQ(second.out.find("step size"), std::string::npos) << "a restart adapts nothing";

  // The same restart file gives the same draws; another seed in it others.
  const std::string appended = program_runner::read_text(dir / "bivariate_normal.psv").substr(4 + 2000 * 16);
  auto restart_with = [&](const std::string& text, const std::string& name) {
    program_runner::write_text(dir / "bivariate_normal.hst", text);
    std::string bytes = program_runner::read_text(dir / "bivariate_normal.psv");
    program_runner::write_text(dir / "bivariate_normal.psv", bytes.substr(0, 4 + 2000 * 16));
    const run_result r = again(dir, args, name);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  restart_with(hst, "same");
  EXPECT_EQ(program_runner::read_text(dir / "bivariate_normal.psv").substr(4 + 2000 * 16), appended);
  const std::string seed_line = line_after(hst, "#random nmber seed");
  std::string other_seed = hst;
  other_seed.replace(hst.find("#random nmber seed\n" + seed_line),
                     std::string("#random nmber seed\n").size() + seed_line.size(), "#random nmber seed\n12345");
  restart_with(other_seed, "seed");
  EXPECT_NE(program_runner::read_text(dir / "bivariate_normal.psv").substr(4 + 2000 * 16), appended);
  // A step scaling of 1000 rejects nearly every step.
  const std::string factor_line = line_after(hst, "# step size scaling factor");
  std::string wide = hst;
  wide.replace(hst.find("# step size scaling factor\n" + factor_line),
               std::string("# step size scaling factor\n").size() + factor_line.size(),
               "# step size scaling factor\n1000");
  const run_result scaled = restart_with(wide, "wide");
  const std::vector<std::string> lines = lines_of(scaled.out);
  const auto report = std::find(lines.begin(), lines.end(), "In write empirical covariance matrix");
  ASSERT_NE(report, lines.begin());
  EXPECT_LT(std::stod(report[-1]), 0.01);
}

TEST(MetropolisChain, RestartWithoutItsFileStartsAFreshChain) {
  const fs::path dir = run_dir("fresh");
  const run_result r = bivariate_run(dir, {"-mcr", "-mcmc", "6000", "-mcsave", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Error trying to open file ./bivariate_normal.hst\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" I am starting a new file "), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(dir / "bivariate_normal.psv"), 4u + 600u * 16u);
  EXPECT_TRUE(r.has("bivariate_normal.hst"));
}

TEST(MetropolisChain, MissingEmpiricalCovarianceEndsTheRun) {
  const run_result r = bivariate_run(run_dir("ecm"), {"-mcmc", "100", "-mcec"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error opening file ./bivariate_normal.ecm\n"), std::string::npos) << r.err;
  EXPECT_FALSE(r.has("sims"));
}

TEST(MetropolisChain, RefusedOptionsAreReportedAndTheChainRuns) {
  const run_result r = bivariate_run(run_dir("refused"), {"-mcmc", "10", "-mcrb", "12", "-mcgrope", "0.5", "-mcsave",
                                                          "0", "-mcscale", "0", "-mcpin"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* message :
       {" -mcrb argument must be integer between 1 and 9 -- using default of 5\n",
        "Invalid argument to option -mcgrope\n", " Invalid option following command line option -mcsave -- \n",
        " Invalid option following command line option -mcball -- \n ignored\n", "Illegal option with -mcpin\n"}) {
    EXPECT_NE(r.err.find(message), std::string::npos) << message << r.err;
  }
  EXPECT_FALSE(r.has("bivariate_normal.psv"));
  EXPECT_TRUE(r.has("corrtest"));
  EXPECT_NE(r.out.find(" mcmc sim 1 acceptance rate 0 0\n"), std::string::npos);
}

// The start point from a -mcpin file; the next chain's steps from the
// empirical covariance of this one's (-mcec), or from the diagonal.
TEST(MetropolisChain, StartFileAndOtherCovarianceSources) {
  const fs::path dir = run_dir("sources");
  program_runner::prepare_program_dir(dir, BIVARIATE_NORMAL_PROGRAM, "bivariate_normal",
                                      {{"bivariate_normal.dat", bivariate_data}, {"start.pin", "# x\n0.5 -1\n"}});
  const run_result pinned = again(dir, {"-mcmc", "1000", "-mcpin", "start.pin"}, "pinned");
  ASSERT_EQ(pinned.status, 0) << pinned.err;
  EXPECT_NEAR(std::stod(line_after(pinned.out, "Initial seed value -36519")), -bivariate_objective({0.5, -1.0}),
              1e-5);  // printed to 6 digits
  const run_result empirical = again(dir, {"-mcmc", "10", "-mcec"}, "empirical");
  ASSERT_EQ(empirical.status, 0) << empirical.err;
  EXPECT_NE(empirical.out.find(" mcmc sim 1 acceptance rate 0 0\n"), std::string::npos);
  const run_result diagonal = again(dir, {"-mcmc", "10", "-mcdiag", "-mcmult", "0.5"}, "diagonal");
  ASSERT_EQ(diagonal.status, 0) << diagonal.err;
  EXPECT_NE(diagonal.out.find(" Setting covariance matrix to diagonal with entries 0.5\n 0.5 0.5\n"),
            std::string::npos)
      << diagonal.out;
}

TEST(MetropolisChain, BoundedParameterNeverLeavesItsBounds) {
  const run_result r = program_runner::run_program(
      run_dir("bounded"), BOUNDED_NEAR_BOUND_PROGRAM, "bounded_near_bound", {"-mcmc", "20000", "-mcsave", "1"},
      "", {{"bounded_near_bound.dat", "# centre\n0.02\n# spread\n0.05\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const saved_draws d = read_saved_draws(r, "bounded_near_bound.psv");
  ASSERT_EQ(d.records.size(), 20000u);
  for (const auto& x : d.records) {
    ASSERT_GT(x[0], 0.0);
    ASSERT_LT(x[0], 1.0);
  }
  // The mean of the normal (0.02, 0.05) cut at 0: 0.02 + 0.05 phi(0.4)/Phi(0.4).
  const double z = 0.4;
  const double truncated_mean =
      0.02 + 0.05 * std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI) / (0.5 * std::erfc(-z / std::sqrt(2.0)));
  const estimate m = batch_mean(d.records, [](const std::vector<double>& x) { return x[0]; });
  EXPECT_LT(std::fabs(m.mean - truncated_mean), 4 * m.standard_error) << m.mean;
}

TEST(HybridChain, AcceptsMostTrajectoriesAndHasTheKnownMoments) {
  const run_result r = bivariate_run(run_dir("hybrid"), {"-hybrid", "-hyeps", "0.1", "-mcmc", "2000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const saved_draws d = read_saved_draws(r, "bivariate_normal.psv");
  EXPECT_EQ(d.count, 2);
  ASSERT_EQ(d.records.size(), 2000u);
  expect_known_moments(d.records);
  std::istringstream last(lines_of(r.out).back());
  double rate = 0;
  last >> rate;
  EXPECT_GT(rate, 0.8);
}

// -mcr always continues a Metropolis chain, -hybrid or not.
TEST(HybridChain, RestartRunsTheMetropolisChainEvenWithHybrid) {
  const run_result r = bivariate_run(run_dir("mcr_hybrid"), {"-mcr", "-hybrid", "-mcmc", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" mcmc sim 1 acceptance rate 0 0\n"), std::string::npos) << r.out;
}

// A covariance from -mcdiag (or -mcec, -mcrb) carries no scale of its own,
// so it is taken as it is: the chain on the bounded model stays finite and
// inside the bounds.
TEST(HybridChain, DiagonalCovarianceIsNotRescaled) {
  const run_result r = program_runner::run_program(
      run_dir("hybrid_diagonal"), BOUNDED_NEAR_BOUND_PROGRAM, "bounded_near_bound",
      {"-hybrid", "-mcdiag", "-mcmc", "500"}, "", {{"bounded_near_bound.dat", "# centre\n0.02\n# spread\n0.05\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const saved_draws d = read_saved_draws(r, "bounded_near_bound.psv");
  ASSERT_EQ(d.records.size(), 500u);
  for (const auto& x : d.records) {
    ASSERT_GT(x[0], 0.0);
    ASSERT_LT(x[0], 1.0);
    ASSERT_TRUE(std::isfinite(x[1]));
  }
  std::istringstream last(lines_of(r.out).back());
  double rate = 0;
  last >> rate;
  EXPECT_GT(rate, 0.5);
}

TEST(HybridChain, RefusedOptionsKeepTheirDefaults) {
  const run_result r =
      bivariate_run(run_dir("options"), {"-hybrid", "-hyeps", "-1", "-hynstep", "0", "-mcmc", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Usage -hyeps option needs number  -- ignored\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" -hynstep argument must be integer between > 0 -- using default of 10\n"),
            std::string::npos);
}

TEST(Chains, GrowfitReportsNothingAndGetsNoChain) {
  for (const char* chain : {"", "-hybrid"}) {
    std::vector<std::string> args = {"-mcmc", "100"};
    if (*chain) args.push_back(chain);
    const run_result r = growfit_test::run_growfit(run_dir(std::string("growfit") + chain), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(" You must declare at least one object of type sdreport \n"
                         " to do the mcmc calculations\n"),
              std::string::npos)
        << r.err;
    for (const char* file : {"growfit.psv", "growfit.hst", "growfit.mcm", "growfit.mc2", "growfit.ecm", "sims"}) {
      EXPECT_FALSE(r.has(file)) << chain << " " << file;
    }
  }
}

}  // namespace
