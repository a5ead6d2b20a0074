// The members the profiles lean on: the log-determinants of a written
// Hessian (whole, with a direction's curvature replaced, and restricted to
// the complement in model scale) and their stops on unusable files; the
// penalised re-minimisation at a profile point against its closed form; the
// two gradients and their cosine; the Hessian of a dependent quantity; and
// the covariance of fixed and random effects from the calculator's blocks.
#include <gtest/gtest.h>

#include "fatal_expect.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;

class ProfileSupport : public analysis {
 protected:
  void write_hessian(const matrix& h, int count = -1) {
    const int n = static_cast<int>(h.size());
    write_file("quillet.hes",
               binary_file(count < 0 ? n : count, h, 0, std::vector<double>(n, 1.0)));
  }
};

using ProfileSupportDeathTest = ProfileSupport;

TEST_F(ProfileSupport, StopArgumentsGiveTheFixedValues) {
  vector_model m(2);
  EXPECT_EQ(m.hess_determinant(1), 50.0);
  EXPECT_EQ(m.projected_hess_determinant(dvec({1.0, 0.0}), 1), -50.0);
  double lgram = 7.0;
  EXPECT_EQ(m.projected_hess_determinant(dvec({1.0, 0.0}), 1, dvec({1.0, 1.0}), lgram), -50.0);
  EXPECT_EQ(lgram, 7.0);
}

TEST_F(ProfileSupport, DeterminantsOfTheSymmetrisedHessian) {
  vector_model m(2);
  write_hessian({{2.0, 0.0}, {2.0, 3.0}});  // symmetrised: [[2,1],[1,3]]
  testing::internal::CaptureStdout();
  EXPECT_NEAR(m.unrestricted_hess_determinant(), std::log(5.0), 1e-14);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "nvar =2\n");
  EXPECT_NEAR(m.hess_determinant(0), std::log(5.0), 1e-14);

  // The curvature along g = (1, 0) becomes 1 and across it stays H(2,2):
  // M = u u' + P H P with P = diag(0, 1).
  EXPECT_NEAR(m.projected_hess_determinant(dvec({2.0, 0.0}), 0), std::log(3.0), 1e-14);
  write_hessian({{1.0, 0.0}, {0.0, 1.0}});
  EXPECT_NEAR(m.projected_hess_determinant(dvec({1.0, 0.0}), 0), 0.0, 1e-15);
}

