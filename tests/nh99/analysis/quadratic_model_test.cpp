// The analyses of a fitted model run in order on a quadratic objective
// 1/2 x'Ax whose Hessian, covariance and delta-method variances are known in
// closed form: the Hessian file and its layout, the progress lines, the
// dependent-variable file, the covariance file, the eigenvalue report, the
// standard-deviation and correlation reports, the values handed back to the
// reported objects and a registered matrix, and the -wd file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "analysis_fixture.hpp"

namespace {

using namespace analysis_test;

const std::vector<double> x0 = {1.4, -0.4, 1.3};  // a = 0.7, b = (-0.4, 1.3)

// Rows of the Jacobian of the six reported elements (a, b1, b2, r, v1, v2)
// with respect to the flat vector at x0.
matrix element_gradients() {
  return {{0.5, 0.0, 0.0},  {0.0, 1.0, 0.0},  {0.0, 0.0, 1.0},
          {-0.2, 0.7, 0.0}, {0.0, 1.0, 1.0}, {0.7, 0.0, 0.0}};
}

class QuadraticModel : public analysis {
 protected:
  void run_all(quadratic_model& m) {
    m.set_flat(x0);
    m.hess_routine();
    m.depvars_routine();
    m.hess_inv();
    m.sd_routine();
  }
};

TEST_F(QuadraticModel, HessianFileHoldsTheExactRowsInItsLayout) {
  quadratic_model m(false);
  m.set_flat(x0);
  testing::internal::CaptureStdout();
  m.hess_routine();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Estimating row 1 out of 3 for hessian\n"
            "Estimating row 2 out of 3 for hessian\n"
            "Estimating row 3 out of 3 for hessian\n");

  EXPECT_EQ(fs::file_size("quillet.hes"), 4u + 8u * 9u + 4u + 8u * 3u);
  const result_file h = read_result_file("quillet.hes", 3);
  EXPECT_EQ(h.count, 3);
  const matrix a = quadratic_model::hessian();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(h.rows[i][j], a[i][j], 1e-7) << i << "," << j;
  EXPECT_EQ(h.flag, 0);
  EXPECT_EQ(h.scale, (std::vector<double>{0.5, 1.0, 1.0}));
  // The parameters are back at the point the rows were taken around.
  EXPECT_EQ(value(m.a), 0.7);
  EXPECT_EQ(m.b.elem_value(1), -0.4);
}

// Far from 0, x + 1e-5 is not x plus exactly 1e-5: the differences are
// divided by the steps actually taken (about 4e-6 and 8e-6 relative away
// from the nominal ones here), which leaves the exact curvature.
class far_quadratic : public function_minimizer {
 public:
  param_init_number a;
  objective_function_value f;
  far_quadratic() : function_minimizer(200000L) {
    a.allocate("a");
    f.allocate("f");
  }
  void userfunction() override { f = 1.5 * ((a - 1e6) * (a - 1e6)); }
};

TEST_F(QuadraticModel, RowsAreDividedByTheRepresentableSteps) {
  far_quadratic m;
  initial_params::reset(dvec({1e6 + 0.3}));
  ad_printf = nullptr;
  m.hess_routine();
  const result_file h = read_result_file("quillet.hes", 1);
  EXPECT_NEAR(h.rows[0][0], 3.0, 1e-9);
  EXPECT_EQ(value(m.a), 1e6 + 0.3);
}

TEST_F(QuadraticModel, HessianRoutineIsSilentWithoutTheOutputHookAndNamesItsFileAfterWd) {
  quadratic_model m(false);
  m.set_flat(x0);
  gradient_structure::Hybrid_bounded_flag = 1;
  fs::create_directories("out");
  ad_comm::wd_flag = 1;
  ad_comm::adprogram_name = adstring("out/model");
  ad_printf = nullptr;
  testing::internal::CaptureStdout();
  m.hess_routine();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fs::exists("quillet.hes"));
  ASSERT_TRUE(fs::exists("out/model.hes"));
  EXPECT_EQ(read_result_file("out/model.hes", 3).flag, 1);
}

