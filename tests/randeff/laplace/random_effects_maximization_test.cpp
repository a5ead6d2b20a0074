// The maximisation over the random effects with a model's own functions
// (user_randeff and its first and second derivatives) and the limited-memory
// BFGS search on variables, on Gaussian random intercepts: the Laplace value
// it returns is then the exact marginal objective, the random effects end at
// their conditional means, and the value's derivatives by the fixed effects
// are those of the closed form (the Hessian does not depend on the random
// effects, and the gradient by them is 0 at the mode).
#include <gtest/gtest.h>

#include <quillet.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linear_mixed_reference.hpp"
#include "../../nh99/program/program_fixture.hpp"

namespace {

namespace ref = linear_mixed_reference;

const ref::groups data = {{1.2, 0.7, 1.9, 1.4}, {2.3, 2.8, 1.6, 2.2}, {0.4, 1.1, 0.9, 0.2}};

// g(u) = sum_i [u_i^2 / (2 t2) + log tau + log(2 pi)/2
//               + sum_j ((y_ij - mu - u_i)^2 / (2 s2) + log sigma + log(2 pi)/2)]
class gaussian_intercepts : public function_minimizer {
 public:
  dvar_vector theta;  // mu, log_sigma, log_tau

  gaussian_intercepts() : function_minimizer(200000L) {}
  void userfunction() override {}

  dvariable user_randeff(const dvar_vector& u) override {
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    const dvariable precision = exp(-2.0 * theta(2));
    const dvariable prior_precision = exp(-2.0 * theta(3));
    dvariable f = 0.0;
    for (int i = 1; i <= 3; ++i) {
      f += 0.5 * square(u(i)) * prior_precision + theta(3) + half_log_two_pi;
      for (double y : data[i - 1]) f += 0.5 * square(y - theta(1) - u(i)) * precision + theta(2) + half_log_two_pi;
    }
    return f;
  }
  dvar_vector user_dfrandeff(const dvar_vector& u) override {
    dvar_vector g(1, 3);
    for (int i = 1; i <= 3; ++i) {
      dvariable residuals = 0.0;
      for (double y : data[i - 1]) residuals += y - theta(1) - u(i);
      g(i) = u(i) * exp(-2.0 * theta(3)) - residuals * exp(-2.0 * theta(2));
    }
    return g;
  }
  dvar_matrix user_d2frandeff(const dvar_vector&) override {
    dvar_matrix h(1, 3, 1, 3);
    h.initialize();
    for (int i = 1; i <= 3; ++i) h(i, i) = exp(-2.0 * theta(3)) + 4.0 * exp(-2.0 * theta(2));
    return h;
  }
};

class RandomEffectsMaximization : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    use_arguments({"program"});
  }
  void TearDown() override {
    ad_comm::argc = 0;
    ad_comm::argv = nullptr;
    with_empty_registries::TearDown();
  }
  void use_arguments(std::vector<std::string> words) {
    args = std::make_unique<program_test::argument_vector>(std::move(words));
    ad_comm::argc = args->argc();
    ad_comm::argv = args->argv();
  }
  std::unique_ptr<program_test::argument_vector> args;
};

TEST_F(RandomEffectsMaximization, GivesTheLaplaceValueAtTheModeAndItsGradient) {
  gaussian_intercepts model;
  const std::vector<double> t = {1.3, -0.4, -0.2};
  independent_variables x(1, 3);
  for (int k = 1; k <= 3; ++k) x(k) = t[k - 1];
  gradient_structure::set_YES_DERIVATIVES();
  model.theta = dvar_vector(x);
  dvar_vector u(1, 3);
  u = 0.0;
  const dvariable laplace = model.random_effects_maximization(u);
  dvector g(1, 3);
  gradcalc(3, g);

  EXPECT_NEAR(value(laplace), ref::marginal_nll(data, t[0], t[1], t[2]), 1e-8);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(value(u(i)), ref::conditional_mean(data[i - 1], t[0], t[1], t[2]), 1e-7) << "u(" << i << ")";
  }
  const double h = 1e-6;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> up = t, down = t;
    up[k] += h;
    down[k] -= h;
    const double d = (ref::marginal_nll(data, up[0], up[1], up[2]) - ref::marginal_nll(data, down[0], down[1], down[2])) / (2 * h);
    EXPECT_NEAR(g(k + 1), d, 1e-6 * std::fmax(1.0, std::fabs(d))) << "component " << k + 1;
  }
}

TEST_F(RandomEffectsMaximization, BadCriterionIsReportedAndIgnored) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"program", "-crit"}, "Usage -crit option needs number  -- ignored\n"},
      {{"program", "-crit", "0"}, "Usage -crit option needs positive number  -- ignored\n"},
  };
  for (const auto& [words, message] : cases) {
    SCOPED_TRACE(message);
    use_arguments(words);
    gaussian_intercepts model;
    model.theta = dvar_vector(1, 3);
    model.theta = 0.0;
    dvar_vector u(1, 3);
    u = 0.0;
    testing::internal::CaptureStderr();
    const dvariable laplace = model.random_effects_maximization(u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    EXPECT_NEAR(value(laplace), ref::marginal_nll(data, 0.0, 0.0, 0.0), 1e-8);
  }
}

}  // namespace
