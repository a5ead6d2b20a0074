// The proposal covariance files: the empirical covariance written and read
// back, its reader's stops on a missing or short file, the covariance file's
// count test, the correlation reduction of -mcrb, the Hessian with its
// damped diagonal, and the interrupt question of the chains.
#include <cmath>
#include <quillet.hpp>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;
using ProposalCovarianceFiles = analysis;
using ProposalCovarianceFilesDeathTest = analysis;

dmatrix square(const matrix& rows) {
  const int n = static_cast<int>(rows.size());
  dmatrix m(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = rows[i - 1][j - 1];
  return m;
}

// int32 n and the rows, as the Hessian file and P".bgs" begin.
void write_counted(const char* name, const matrix& rows) {
  byte_writer w;
  w.i32(static_cast<int>(rows.size()));
  for (const auto& row : rows)
    for (double x : row) w.f64(x);
  write_file(name, w.bytes());
}

TEST_F(ProposalCovarianceFiles, EmpiricalCovarianceIsWrittenAndReadBackExactly) {
  // Draws (1, 2), (3, 2), (2, 5): mean (2, 3).
  dvector sum = make_point(1, {6.0, 9.0});
  dmatrix sumsq = square({{14.0, 18.0}, {18.0, 33.0}});
  adstring name("model");
  testing::internal::CaptureStdout();
  write_empirical_covariance_matrix(3, sum, sumsq, name);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "In write empirical covariance matrix\n");
  EXPECT_EQ(read_file("model.ecm").size(), 4u * 8u);
  dmatrix S(1, 2, 1, 2);
  read_empirical_covariance_matrix(2, S, adstring());
  EXPECT_EQ(S(1, 1), 14.0 / 3 - 4.0);
  EXPECT_EQ(S(1, 2), 18.0 / 3 - 6.0);
  EXPECT_EQ(S(2, 2), 33.0 / 3 - 9.0);
}

TEST_F(ProposalCovarianceFilesDeathTest, UnusableFilesEndTheRun) {
  dmatrix S(1, 2, 1, 2);
  EXPECT_FATAL_ENDING(read_empirical_covariance_matrix(2, S, adstring()), 1, "Error opening file model.ecm\n");
  write_file("model.ecm", byte_writer().f64(1).f64(0).f64(0).bytes());
  EXPECT_FATAL_ENDING(read_empirical_covariance_matrix(2, S, adstring()), 1,
                      "Error reading the empirical covariance matrix from file model.ecm\n");
  int flag = 0;
  dvector scale(1, 2);
  EXPECT_FATAL_ENDING(read_covariance_matrix(S, 2, flag, scale), 1,
                      "Error trying to open file quillet.cov  for reading\n");
  write_file("quillet.cov", binary_file(3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0, {1, 1, 1}));
  EXPECT_FATAL_ENDING(read_covariance_matrix(S, 2, flag, scale), 1,
                      "Incorrect number of independent variables in file model.cov\n");
}

