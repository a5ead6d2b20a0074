// Multinomial weights of the separable calls: call i's function is w_i times
// a density g_i, and its Laplace term is w_i times that of g_i,
//   w (g(uhat) + 1/2 log g'' - 1/2 log 2 pi),
// which the calculator forms from the Hessian of w g as
// w (1/2 log det H - 1/2 k log w) - w k log(2 pi)/2. Three Gaussian calls
// g_i = exp(x) c_i u^2 / 2 - b_i u, whose Laplace terms are exact.
#include "random_effects_fixture.hpp"

#include <quillet.hpp>
#include <randeff.hpp>

#include <cmath>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

namespace {

using namespace laplace_test;

constexpr double weight[] = {0.5, 2.0, 3.0};
constexpr double curvature[] = {1.0, 2.0, 3.0};
constexpr double pull[] = {0.5, 1.0, 1.5};

class weighted_model : public function_minimizer {
 public:
  param_init_number x;
  random_effects_vector u;
  objective_function_value f;

  weighted_model(int arrmblsize, int, char**) : function_minimizer(arrmblsize) {
    x.allocate("x");
    u.allocate(1, 3, "u");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 0; i < 3; ++i) {
      calls.add([i](const auto& lx, const auto& a) {
        using T = std::decay_t<decltype(a)>;
        return call_scalar<T>(weight[i] * (0.5 * curvature[i] * exp(lx) * square(a) - pull[i] * a));
      }, x, element(u, i + 1));
    }
  }
  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

double weighted_laplace(double x) {
  double f = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double h = curvature[i] * std::exp(x);
    f += weight[i] * (-pull[i] * pull[i] / (2.0 * h) + 0.5 * std::log(h) - 0.5 * std::log(2.0 * M_PI));
  }
  return f;
}

class MultinomialWeights : public program_test::with_empty_registries {};

TEST_F(MultinomialWeights, EachCallsTermIsItsWeightTimesTheLaplaceTermOfItsDensity) {
  model_in_process<weighted_model> m("weighted");
  dvector w(1, 3);
  for (int i = 1; i <= 3; ++i) w(i) = weight[i - 1];
  m.model->set_multinomial_weights(w);
  for (double x : {0.0, 0.7, -0.4}) {
    std::vector<double> g;
    EXPECT_NEAR(m.objective({x}, &g), weighted_laplace(x), 1e-10) << x;
    const double h = 1e-5;
    EXPECT_NEAR(g[0], (weighted_laplace(x + h) - weighted_laplace(x - h)) / (2 * h), 1e-7) << x;
  }
  EXPECT_EQ(m.model->lapprox->hesstype, 2);
}

}  // namespace