TEST_F(QuadraticModel, DependentVariableFileHoldsTheGradientsOfTheReportedElements) {
  quadratic_model m(true);
  m.set_flat(x0);
  m.depvars_routine();
  const std::vector<std::string> lines = lines_of(read_file("quillet.dep"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "3  3");
  const matrix g = element_gradients();
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(lines[k + 1][0], ' ');
    const std::vector<double> row = numbers_of(lines[k + 1]);
    ASSERT_EQ(row.size(), 3u);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(row[j], g[k + 3][j], 1e-12) << k << "," << j;
  }
  EXPECT_EQ(lines[4], "r  1");
  EXPECT_EQ(lines[5], "v  2");
}

TEST_F(QuadraticModel, WithoutReportedQuantitiesTheDependentFileIsOneLine) {
  quadratic_model m(false);
  m.set_flat(x0);
  m.depvars_routine();
  EXPECT_EQ(read_file("quillet.dep"), "3  0\n");
}

TEST_F(QuadraticModel, CovarianceFileHoldsTheInverse) {
  quadratic_model m(false);
  m.set_flat(x0);
  m.hess_routine();
  m.hess_inv();
  EXPECT_EQ(fs::file_size("quillet.cov"), 104u);
  const result_file c = read_result_file("quillet.cov", 3);
  const matrix inv = inverse(quadratic_model::hessian());
  EXPECT_EQ(c.count, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(c.rows[i][j], inv[i][j], 1e-7) << i << "," << j;
  EXPECT_EQ(c.flag, 0);
  EXPECT_EQ(c.scale, (std::vector<double>{0.5, 1.0, 1.0}));
  // Without options the eigenvalue report is one line of sorted eigenvalues.
  const std::vector<std::string> eva = lines_of(read_file("model.eva"));
  ASSERT_EQ(eva.size(), 1u);
  const std::vector<double> eigs = numbers_of(eva[0]);
  ASSERT_EQ(eigs.size(), 3u);
  EXPECT_LT(eigs[0], eigs[1]);
  EXPECT_LT(eigs[1], eigs[2]);
  EXPECT_NEAR(eigs[0] + eigs[1] + eigs[2], 9.0, 1e-7);
  EXPECT_EQ(function_minimizer::negative_eigenvalue_flag, 0);
}

// Standard deviations are the delta method's: sqrt(g' A^-1 g) for each
// element's gradient g in the flat vector, so sqrt(diag(A^-1)) times the
// scale for the parameters themselves.
TEST_F(QuadraticModel, ReportsFollowTheDeltaMethod) {
  quadratic_model m(true);
  run_all(m);
  const matrix inv = inverse(quadratic_model::hessian());
  const matrix g = element_gradients();
  std::vector<double> sd(6);
  for (int i = 0; i < 6; ++i) sd[i] = std::sqrt(quadratic_form(g[i], inv, g[i]));
  EXPECT_NEAR(sd[0], std::sqrt(inv[0][0]) * 0.5, 1e-15);

  // Full precision where the report hands the values back.
  EXPECT_NEAR(m.r->sd, sd[3], 1e-7 * sd[3]);
  EXPECT_NEAR(m.v->sd(1), sd[4], 1e-7 * sd[4]);
  EXPECT_NEAR(m.v->sd(2), sd[5], 1e-7 * sd[5]);

  const std::vector<std::string> std_lines = lines_of(read_file("model.std"));
  ASSERT_EQ(std_lines.size(), 7u);
  EXPECT_EQ(std_lines[0], " index   name   value      std dev   ");
  const char* labels[] = {"a", "b", "b", "r", "v", "v"};
  const double values[] = {0.7, -0.4, 1.3, 0.7 * -0.4 + 3.0, 0.9, 0.49};
  const std::regex row("  ( {3}[1-6])   ([a-z]) ( ?-?[0-9]\\.[0-9]{4}e[-+][0-9]{2}) "
                       "( ?[0-9]\\.[0-9]{4}e[-+][0-9]{2})");
  for (int i = 0; i < 6; ++i) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(std_lines[i + 1], parts, row)) << std_lines[i + 1];
    EXPECT_EQ(std::stoi(parts[1]), i + 1);
    EXPECT_EQ(parts[2], labels[i]);
    EXPECT_EQ(parts[3].length(), 11u);
    EXPECT_EQ(parts[4].length(), 10u);
    EXPECT_NEAR(std::stod(parts[3]), values[i], 5e-5 * std::fabs(values[i]));
    EXPECT_NEAR(std::stod(parts[4]), sd[i], 5e-5 * sd[i]) << labels[i];
  }

  // The correlation report: the log-determinant of the Hessian in model
  // scale (-2 log 1/2 + log det A), then the lower triangle.
  const std::vector<std::string> cor = lines_of(read_file("model.cor"));
  ASSERT_EQ(cor.size(), 8u);
  const std::string ld_text = " The logarithm of the determinant of the hessian = ";
  ASSERT_EQ(cor[0].substr(0, ld_text.size()), ld_text);
  const double det_a = 1.0 / (inv[0][0] * (inv[1][1] * inv[2][2] - inv[1][2] * inv[2][1]) -
                              inv[0][1] * (inv[1][0] * inv[2][2] - inv[1][2] * inv[2][0]) +
                              inv[0][2] * (inv[1][0] * inv[2][1] - inv[1][1] * inv[2][0]));
  EXPECT_NEAR(std::stod(cor[0].substr(ld_text.size())), 2.0 * std::log(2.0) + std::log(det_a),
              1e-4);
  EXPECT_EQ(cor[1], " index   name    value      std dev       1       2       3       4       5"
                    "       6   ");
  for (int i = 0; i < 6; ++i) {
    const std::string& line = cor[i + 2];
    EXPECT_EQ(line.substr(0, std_lines[i + 1].size()), std_lines[i + 1]);
    const std::string tail = line.substr(std_lines[i + 1].size());
    ASSERT_EQ(tail.size(), 1u + 8u * (i + 1)) << line;
    const std::vector<double> rho = numbers_of(tail);
    ASSERT_EQ(rho.size(), static_cast<std::size_t>(i + 1));
    for (int j = 0; j <= i; ++j) {
      const double expected = quadratic_form(g[i], inv, g[j]) / (sd[i] * sd[j]);
      EXPECT_NEAR(rho[j], expected, 1.5e-4) << i << "," << j;
    }
    EXPECT_EQ(rho[i], 1.0);
  }
  EXPECT_FALSE(fs::exists("quillet.tmp"));
}

