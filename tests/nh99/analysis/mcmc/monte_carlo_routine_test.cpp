// The Monte Carlo routine: run end to end by the normal-sample model program
// after its fit (the draws it sees against the same draws made here from the
// seed, the estimate and the covariance file; the seed and count asked for
// or their defaults), and in-process its return without reported quantities
// and its stops on an unusable covariance file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "program_runner.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;
using program_runner::run_result;

const char sample_data[] = "# n\n8\n# y\n4.1 5.3 3.8 6.2 5.0 4.4 5.9 4.7\n";

run_result monte_carlo_run(const std::string& name, const std::string& input) {
  return program_runner::run_program(fs::current_path() / name, NORMAL_SAMPLE_PROGRAM,
                                     "normal_sample", {}, input,
                                     {{"normal_sample.dat", sample_data}});
}

// The draws the model saw: (mu, log sigma) a line, the estimate first.
matrix draws_of(const run_result& r) {
  matrix d;
  for (const std::string& line : lines_of(r.text("normal_sample.draws"))) d.push_back(numbers_of(line));
  return d;
}

// The draws the routine makes from the seed around the estimate: each
// element of y from the mixture kind a uniform number picks, the step
// sd * (L y) with L the Cholesky factor of the correlation. Both parameters
// are unbounded and unscaled, so the covariance file holds their covariance.
matrix expected_draws(long seed, int count, const std::vector<double>& estimate,
                      const matrix& cov) {
  const double sd1 = std::sqrt(cov[0][0]), sd2 = std::sqrt(cov[1][1]);
  const double r = cov[0][1] / (sd1 * sd2);
  better_rand(seed);
  matrix d;
  dvector y(1, 2);
  for (int k = 0; k < count; ++k) {
    const double u = better_rand(seed);
    const int kind = u < 0.05 ? 1 : u < 0.5 ? 2 : 0;
    double a = 0.0, b = 0.0, c = 0.0;
    multivariate_mixture(y, 2, seed, a, b, c, kind);
    const double dev1 = y(1), dev2 = r * y(1) + std::sqrt(1.0 - r * r) * y(2);
    d.push_back({estimate[0] + sd1 * dev1, estimate[1] + sd2 * dev2});
  }
  return d;
}

matrix covariance_of(const run_result& r) {
  const result_file f = read_result_file(r.dir / "quillet.cov", 2);
  EXPECT_EQ(f.count, 2);
  return f.rows;
}

void expect_draws(const matrix& actual, const matrix& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < actual.size(); ++k) {
    ASSERT_EQ(actual[k].size(), 2u) << "draw " << k;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(actual[k][i], expected[k][i], 1e-12 * (1.0 + std::fabs(expected[k][i])))
          << "draw " << k << " parameter " << i;
    }
  }
}

TEST(MonteCarloRoutine, DrawsTheNumberAskedForFromTheSeedGiven) {
  const run_result r = monte_carlo_run("asked", "5\n10\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Enter value for seed\nEnter number of simulations\n"), std::string::npos);
  const matrix draws = draws_of(r);
  ASSERT_EQ(draws.size(), 11u);  // the estimate, then the draws

  // The estimate: the sample mean and the log of its root mean square.
  const std::vector<double> y = {4.1, 5.3, 3.8, 6.2, 5.0, 4.4, 5.9, 4.7};
  double mean = 0.0, ss = 0.0;
  for (double v : y) mean += v / 8.0;
  for (double v : y) ss += (v - mean) * (v - mean);
  EXPECT_NEAR(draws[0][0], mean, 1e-5);
  EXPECT_NEAR(draws[0][1], 0.5 * std::log(ss / 8.0), 1e-5);

  const matrix cov = covariance_of(r);
  expect_draws(matrix(draws.begin() + 1, draws.end()), expected_draws(-5, 10, draws[0], cov));

  // "chol2": the Cholesky factor of the correlation matrix.
  const double rho = cov[0][1] / std::sqrt(cov[0][0] * cov[1][1]);
  const std::vector<std::string> chol = lines_of(r.text("chol2"));
  ASSERT_EQ(chol.size(), 2u);
  const std::vector<double> row1 = numbers_of(chol[0]), row2 = numbers_of(chol[1]);
  ASSERT_EQ(row1.size(), 2u);
  ASSERT_EQ(row2.size(), 2u);
  EXPECT_EQ(row1[0], 1.0);
  EXPECT_EQ(row1[1], 0.0);
  EXPECT_NEAR(row2[0], rho, 1e-6);
  EXPECT_NEAR(row2[1], std::sqrt(1.0 - rho * rho), 1e-6);
  ASSERT_TRUE(r.has("quillet.tmp"));
  EXPECT_EQ(fs::file_size(r.dir / "quillet.tmp"), 0u);
}

TEST(MonteCarloRoutine, NothingEnteredTakesTheDefaultSeedAndCount) {
  const run_result r = monte_carlo_run("defaults", "");
  ASSERT_EQ(r.status, 0) << r.err;
  const matrix draws = draws_of(r);
  ASSERT_EQ(draws.size(), 501u);
  expect_draws(matrix(draws.begin() + 1, draws.end()),
               expected_draws(-33517, 500, draws[0], covariance_of(r)));
}

using MonteCarloInProcess = analysis;
using MonteCarloInProcessDeathTest = analysis;

TEST_F(MonteCarloInProcess, ModelWithoutReportedQuantitiesReturnsAtOnce) {
  vector_model m(2);
  std::istringstream answers("5\n10\n");
  std::streambuf* const keep = std::cin.rdbuf(answers.rdbuf());
  testing::internal::CaptureStdout();
  m.monte_carlo_routine();
  const std::string out = testing::internal::GetCapturedStdout();
  std::cin.rdbuf(keep);
  EXPECT_EQ(out, "");
  EXPECT_EQ(initial_params::mc_phase, 0);
  EXPECT_EQ(answers.tellg(), 0);
  EXPECT_FALSE(fs::exists("chol2"));
  EXPECT_FALSE(fs::exists("quillet.tmp"));
}

// The covariance file must hold the model's 3 parameters: a file that is
// missing is reported and then fails that test; a short matrix stops too.
TEST_F(MonteCarloInProcessDeathTest, UnusableCovarianceFileEndsTheProcess) {
  struct row {
    const char* name;
    std::string bytes;  // empty: no file
    const char* message;
  };
  const row rows[] = {
      {"missing", "",
       "Error trying to open file quillet.cov for reading\n"
       "Incorrect number of independent variables in filequillet.cov\n"},
      {"other count", byte_writer().i32(2).f64(1).f64(0).f64(0).f64(1).bytes(),
       "Incorrect number of independent variables in filequillet.cov\n"},
      {"short matrix", byte_writer().i32(3).f64(1).f64(0).f64(0).bytes(),
       "error reading covariance matrix from quillet.cov\n"},
  };
  for (const row& r : rows) {
    fs::remove("quillet.cov");
    if (!r.bytes.empty()) write_file("quillet.cov", r.bytes);
    quadratic_model m(true);
    EXPECT_FATAL_ENDING(m.monte_carlo_routine(), 1, r.message) << r.name;
    program_test::reset_model_registries();
  }
}

}  // namespace
