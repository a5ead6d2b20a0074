// The standard-deviation and correlation report on covariance and
// dependent-variable files written by the test: the exact layout of both
// reports, labels spread over a vector's rows and padded to the longest,
// correlations from covariances at 6 significant digits, a reported quantity
// of variance 0, the standard deviation handed to a profiled quantity, the
// stops on unreadable or inconsistent files, and the full covariance of a
// model with random effects in the ".bgs" file.
#include <gtest/gtest.h>

#include "fatal_expect.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;

class StddevReport : public analysis {
 protected:
  void write_covariance(const matrix& c, const std::vector<double>& scale = {}) {
    const int n = static_cast<int>(c.size());
    write_file("quillet.cov",
               binary_file(n, c, 0, scale.empty() ? std::vector<double>(n, 1.0) : scale));
  }
  static void set_values(vector_model& m, const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) m.p.elem_value(static_cast<int>(i) + 1) = v[i];
  }
};

using StddevReportDeathTest = StddevReport;

TEST_F(StddevReport, OneParameterGivesTheGoldenReports) {
  vector_model m(1);
  set_values(m, {1.5});
  write_covariance({{4.0}});
  write_file("quillet.dep", "1  0\n");
  m.sd_routine();
  EXPECT_EQ(read_file("model.std"),
            " index   name   value      std dev   \n"
            "     1   p  1.5000e+00 2.0000e+00\n");
  EXPECT_EQ(read_file("model.cor"),
            " The logarithm of the determinant of the hessian = -1.38629\n"
            " index   name    value      std dev       1   \n"
            "     1   p  1.5000e+00 2.0000e+00   1.0000\n");
  EXPECT_FALSE(fs::exists("quillet.tmp"));
}

TEST_F(StddevReport, VectorLabelRepeatsAndLongLabelsPadTheHeaders) {
  vector_model m(3, "lengths");
  set_values(m, {1.0, -2.0, 30.0});
  write_covariance({{1.0, 0.5, 0.0}, {0.5, 1.0, 0.0}, {0.0, 0.0, 0.25}});
  write_file("quillet.dep", "3  0\n");
  m.sd_routine();
  EXPECT_EQ(read_file("model.std"),
            " index   name     value      std dev   \n"
            "     1   lengths  1.0000e+00 1.0000e+00\n"
            "     2   lengths -2.0000e+00 1.0000e+00\n"
            "     3   lengths  3.0000e+01 5.0000e-01\n");
  const std::vector<std::string> cor = lines_of(read_file("model.cor"));
  ASSERT_EQ(cor.size(), 5u);
  EXPECT_EQ(cor[1], " index   name      value      std dev       1       2       3   ");
  EXPECT_EQ(cor[3], "     2   lengths -2.0000e+00 1.0000e+00   0.5000  1.0000");
  EXPECT_EQ(cor[4], "     3   lengths  3.0000e+01 5.0000e-01   0.0000  0.0000  1.0000");
}

// The covariance 0.12344996 is 0.12345 at 6 significant digits, whose
// correlation with unit variances prints as 0.1235 (the full value as 0.1234).
TEST_F(StddevReport, CorrelationsComeFromCovariancesAtSixSignificantDigits) {
  vector_model m(2);
  set_values(m, {1.0, 2.0});
  write_covariance({{1.0, 0.12344996}, {0.12344996, 1.0}});
  write_file("quillet.dep", "2  0\n");
  m.sd_routine();
  const std::vector<std::string> cor = lines_of(read_file("model.cor"));
  ASSERT_EQ(cor.size(), 4u);
  EXPECT_EQ(cor[3], "     2   p  2.0000e+00 1.0000e+00   0.1235  1.0000");
}

TEST_F(StddevReport, ReportedQuantityOfVarianceZeroHasNoDeviationAndNoCorrelation) {
  vector_model m(1);
  set_values(m, {1.5});
  param_stddev_number r;
  r.allocate("r");
  value(r) = 7.0;
  write_covariance({{4.0}});
  write_file("quillet.dep", "1  1\n 0\nr  1\n");
  testing::internal::CaptureStderr();
  m.sd_routine();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Estimated covariance matrix may not be positive definite\n 4\n");
  EXPECT_EQ(r.sd, 0.0);
  const std::vector<std::string> cor = lines_of(read_file("model.cor"));
  ASSERT_EQ(cor.size(), 4u);
  EXPECT_EQ(cor[3], "     2   r  7.0000e+00 0.0000e+00   0.0000  0.0000");
}

