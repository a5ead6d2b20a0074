// The MCMC chains of random-effects models. On known_variances, whose joint
// posterior of the mean and the random effects is normal and known in
// closed form, the chains that sample the random effects too (-mcmc2, and
// -mcmc2 -hybrid) draw from it. And the empirical covariance a chain writes
// is that of the vector it samples (the fixed effects under -mcmc, fixed and
// random effects under -mcmc2), which -mcec makes the next chain's proposal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chain_draws.hpp"
#include "mixed_model_data.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using chain_draws::batch_mean;
using chain_draws::estimate;
using program_runner::run_result;

// Four groups of five responses; sigma 1 and tau 0.7 are data.
const std::vector<std::vector<double>> responses = {{2.816, 0.635, 2.559, 1.307, 1.305},
                                                    {2.987, 2.787, 3.559, 3.957, 2.799},
                                                    {0.938, 1.545, 1.473, 0.579, 0.403},
                                                    {0.123, 0.189, 0.041, 0.43, -0.974}};
const double sigma = 1.0;
const double tau = 0.7;

std::string known_variances_data() {
  std::ostringstream out;
  out << responses.size() << "\n" << responses[0].size() << "\n" << sigma << "\n" << tau << "\n";
  for (const auto& row : responses) {
    for (double v : row) out << v << " ";
    out << "\n";
  }
  return out.str();
}

// The posterior of mu under a flat prior: the group means ybar_i are
// N(mu, tau^2 + sigma^2/n) given mu, so mu ~ N(mean of the ybar_i,
// (tau^2 + sigma^2/n)/G). Given mu, u_i ~ N(k (ybar_i - mu), v) with
// k = n tau^2/(sigma^2 + n tau^2) and v = 1/(1/tau^2 + n/sigma^2).
struct normal_moments {
  double mean;
  double variance;
};

std::vector<normal_moments> posterior_of_mu_and_u1() {
  const double n = static_cast<double>(responses[0].size());
  const double groups = static_cast<double>(responses.size());
  std::vector<double> ybar;
  for (const auto& row : responses) ybar.push_back(linear_mixed_reference::group_mean(row));
  double mu = 0.0;
  for (double m : ybar) mu += m / groups;
  const double var_mu = (tau * tau + sigma * sigma / n) / groups;
  const double k = n * tau * tau / (sigma * sigma + n * tau * tau);
  const double v = 1.0 / (1.0 / (tau * tau) + n / (sigma * sigma));
  return {{mu, var_mu}, {k * (ybar[0] - mu), v + k * k * var_mu}};
}

run_result run(const fs::path& dir, const char* program, const std::string& name, const std::string& data,
               const std::vector<std::string>& args) {
  return program_runner::run_program(dir, program, name, args, "", {{name + ".dat", data}});
}

run_result again(const fs::path& dir, const std::string& name, const std::vector<std::string>& args) {
  return program_runner::wait_for(program_runner::start_program(dir, name, args, "", "again"));
}

// The mean and the variance of mu (value 0 of a record) and of u(1)
// (value 1) within 4 Monte Carlo standard errors of the posterior's.
void expect_normal_posterior(const std::vector<std::vector<double>>& draws) {
  ASSERT_GE(draws.size(), 2000u);
  const std::vector<normal_moments> want = posterior_of_mu_and_u1();
  for (int i = 0; i < 2; ++i) {
    const normal_moments w = want[i];
    const estimate m = batch_mean(draws, [i](const std::vector<double>& x) { return x[i]; });
    EXPECT_LT(std::fabs(m.mean - w.mean), 4 * m.standard_error)
        << "mean " << i << ": " << m.mean << " not " << w.mean;
    const estimate v =
        batch_mean(draws, [i, w](const std::vector<double>& x) { return (x[i] - w.mean) * (x[i] - w.mean); });
    EXPECT_LT(std::fabs(v.mean - w.variance), 4 * v.standard_error)
        << "variance " << i << ": " << v.mean << " not " << w.variance;
  }
}

TEST(RandomEffectsChains, MetropolisChainOverMeanAndRandomEffectsDrawsTheirNormalPosterior) {
  const run_result r = run(fs::current_path() / "metropolis", KNOWN_VARIANCES_PROGRAM, "known_variances",
                           known_variances_data(), {"-mcmc2", "20000", "-mcsave", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  chain_draws::saved_draws d = chain_draws::read_saved_draws(r.text("known_variances.psv"));
  ASSERT_EQ(d.count, 5);
  ASSERT_EQ(d.records.size(), 20000u);
  // Past the draws whose step is still adapted.
  d.records.erase(d.records.begin(), d.records.begin() + 2500);
  expect_normal_posterior(d.records);
}

TEST(RandomEffectsChains, HybridChainOverMeanAndRandomEffectsDrawsTheirNormalPosterior) {
  const run_result r = run(fs::current_path() / "hybrid", KNOWN_VARIANCES_PROGRAM, "known_variances",
                           known_variances_data(), {"-mcmc2", "5000", "-hybrid"});
  ASSERT_EQ(r.status, 0) << r.err;
  const chain_draws::saved_draws d = chain_draws::read_saved_draws(r.text("known_variances.psv"));
  ASSERT_EQ(d.count, 5);
  ASSERT_EQ(d.records.size(), 5000u);
  expect_normal_posterior(d.records);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line next to the first one that is exactly `line`: after it (step 1)
// or before it (step -1).
std::string line_next_to(const std::string& text, const std::string& line, int step) {
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t other = k + step;
    if (lines[k] == line && other < lines.size()) return lines[other];
  }
  return "";
}

struct chain_case {
  const char* program;
  const char* name;
  std::string data;
  const char* chain;
  int sampled;  // the length of the sampled vector
};

// The first chain prints the eigenvalues of the covariance it writes; the
// second prints those of its proposal's covariance, before its seed. The
// parameters are unbounded, so their scale is 1 and the two are one matrix.
TEST(RandomEffectsChains, EmpiricalCovarianceIsOfTheSampledVectorAndShapesTheNextChain) {
  const std::vector<chain_case> cases = {
      {BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts", laplace_test::data_file(laplace_test::simulate()),
       "-mcmc", 3},
      {KNOWN_VARIANCES_PROGRAM, "known_variances", known_variances_data(), "-mcmc2", 5},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.chain);
    const fs::path dir = fs::current_path() / (std::string("ecm_") + c.name);
    const std::string ecm = std::string(c.name) + ".ecm";
    const std::uintmax_t ecm_bytes = static_cast<std::uintmax_t>(c.sampled * c.sampled) * sizeof(double);
    const run_result first = run(dir, c.program, c.name, c.data, {"-crit", "1e-8", c.chain, "500"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(fs::file_size(dir / ecm), ecm_bytes);
    const std::string written = line_next_to(first.out, "In write empirical covariance matrix", 1);
    ASSERT_FALSE(written.empty()) << first.out;

    const run_result second = again(dir, c.name, {"-crit", "1e-8", "-mcec", c.chain, "500"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(line_next_to(second.out, "Initial seed value -36519", -1), written);
    EXPECT_EQ(fs::file_size(dir / ecm), ecm_bytes);
  }
}

}  // namespace