TEST_F(ProfileSupport, RestrictedDeterminantInModelScale) {
  vector_model m(3);
  write_hessian({{2.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, {0.0, 0.0, 4.0}});
  double lgram = -1.0;
  // The complement of e1 is spanned by e2 and e3; H in model scale there is
  // diag(3 / 2^2, 4 / 0.5^2).
  const double ld = m.projected_hess_determinant(dvec({1.0, 0.0, 0.0}), 0, dvec({1.0, 2.0, 0.5}),
                                                 lgram);
  EXPECT_NEAR(ld, std::log(0.75 * 16.0), 1e-13);
  EXPECT_NEAR(lgram, 0.0, 1e-15);

  // Along (1, 1, 0)/sqrt 2 the rows of P have lengths 1/sqrt 2, 1/sqrt 2, 1;
  // the first is dropped, leaving (-1/2, 1/2, 0) and (0, 0, 1).
  const double ld2 = m.projected_hess_determinant(dvec({1.0, 1.0, 0.0}), 0,
                                                  dvec({1.0, 1.0, 1.0}), lgram);
  EXPECT_NEAR(lgram, std::log(0.5), 1e-13);
  EXPECT_NEAR(ld2, std::log((0.25 * 2.0 + 0.25 * 3.0) * 4.0), 1e-13);
}

TEST_F(ProfileSupport, NonPositiveDeterminantIsReportedAndItsLogReturned) {
  vector_model m(2);
  write_hessian({{1.0, 2.0}, {2.0, 1.0}});
  testing::internal::CaptureStderr();
  const double ld = m.hess_determinant(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sgn = -1\nError restricted Hessian is not positive definite\n");
  EXPECT_NEAR(ld, std::log(3.0), 1e-14);
}

// A determinant of a matrix that was never read means nothing, so the
// readers stop instead of returning it.
TEST_F(ProfileSupportDeathTest, UnusableHessianFilesStop) {
  vector_model m(2);
  EXPECT_FATAL(m.unrestricted_hess_determinant(), 1,
               "Error opening file quillet.hes in unrestricted_hess_determinant\n");
  EXPECT_FATAL(m.hess_determinant(0), 1, "Error opening file quillet.hes\n");
  EXPECT_FATAL(m.projected_hess_determinant(dvec({1.0, 0.0}), 0), 1,
               "Error opening file quillet.hes\n");
  write_file("quillet.hes", binary_file(2, {{1.0, 0.0}}, 0, {}));
  EXPECT_FATAL(m.hess_determinant(0), 1, "Error reading the hessian from file quillet.hes\n");
  write_hessian({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}});
  EXPECT_FATAL_STDOUT(m.hess_determinant(0), 1,
                      "the number of independent variables is wrong in quillet.hes\n");
}

// The quadratic model with a profiled quantity p = b1.
class profiled_model : public quadratic_model {
 public:
  param_likeprof_number p;
  profiled_model() : quadratic_model(false) { p.allocate("p"); }
  void userfunction() override {
    quadratic_model::userfunction();
    p = b(1);
  }
};

TEST_F(ProfileSupport, StoppedProfilePointIsTwentyAboveTheMinimum) {
  profiled_model m;
  double fprof = 0.0, penalty = -1.0, weight = -2.0;
  m.prof_minimize(0, 1.0, 0.5, fprof, 1, 3.0, penalty, weight);
  EXPECT_EQ(fprof, 23.0);
  EXPECT_EQ(penalty, -1.0);
  EXPECT_EQ(weight, -2.0);
}

// With sigma 0 the last pass weighs (target - b1)^2 by 120^3; the point then
// solves (A + 2 w e2 e2') x = 2 w target e2 in the flat vector.
TEST_F(ProfileSupport, ProfilePointMinimisesThePenalisedObjective) {
  profiled_model m;
  m.set_flat({1.4, -0.4, 1.3});
  const double target = 0.5;
  double fprof = 0.0, penalty = 0.0, weight = 0.0;
  testing::internal::CaptureStdout();
  m.prof_minimize(0, 0.0, target, fprof, 0, 0.0, penalty, weight);
  testing::internal::GetCapturedStdout();
  const double w = 120.0 * 120.0 * 120.0;
  EXPECT_EQ(weight, w);

  matrix a = quadratic_model::hessian();
  a[1][1] += 2.0 * w;
  const matrix ai = inverse(a);
  std::vector<double> x(3);
  for (int i = 0; i < 3; ++i) x[i] = ai[i][1] * 2.0 * w * target;
  const double expected_penalty = w * (target - x[1]) * (target - x[1]);
  const double expected_f = 0.5 * quadratic_form(x, quadratic_model::hessian(), x) +
                            expected_penalty;
  EXPECT_NEAR(value(m.a) * 2.0, x[0], 1e-4);
  EXPECT_NEAR(m.b.elem_value(1), x[1], 1e-4);
  EXPECT_NEAR(m.b.elem_value(2), x[2], 1e-4);
  EXPECT_NEAR(fprof, expected_f, 1e-6 * expected_f);
  EXPECT_NEAR(penalty, w * (target - m.b.elem_value(1)) * (target - m.b.elem_value(1)), 1e-12);
  EXPECT_NEAR(penalty, expected_penalty, 1e-3);
}

TEST_F(ProfileSupport, ParticularGradientsAndTheirCosine) {
  profiled_model m;
  m.set_flat({1.4, -0.4, 1.3});
  dvector g_f(1, 3), g_p(1, 3);
  testing::internal::CaptureStdout();
  m.get_particular_grad(0, 3, g_f, g_p);
  const std::string out = testing::internal::GetCapturedStdout();
  const matrix a = quadratic_model::hessian();
  const std::vector<double> x = {1.4, -0.4, 1.3};
  double norm2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double gi = a[i][0] * x[0] + a[i][1] * x[1] + a[i][2] * x[2];
    EXPECT_NEAR(g_f(i + 1), gi, 1e-13);
    EXPECT_EQ(g_p(i + 1), i == 1 ? 1.0 : 0.0);
    norm2 += gi * gi;
  }
  EXPECT_NEAR(std::stod(out), g_f(2) / std::sqrt(norm2), 1e-5);

  m.set_flat({0.0, 0.0, 0.0});
  testing::internal::CaptureStdout();
  m.get_particular_grad(0, 3, g_f, g_p);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n");
}