TEST_F(ProposalCovarianceFiles, CovarianceFileGivesItsMatrixFlagAndScale) {
  write_file("quillet.cov", binary_file(2, {{2, 0.5}, {0.5, 1}}, 1, {0.25, 3}));
  dmatrix S(1, 2, 1, 2);
  int flag = 0;
  dvector scale(1, 2);
  read_covariance_matrix(S, 2, flag, scale);
  EXPECT_EQ(S(1, 2), 0.5);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(scale(2), 3.0);
  int n = 0;
  const dvector old = read_old_scale(n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(old(1), 0.25);
}

// The covariance (1, r sqrt 2; r sqrt 2, 2) from its Hessian: with r = 0.5
// no entry of the scaled Cholesky rows reaches 1 and the covariance comes
// back as it was; with r = 0.9 the entry t = r/sqrt(1 - r^2) of row 2 becomes
// t^p, so the correlation becomes sqrt(t^2p/(1 + t^2p)). Powers outside
// (0, 1) are 0.5.
TEST_F(ProposalCovarianceFiles, ReducedCorrelationsOfTheHessiansCovariance) {
  const struct {
    double r;
    double power;
    double expected;
  } cases[] = {{0.5, 0.5, 0.5}, {0.9, 0.5, 0.0}, {0.9, 0.3, 0.0}, {0.9, 0.0, 0.0}, {0.9, 1.0, 0.0}, {0.9, -3.0, 0.0}};
  for (const auto& c : cases) {
    const double c12 = c.r * std::sqrt(2.0);
    write_counted("quillet.hes", inverse({{1.0, c12}, {c12, 2.0}}));
    dmatrix S(1, 2, 1, 2);
    read_hessian_matrix_and_scale1(2, S, c.power, 0);
    double expected = c.expected;
    if (c.r == 0.9) {
      const double p = c.power > 0 && c.power < 1 ? c.power : 0.5;
      const double t = std::pow(c.r / std::sqrt(1 - c.r * c.r), p);
      expected = t / std::sqrt(1 + t * t);
    }
    EXPECT_NEAR(S(1, 1), 1.0, 1e-12) << c.r << " " << c.power;
    EXPECT_NEAR(S(2, 2), 2.0, 1e-12) << c.r << " " << c.power;
    EXPECT_NEAR(S(1, 2) / std::sqrt(2.0), expected, 1e-12) << c.r << " " << c.power;
    EXPECT_NEAR(S(2, 1), S(1, 2), 1e-12);
  }
  EXPECT_NE(read_file("corrtest").find("modified corr matrix\n"), std::string::npos);
  // P".bgs" holds the covariance itself.
  write_counted("model.bgs", {{1.0, 0.5 * std::sqrt(2.0)}, {0.5 * std::sqrt(2.0), 2.0}});
  dmatrix S(1, 2, 1, 2);
  read_hessian_matrix_and_scale1(2, S, 0.5, 1);
  EXPECT_NEAR(S(1, 2), 0.5 * std::sqrt(2.0), 1e-12);
}

// A file of fewer exponents than parameters damps only what it has.
TEST_F(ProposalCovarianceFiles, HessianDiagonalIsDampedByTheExponentsBeforeInversion) {
  write_counted("quillet.hes", {{4.0, 1.0}, {1.0, 2.0}});
  write_file("model.bvs", "# exponents\n0.1\n");
  dmatrix S(1, 2, 1, 2);
  testing::internal::CaptureStdout();
  read_hessian_matrix_and_scale(2, S, dvector());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 22), "Smallest eigenvalue = ");
  EXPECT_NEAR(std::stod(out.substr(22)), 3.0 - std::sqrt(2.0), 1e-5);
  const matrix damped = inverse({{4.0 / std::pow(10.0, 0.1), 1.0}, {1.0, 2.0}});
  EXPECT_NEAR(S(1, 1), damped[0][0], 1e-12);
  EXPECT_NEAR(S(1, 2), damped[0][1], 1e-12);
  EXPECT_NEAR(S(2, 2), damped[1][1], 1e-12);
}

TEST_F(ProposalCovarianceFiles, InterruptAsksOnceAndQStops) {
  const struct {
    bool flag;
    const char* input;
    int stop;
    std::streamoff read;
  } cases[] = {{false, "q", 0, 0}, {true, "q", 1, 1}, {true, "Q", 1, 1}, {true, "n", 0, 1}, {true, "", 0, 0}};
  for (const auto& c : cases) {
    std::istringstream answers(c.input);
    std::streambuf* const keep = std::cin.rdbuf(answers.rdbuf());
    std::cin.clear();
    ctlc_flag = c.flag ? 1 : 0;
    EXPECT_EQ(user_stop(), c.stop) << c.input;
    EXPECT_EQ(ctlc_flag, 0) << c.input;
    if (c.read) {
      EXPECT_EQ(answers.tellg(), c.read) << c.input;
    }
    std::cin.rdbuf(keep);
    std::cin.clear();
  }
}

}  // namespace
