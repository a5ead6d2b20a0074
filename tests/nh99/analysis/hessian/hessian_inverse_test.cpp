// The Hessian inversion on Hessian files written by the test: symmetrising,
// the eigenvalue warning and the stop on a covariance that is not positive
// definite (also with the output hook silenced), an indefinite Hessian whose
// inverse is accepted, -spmin's negative directions, -eigvec's report and
// its covariance, the eigenvector cross products, zero rows, and the
// readers' stops on a wrong count or a short file.
#include <gtest/gtest.h>

#include "fatal_expect.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;

class HessianInverse : public analysis {
 protected:
  void write_hessian(const matrix& h, int count = -1) {
    const int n = static_cast<int>(h.size());
    write_file("quillet.hes",
               binary_file(count < 0 ? n : count, h, 0, std::vector<double>(n, 1.0)));
  }
  matrix covariance(int n) { return read_result_file("quillet.cov", n).rows; }
};

using HessianInverseDeathTest = HessianInverse;

const matrix indefinite = {{-1.0 / 3.0, 2.0 / 3.0}, {2.0 / 3.0, -1.0 / 3.0}};

TEST_F(HessianInverse, AsymmetricPairIsInvertedAsItsMean) {
  vector_model m(2);
  write_hessian({{2.0, 1.0}, {3.0, 4.0}});
  m.hess_inv();
  const matrix c = covariance(2);
  const matrix expected = inverse({{2.0, 2.0}, {2.0, 4.0}});
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(c[i][j], expected[i][j], 1e-14);
  EXPECT_EQ(fs::file_size("quillet.cov"), 4u + 8u * 4u + 4u + 8u * 2u);
}

// [[1,2],[2,1]] has eigenvalues -1 and 3 and an inverse with diagonal -1/3.
TEST_F(HessianInverseDeathTest, NegativeCovarianceDiagonalWarnsAndStops) {
  vector_model m(2);
  write_hessian({{1.0, 2.0}, {2.0, 1.0}});
  EXPECT_FATAL_STDOUT(m.hess_inv(), 1,
                      "Warning -- Hessian does not appear to be positive definite\n"
                      "Hessian does not appear to be positive definite\n");
}

TEST_F(HessianInverseDeathTest, StopMessageReachesStandardErrorWithoutTheOutputHook) {
  vector_model m(2);
  write_hessian({{1.0, 2.0}, {2.0, 1.0}});
  ad_printf = nullptr;
  EXPECT_FATAL(m.hess_inv(), 1, "Hessian does not appear to be positive definite\n");
}

TEST_F(HessianInverse, IndefiniteHessianWithPositiveInverseDiagonalWarnsAndGoesOn) {
  vector_model m(2);
  write_hessian(indefinite);
  testing::internal::CaptureStdout();
  m.hess_inv();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning -- Hessian does not appear to be positive definite\n");
  EXPECT_EQ(function_minimizer::negative_eigenvalue_flag, 1);
  EXPECT_EQ(m.spminflag, 0);
  const matrix c = covariance(2);
  EXPECT_NEAR(c[0][0], 1.0, 1e-14);
  EXPECT_NEAR(c[0][1], 2.0, 1e-14);
  EXPECT_NEAR(c[1][0], 2.0, 1e-14);
  EXPECT_NEAR(c[1][1], 1.0, 1e-14);
}

TEST_F(HessianInverse, SpminRecordsTheNegativeDirectionsAndWritesNoCovariance) {
  vector_model m(2);
  write_hessian(indefinite);
  set_command_line({"model", "-spmin"});
  testing::internal::CaptureStdout();
  m.hess_inv();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(m.spminflag, 1);
  EXPECT_EQ(function_minimizer::negative_eigenvalue_flag, 0);
  EXPECT_FALSE(fs::exists("quillet.cov"));
  ASSERT_NE(m.negdirections, nullptr);
  const dmatrix& d = *m.negdirections;
  ASSERT_EQ(d.rowmin(), 1);
  ASSERT_EQ(d.rowmax(), 1);
  // The direction of eigenvalue -1 is (1, -1) / sqrt 2, up to its sign.
  EXPECT_NEAR(std::fabs(d(1, 1)), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d(1, 1) + d(1, 2), 0.0, 1e-12);

  // Sorted eigenvalues; unsorted ones; the eigenvector rows; q_k and l_k.
  const std::vector<std::string> eva = lines_of(read_file("model.eva"));
  ASSERT_EQ(eva.size(), 6u);
  const std::vector<double> sorted = numbers_of(eva[0]);
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_NEAR(sorted[0], -1.0, 1e-9);  // written with 10 digits
  EXPECT_NEAR(sorted[1], 1.0 / 3.0, 1e-9);
  EXPECT_EQ(eva[0], "   -1.000000000   0.3333333333");
  const std::vector<double> eigs = numbers_of(eva[1]);
  for (int k = 0; k < 2; ++k) {
    const std::vector<double> ql = numbers_of(eva[4 + k]);
    ASSERT_EQ(ql.size(), 2u);
    EXPECT_NEAR(ql[0], eigs[k], 1e-9);  // e' H e of a unit eigenvector
    EXPECT_NEAR(ql[1], 1.0, 1e-9);
  }
}