// The profiled quantity b1 is linear, so the Lagrangian's Hessian is A; the
// constrained form writes the count and the rows only, always to
// "quillet.hes", after the residual of the gradients and its cosine.
TEST_F(ProfileSupport, ConstrainedHessianWritesCountAndRows) {
  profiled_model m;
  m.set_flat({1.4, -0.4, 1.3});
  ad_comm::wd_flag = 1;
  ad_comm::adprogram_name = adstring("elsewhere");
  const dvector g = dvec({0.0, 1.0, 0.0});
  const dvector fg = dvec({1.0, 2.0, 0.0});
  testing::internal::CaptureStdout();
  m.hess_routine_and_constraint(0, g, fg);
  const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], " 1 0 0");  // fg - lambda g with lambda = 2
  EXPECT_EQ(out[1], "1 0.894427");
  EXPECT_EQ(fs::file_size("quillet.hes"), 4u + 8u * 9u);
  const result_file h = read_result_file("quillet.hes", 3);
  EXPECT_EQ(h.count, 3);
  const matrix a = quadratic_model::hessian();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(h.rows[i][j], a[i][j], 1e-7) << i << "," << j;
  EXPECT_EQ(gradient_structure::no_derivatives, 1);
}

// d = a^2 b1 + b2^3 in the model-scale parameters (a, b1, b2).
TEST_F(ProfileSupport, HessianOfADependentQuantityInModelScale) {
  quadratic_model m(false);
  m.set_flat({1.4, -0.4, 1.3});
  testing::internal::CaptureStdout();
  const dmatrix h = m.dep_hess_routine(m.d);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(lines_of(out).size(), 3u);
  EXPECT_EQ(lines_of(out)[1], "Estimating row 2 out of 3 for dependent variable hessian");
  const matrix expected = {{-0.8, 1.4, 0.0}, {1.4, 0.0, 0.0}, {0.0, 0.0, 7.8}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(h(i, j), expected[i - 1][j - 1], 1e-6) << i << "," << j;
  EXPECT_EQ(value(m.a), 0.7);
}

// Two fixed and two random effects in one block whose random effects are
// listed in reverse order: D scatters inv(H) dux with its columns scaled,
// and the random-effects block adds (or, for the saddle point flag 2,
// subtracts) inv(H).
TEST_F(ProfileSupport, BlockDiagonalCovarianceOfFixedAndRandomEffects) {
  for (int flag : {0, 2}) {
    vector_model m(2);
    laplace_approximation_calculator::saddlepointflag = flag;
    m.lapprox = new laplace_approximation_calculator(2, 2, 0, 4, &m);
    m.lapprox->hesstype = 2;
    d3_array hessians(1, 2);
    hessians(1).allocate(1, 2, 1, 2);
    hessians(1, 1, 1) = 2.0, hessians(1, 1, 2) = 0.0, hessians(1, 2, 1) = 0.0, hessians(1, 2, 2) = 4.0;
    d3_array dux(1, 2);
    dux(1).allocate(1, 2, 1, 2);
    dux(1, 1, 1) = 1.0, dux(1, 1, 2) = 0.0, dux(1, 2, 1) = 0.0, dux(1, 2, 2) = 2.0;
    imatrix re_list(1, 2, 1, 2), fe_list(1, 2, 1, 2);
    re_list(1, 1) = 2, re_list(1, 2) = 1;
    fe_list(1, 1) = 1, fe_list(1, 2) = 2;
    m.lapprox->block_diagonal_hessian = &hessians;
    m.lapprox->block_diagonal_dux = &dux;
    m.lapprox->block_diagonal_re_list = &re_list;
    m.lapprox->block_diagonal_fe_list = &fe_list;
    write_file("quillet.dep", "4  0\n");

    dmatrix S(1, 2, 1, 2);
    S(1, 1) = 1.0, S(1, 2) = 0.2, S(2, 1) = 0.2, S(2, 2) = 2.0;
    dmatrix B(1, 4, 1, 4);
    B = 9.0;
    dvector scale(1, 4);
    scale(1) = 1.0, scale(2) = 2.0, scale(3) = 5.0, scale(4) = 5.0;
    m.get_bigS(0, 4, 2, S, B, scale);
    laplace_approximation_calculator::saddlepointflag = 0;

    // inv(H) dux = diag(1/2, 1/2); random effect 1 is the block's second.
    const matrix d = {{0.0, 0.5 * 2.0}, {0.5, 0.0}};
    const matrix s = {{1.0, 0.2}, {0.2, 2.0}};
    const double sign = flag == 2 ? -1.0 : 1.0;
    const matrix h_inv = {{0.25, 0.0}, {0.0, 0.5}};  // at random effects 1, 2
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 2; ++j) {
        const double t1 = d[k][0] * s[0][j] + d[k][1] * s[1][j];
        EXPECT_DOUBLE_EQ(B(3 + k, 1 + j), t1) << flag << ": " << k << "," << j;
        EXPECT_DOUBLE_EQ(B(1 + j, 3 + k), t1);
        EXPECT_DOUBLE_EQ(B(1 + k, 1 + j), s[k][j]);
      }
      for (int l = 0; l < 2; ++l) {
        double t2 = sign * h_inv[k][l];
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) t2 += d[k][i] * s[i][j] * d[l][j];
        EXPECT_DOUBLE_EQ(B(3 + k, 3 + l), t2) << flag << ": " << k << "," << l;
      }
    }
    EXPECT_EQ(scale(3), 1.0);
    EXPECT_EQ(scale(4), 1.0);
    m.lapprox->block_diagonal_hessian = nullptr;
    m.lapprox->block_diagonal_dux = nullptr;
    m.lapprox->block_diagonal_re_list = nullptr;
    m.lapprox->block_diagonal_fe_list = nullptr;
  }
}

