// What a random-effects model program derives from, beside its data class:
// the framework's function_minimizer with the objective f and both of its
// evaluations. The model writes its objective once, as the member template
// objective(calls) over the kind of evaluation (model/separable_calls.hpp),
// and this class runs it for the ordinary evaluation (userfunction), where
// the calls' values join f, and for the second-order one (user_function),
// which the Laplace calculator replays; reported quantities are computed in
// reported_quantities(), after each ordinary evaluation. Its main is
// random_effects_main (model/random_effects_main.hpp).
//
//   class model_parameters : public model_data,
//                            public random_effects_model<model_parameters> {
//    public:
//     param_init_number mu;
//     random_effects_vector u;
//     model_parameters(long arrmblsize, int argc, char** argv)
//         : model_data(argc, argv), random_effects_model(arrmblsize) { ... allocate ... }
//     template <class Calls>
//     void objective(Calls& calls) { ... calls.add(...) ... }
//   };
#pragma once

#include "estimation/function_minimizer.hpp"
#include "model/separable_calls.hpp"
#include "parameters/objective_function_value.hpp"

template <class Model>
class random_effects_model : public function_minimizer {
 public:
  explicit random_effects_model(long arrmblsize) : function_minimizer(arrmblsize) {
    f.allocate("f");
  }

  void userfunction() final {
    f = 0.0;
    first_order_calls calls(f);
    static_cast<Model&>(*this).objective(calls);
    reported_quantities();
  }
  void user_function() final {
    second_order_calls calls;
    static_cast<Model&>(*this).objective(calls);
  }

 protected:
  // The model's reported quantities (param_stddev_number and the like) from
  // the parameters' values; a model without any leaves it as it is.
  virtual void reported_quantities() {}

  objective_function_value f;
};