TEST_F(QuadraticModel, RegisteredMatrixReceivesDeviationsAndCorrelations) {
  quadratic_model m(true);
  dmatrix gauss(1, 6, 1, 4);
  gauss = 99.0;
  set_covariance_matrix(gauss);
  run_all(m);
  const matrix inv = inverse(quadratic_model::hessian());
  const matrix g = element_gradients();
  for (int i = 1; i <= 6; ++i) {
    const double sdi = std::sqrt(quadratic_form(g[i - 1], inv, g[i - 1]));
    EXPECT_NEAR(gauss(i, 1), sdi, 1e-7 * sdi) << i;
    // Correlations with elements 1..i as far as the row reaches; the rest
    // of the row is cleared.
    for (int j = 1; j <= 3; ++j) {
      if (j > i) {
        EXPECT_EQ(gauss(i, j + 1), 0.0) << i << "," << j;
        continue;
      }
      const double sdj = std::sqrt(quadratic_form(g[j - 1], inv, g[j - 1]));
      EXPECT_NEAR(gauss(i, j + 1), quadratic_form(g[i - 1], inv, g[j - 1]) / (sdi * sdj), 1e-5)
          << i << "," << j;
    }
  }
}

TEST_F(QuadraticModel, WorkingDirectoryNamesTheResultFilesAfterTheProgram) {
  quadratic_model m(true);
  fs::create_directories("out");
  ad_comm::wd_flag = 1;
  ad_comm::adprogram_name = adstring("out/model");
  run_all(m);
  for (const char* file : {"out/model.hes", "out/model.dep", "out/model.cov", "out/model.eva",
                           "out/model.std", "out/model.cor"}) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  for (const char* file : {"quillet.hes", "quillet.dep", "quillet.cov", "quillet.tmp"}) {
    EXPECT_FALSE(fs::exists(file)) << file;
  }
}

}  // namespace