// Not block diagonal: D = A Bu from "model.luu" (A 2 x 2, Bu 2 x 2 by
// rows), the random-effects block D S D' + A, the columns of D unscaled.
TEST_F(ProfileSupport, CovarianceOfRandomEffectsFromTheLuuFile) {
  vector_model m(2);
  m.lapprox = new laplace_approximation_calculator(2, 2, 0, 4, &m);
  m.lapprox->hesstype = 3;
  write_file("quillet.dep", "4  0\n");
  const matrix a = {{2.0, 0.5}, {0.5, 1.0}};
  const matrix bu = {{1.0, -1.0}, {0.0, 3.0}};
  write_file("model.luu", byte_writer()
                              .i32(2).i32(2)
                              .f64(a[0][0]).f64(a[0][1]).f64(a[1][0]).f64(a[1][1])
                              .f64(bu[0][0]).f64(bu[0][1]).f64(bu[1][0]).f64(bu[1][1])
                              .bytes());
  dmatrix S(1, 2, 1, 2);
  S(1, 1) = 1.0, S(1, 2) = 0.2, S(2, 1) = 0.2, S(2, 2) = 2.0;
  const matrix s = {{1.0, 0.2}, {0.2, 2.0}};
  dmatrix B(1, 4, 1, 4);
  B = 9.0;
  dvector scale(1, 4);
  scale(1) = 3.0, scale(2) = 7.0, scale(3) = 5.0, scale(4) = 5.0;
  m.get_bigS(0, 4, 2, S, B, scale);

  matrix d(2, std::vector<double>(2, 0.0));
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) d[k][j] = a[k][0] * bu[0][j] + a[k][1] * bu[1][j];
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      const double t1 = d[k][0] * s[0][j] + d[k][1] * s[1][j];
      EXPECT_DOUBLE_EQ(B(3 + k, 1 + j), t1) << k << "," << j;
      EXPECT_DOUBLE_EQ(B(1 + j, 3 + k), t1);
      EXPECT_DOUBLE_EQ(B(1 + k, 1 + j), s[k][j]);
    }
    for (int l = 0; l < 2; ++l) {
      double t2 = a[k][l];
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) t2 += d[k][i] * s[i][j] * d[l][j];
      EXPECT_NEAR(B(3 + k, 3 + l), t2, 1e-12) << k << "," << l;
    }
  }
  EXPECT_EQ(scale(1), 3.0);
  EXPECT_EQ(scale(3), 1.0);
  EXPECT_EQ(scale(4), 1.0);
}

TEST_F(ProfileSupportDeathTest, CovarianceOfRandomEffectsStopsOnInconsistentFiles) {
  vector_model m(2);
  m.lapprox = new laplace_approximation_calculator(2, 1, 0, 3, &m);
  m.lapprox->hesstype = 4;
  dmatrix S(1, 2, 1, 2), B(1, 3, 1, 3);
  S.initialize();
  dvector scale(1, 3);
  write_file("quillet.dep", "2  0\n");
  EXPECT_FATAL(m.get_bigS(0, 3, 2, S, B, scale), 1, " tmp_nvar != nvar1 in file quillet.dep\n");
  write_file("quillet.dep", "3  0\n");
  write_file("model.luu", byte_writer().i32(2).i32(2).bytes());
  EXPECT_FATAL(m.get_bigS(0, 3, 2, S, B, scale), 1, "size error in file model.luu\n");
  write_file("model.luu", byte_writer().i32(1).i32(2).f64(1.0).f64(2.0).bytes());
  EXPECT_FATAL(m.get_bigS(0, 3, 2, S, B, scale), 1, "Error reading from file model.luu\n");
  m.lapprox->hesstype = 2;
  write_file("quillet.dep", "4  0\n");
  EXPECT_FATAL(m.get_bigS(0, 4, 2, S, B, scale), 1, "error in sizes in mod_sd\n");
}

}  // namespace