// The report hands the standard deviation of a profiled quantity to it,
// found by its label.
TEST_F(StddevReport, ProfiledQuantityReceivesItsDeviation) {
  vector_model m(2);
  set_values(m, {1.0, 2.0});
  param_likeprof_number lp;
  lp.allocate("lp");
  write_covariance({{1.0, 0.0}, {0.0, 4.0}});
  // lp = p1 + p2: variance 1 + 4.
  write_file("quillet.dep", "2  1\n 1 1\nlp  1\n");
  m.sd_routine();
  EXPECT_NEAR(lp.get_sigma(), std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(lp.sd, std::sqrt(5.0), 1e-12);
}

TEST_F(StddevReportDeathTest, UnreadableOrInconsistentFilesStop) {
  vector_model m(2);
  write_file("quillet.dep", "2  0\n");
  EXPECT_FATAL(m.sd_routine(), 1, "Incorrect number of independent variables in file model.cov\n");
  write_covariance({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}});
  EXPECT_FATAL(m.sd_routine(), 1, "Incorrect number of independent variables in file model.cov\n");
  write_file("quillet.cov", binary_file(2, {{1.0, 0.0}}, 0, {}));
  EXPECT_FATAL(m.sd_routine(), 1, "error reading covariance matrix from model.cov\n");
  write_covariance({{1.0, 0.0}, {0.0, 1.0}});
  write_file("quillet.dep", "3  0\n");
  EXPECT_FATAL(m.sd_routine(), 1, " tmp_nvar != nvar1 in file quillet.dep\n");
}

TEST_F(StddevReportDeathTest, NonPositiveVariancesStop) {
  vector_model m(2);
  write_file("quillet.dep", "2  0\n");
  write_covariance({{1.0, 0.0}, {0.0, -1.0}});
  EXPECT_FATAL(m.sd_routine(), 1, "Estimated covariance matrix may not be positive definite\n");

  // A reported quantity with negative variance is reported while the rows
  // are built, with the sorted eigenvalues, and stops the report after.
  param_stddev_number r;
  r.allocate("r");
  write_covariance({{1.0, 2.0}, {2.0, 1.0}});
  write_file("quillet.dep", "2  1\n 1 -1\nr  1\n");
  EXPECT_FATAL(m.sd_routine(), 1,
               "Estimated covariance matrix may not be positive definite\n -1 3\n"
               "Estimated covariance matrix may not be positive definite\n");
}

// A random effect is a parameter left out of the fixed-effects count; its
// rows come from the full covariance, which also goes to the ".bgs" file.
class effects_model : public function_minimizer {
 public:
  param_init_vector p;
  param_init_number u;
  objective_function_value f;
  effects_model() : function_minimizer(200000L) {
    p.allocate(1, 2, "p");
    u.allocate("u");
    f.allocate("f");
  }
  void userfunction() override { f = 0.0; }
};

TEST_F(StddevReport, RandomEffectsGetTheirRowsFromTheFullCovariance) {
  effects_model m;
  m.lapprox = new laplace_approximation_calculator(2, 1, 0, 3, &m);
  m.lapprox->hesstype = 4;
  m.u.phase_start = -1;  // inactive while the fixed effects are counted
  const matrix s = {{2.0, 0.5}, {0.5, 1.0}};
  write_covariance(s);
  write_file("quillet.dep", "3  0\n");
  // A = [0.5], B = [1, 2]: D = A B = [0.5, 1].
  write_file("model.luu", byte_writer().i32(1).i32(2).f64(0.5).f64(1.0).f64(2.0).bytes());
  m.sd_routine();

  const std::vector<double> d = {0.5, 1.0};
  std::vector<double> t1(2);
  for (int j = 0; j < 2; ++j) t1[j] = d[0] * s[0][j] + d[1] * s[1][j];
  const double t2 = t1[0] * d[0] + t1[1] * d[1] + 0.5;
  const result_file bgs = read_result_file("model.bgs", 3);
  EXPECT_EQ(fs::file_size("model.bgs"), 4u + 8u * 9u);
  EXPECT_EQ(bgs.count, 3);
  const matrix expected = {{s[0][0], s[0][1], t1[0]}, {s[1][0], s[1][1], t1[1]}, {t1[0], t1[1], t2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(bgs.rows[i][j], expected[i][j]) << i << "," << j;

  const std::vector<std::string> std_lines = lines_of(read_file("model.std"));
  ASSERT_EQ(std_lines.size(), 4u);
  EXPECT_EQ(std_lines[3].substr(0, 11), "     3   u ");
  EXPECT_NEAR(numbers_of(std_lines[3].substr(10))[1], std::sqrt(t2), 1e-4 * std::sqrt(t2));
}

}  // namespace
