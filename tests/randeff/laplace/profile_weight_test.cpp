// One point of a likelihood profile of a random-effects model: three passes,
// each a minimisation of the Laplace objective L plus w (t - mu)^2 with
// w = 120^k / sigma^2 in pass k. Three groups of one observation,
//   y(i) = mu + u(i) + e(i),   u(i), e(i) ~ N(0, 1),
// have the exact marginal L(mu) = sum (y(i) - mu)^2 / 4 + 3/2 log(4 pi).
// A pass stops once mu is within sigma of the target, so where it ends
// depends on the minimiser's path; the point's value and its pinning term
// are checked at the mu it ended with.
#include "random_effects_fixture.hpp"

#include <quillet.hpp>
#include <randeff.hpp>

#include <cmath>

#include "analysis/profiles/likeprof_params.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

namespace {

using namespace laplace_test;

constexpr double y[] = {0.3, 1.1, 2.2};

class profiled_mean_model : public function_minimizer {
 public:
  param_init_number mu;
  random_effects_vector u;
  param_likeprof_number mean;
  objective_function_value f;

  profiled_mean_model(int arrmblsize, int, char**) : function_minimizer(arrmblsize) {
    mu.allocate("mu");
    u.allocate(1, 3, "u");
    mean.allocate("mean");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 0; i < 3; ++i) {
      calls.add([i](const auto& m, const auto& a) {
        using T = std::decay_t<decltype(a)>;
        const call_scalar<T> e = y[i] - m - a;
        return call_scalar<T>(0.5 * square(a) + 0.5 * square(e) + std::log(2.0 * M_PI));
      }, mu, element(u, i + 1));
    }
  }
  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
    mean = mu;
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

double marginal(double mu) {
  double f = 1.5 * std::log(4.0 * M_PI);
  for (double v : y) f += (v - mu) * (v - mu) / 4.0;
  return f;
}

class RandomEffectsProfile : public program_test::with_empty_registries {};

TEST_F(RandomEffectsProfile, PointOfTheLastPassBalancesTheMarginalAgainstItsWeight) {
  model_in_process<profiled_mean_model> m("profiled");
  const double sigma = 0.5;
  const double target = (y[0] + y[1] + y[2]) / 3.0 + 1.0;
  double fprof = 0.0;
  double penalty = 0.0;
  double weight = 0.0;
  testing::internal::CaptureStdout();
  m.model->prof_minimize_re(0, sigma, target, fprof, 0, 0.0, penalty, weight);
  testing::internal::GetCapturedStdout();
  const double w = std::pow(120.0, 3) / (sigma * sigma);
  EXPECT_DOUBLE_EQ(weight, w);
  const double mu = value(m.model->mu);
  EXPECT_GT(mu, (y[0] + y[1] + y[2]) / 3.0);
  EXPECT_LT(mu, target);
  EXPECT_NEAR(penalty, w * (target - mu) * (target - mu), 1e-12 * penalty);
  EXPECT_NEAR(fprof, marginal(mu) + penalty, 1e-8);
}

}  // namespace
