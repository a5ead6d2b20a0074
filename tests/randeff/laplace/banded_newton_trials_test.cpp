// The trials along one Newton step of the search for the mode of a band:
// a trial worse than the best value cuts the step by 100, by 10 when the
// trial's largest gradient component is below 1e-8, by 5 below 1e-9 (100
// again at 1e-10 and less); after an accepted trial whose gradient still
// points along the step, the next trial moves half the step on. Two random
// effects, each with the negative log density lambda log cosh u, joined by a
// weak spring, start at u = (2, 2), where a full Newton step (sinh 2 cosh 2
// in each coordinate) overshoots far into worse values; the gradient there
// is lambda tanh 11.6, so lambda picks the cut.
#include "random_effects_fixture.hpp"

#include <quillet.hpp>
#include <randeff.hpp>

#include <cmath>
#include <vector>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

namespace {

using namespace laplace_test;

class spring_model : public function_minimizer {
 public:
  static double lambda;
  param_init_number x;
  random_effects_vector u;
  objective_function_value f;
  std::vector<double> tried;  // u(1) at each first-order evaluation

  spring_model(int arrmblsize, int, char**) : function_minimizer(arrmblsize) {
    x.allocate("x");
    u.allocate(1, 2, "u");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    const double l = lambda;
    calls.add([](const auto& a) {
      using T = std::decay_t<decltype(a)>;
      return call_scalar<T>(0.5 * square(a));
    }, x);
    for (int i = 1; i <= 2; ++i) {
      calls.add([l](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        return call_scalar<T>(l * (log(exp(a) + exp(-a)) - std::log(2.0)));
      }, element(u, i));
    }
    calls.add([l](const auto& a, const auto& b) {
      using T = std::decay_t<decltype(a)>;
      const call_scalar<T> d = b - a;
      return call_scalar<T>(0.005 * l * square(d));
    }, element(u, 1), element(u, 2));
  }
  void userfunction() override {
    tried.push_back(value(u(1)));
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

double spring_model::lambda = 1.0;

class BandedNewtonTrials : public program_test::with_empty_registries {};

TEST_F(BandedNewtonTrials, AWorseTrialCutsTheStepByItsGradientAndAnAcceptedOneIsFollowedByHalfAStep) {
  struct cut_case {
    double lambda;
    double divisor;
    bool half_step_follows;  // the cut trial's gradient still points along the step
  };
  const cut_case cases[] = {{1.0, 100.0, true}, {5e-8, 100.0, true}, {5e-9, 10.0, true},
                            {5e-10, 5.0, false}, {5e-11, 100.0, true}};
  const double step = std::sinh(2.0) * std::cosh(2.0);
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.lambda);
    program_test::reset_model_registries();
    spring_model::lambda = c.lambda;
    model_in_process<spring_model> m("spring");
    m.objective({0.0});
    ASSERT_NE(m.model->lapprox->hesstype, 2);
    m.model->u.elem_value(1) = 2.0;
    m.model->u.elem_value(2) = 2.0;
    m.model->tried.clear();
    m.objective({0.0});
    std::vector<double> trials;
    for (double t : m.model->tried) {
      if (t != 2.0) trials.push_back(t);
    }
    ASSERT_GE(trials.size(), c.half_step_follows ? 3u : 2u);
    EXPECT_NEAR(trials[0], 2.0 - step, 1e-9);
    const double cut = 2.0 - step / c.divisor;
    EXPECT_NEAR(trials[1], cut, 1e-9);
    if (c.half_step_follows) {
      EXPECT_NEAR(trials[2], cut - 0.5 * step / c.divisor, 1e-9);
    }
  }
}

}  // namespace