TEST_F(HessianInverse, SpminWithPositiveDefiniteHessianInvertsWithoutDiagonalCheck) {
  vector_model m(2);
  write_hessian({{2.0, 0.0}, {0.0, 4.0}});
  set_command_line({"model", "-spmin"});
  m.hess_inv();
  EXPECT_EQ(m.spminflag, 0);
  EXPECT_EQ(m.negdirections, nullptr);
  const matrix c = covariance(2);
  EXPECT_DOUBLE_EQ(c[0][0], 0.5);
  EXPECT_DOUBLE_EQ(c[1][1], 0.25);
}

// The covariance file always holds the inverse, also when -eigvec has found
// a direction of negative curvature.
TEST_F(HessianInverse, EigvecWithNegativeCurvatureStillWritesTheInverse) {
  vector_model m(2);
  write_hessian(indefinite);
  set_command_line({"model", "-eigvec"});
  testing::internal::CaptureStdout();
  m.hess_inv();
  testing::internal::GetCapturedStdout();
  const matrix c = covariance(2);
  EXPECT_NEAR(c[0][0], 1.0, 1e-14);
  EXPECT_NEAR(c[0][1], 2.0, 1e-14);
  // No Cholesky report for a covariance that is not positive definite.
  EXPECT_EQ(read_file("model.eva").find("choleski"), std::string::npos);
}

TEST_F(HessianInverse, EigvecAndCrossWriteTheCholeskyAndCrossProductReports) {
  vector_model m(2);
  write_hessian({{4.0, 2.0}, {2.0, 3.0}});
  set_command_line({"model", "-eigvec", "-cross"});
  m.hess_inv();
  const std::vector<std::string> eva = lines_of(read_file("model.eva"));
  // 1 sorted, 1 unsorted, 2 eigenvector rows, 2 curvature lines, blank, the
  // cross-product title, 2 rows, the Cholesky title, 2 rows, the second
  // title, 2 rows.
  ASSERT_EQ(eva.size(), 16u);
  EXPECT_EQ(eva[6], "");
  EXPECT_EQ(eva[7], "  e(i)*e(j) ");
  const std::vector<double> c1 = numbers_of(eva[8]);
  const std::vector<double> c2 = numbers_of(eva[9]);
  EXPECT_NEAR(c1[0], 1.0, 1e-12);
  EXPECT_NEAR(c1[1], 0.0, 1e-12);
  EXPECT_NEAR(c2[1], 1.0, 1e-12);
  EXPECT_EQ(eva[10], "choleski decomp of correlation");
  EXPECT_EQ(eva[13], "parameterization of choleski decomnp of correlation");
  // Row 2 of the factor of the covariance, normed: the covariance is
  // [[3,-2],[-2,4]]/8, whose factor's second row is (-2, sqrt 8) / sqrt(24).
  const std::vector<double> l2 = numbers_of(eva[12]);
  ASSERT_EQ(l2.size(), 2u);
  EXPECT_NEAR(l2[0], -2.0 / std::sqrt(12.0), 1e-9);
  EXPECT_NEAR(l2[1], std::sqrt(8.0 / 12.0), 1e-9);
  const std::vector<double> p2 = numbers_of(eva[15]);
  ASSERT_EQ(p2.size(), 2u);
  EXPECT_NEAR(p2[0], -2.0 / std::sqrt(8.0), 1e-9);
  EXPECT_EQ(p2[1], 1.0);
  EXPECT_EQ(numbers_of(eva[14]), std::vector<double>{1.0});
}

TEST_F(HessianInverseDeathTest, ZeroRowIsReportedBeforeTheStop) {
  vector_model m(2);
  write_hessian({{0.0, 0.0}, {0.0, 1.0}});
  EXPECT_EXIT(m.hess_inv(), testing::ExitedWithCode(1),
              testing::HasSubstr(" Hessian is 0 in row 1\n"
                                 " This means that the derivative if probably identically 0  for "
                                 "this parameter\n"));
}

// A file written for another number of parameters would be read with the
// wrong layout, so the count alone stops the run.
TEST_F(HessianInverseDeathTest, CountOfAnotherSizeStops) {
  vector_model m(2);
  write_file("quillet.hes", binary_file(3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0, {1, 1, 1}));
  EXPECT_FATAL(m.hess_inv(), 1, "Number of active variables in file mod_hess.rpt is wrong\n");
}

TEST_F(HessianInverseDeathTest, ShortOrMissingFileStopsAtTheFirstMissingRow) {
  vector_model m(2);
  write_file("quillet.hes", binary_file(2, {{1.0, 0.0}}, 0, {}).substr(0, 4 + 16));
  EXPECT_FATAL(m.hess_inv(), 1, "Error reading line 2 of the hessian in routine hess_inv()\n");
  fs::remove("quillet.hes");
  EXPECT_FATAL(m.hess_inv(), 1, "Error reading line 1 of the hessian in routine hess_inv()\n");
}

TEST_F(HessianInverse, MissingScaleVectorIsReportedAndTheCovarianceWritten) {
  vector_model m(2);
  write_file("quillet.hes", binary_file(2, {{2.0, 0.0}, {0.0, 2.0}}, 0, {}));
  testing::internal::CaptureStderr();
  m.hess_inv();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error reading sscale in routine hess_inv()\n");
  EXPECT_DOUBLE_EQ(covariance(2)[1][1], 0.5);
}

}  // namespace
