// known_variances: Gaussian responses with Gaussian random intercepts whose
// variances are data,
//
//   y(i, j) = mu + u(i) + e(i, j),   u(i) ~ N(0, tau^2),   e(i, j) ~ N(0, sigma^2),
//
// so that, mu having no prior of its own (a flat one), the joint posterior
// of mu and the random effects is normal, and its mean and covariance are
// known in closed form: the model on which the chains that sample the
// random effects too (-mcmc2, -mcmc2 -hybrid) are checked. The grand mean
// is reported, as every chain requires.
#include <quillet.hpp>
#include <randeff.hpp>

#include "model/random_effects_main.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

class model_data : public ad_comm {
 public:
  data_int ngroups;
  data_int nobs;
  data_number sigma;
  data_number tau;
  data_matrix y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    ngroups.allocate("ngroups");
    nobs.allocate("nobs");
    sigma.allocate("sigma");
    tau.allocate("tau");
    y.allocate(1, ngroups, 1, nobs, "y");
  }
};

// -log of one group's joint density of its responses and random effect,
// without the constants.
template <class T>
call_scalar<T> group_nll(const dvector& y, double sigma, double tau, const T& mu, const T& u) {
  call_scalar<T> nll = 0.5 * square(u) / (tau * tau);
  for (int j = y.indexmin(); j <= y.indexmax(); ++j) {
    nll += 0.5 * square(mu + u - y(j)) / (sigma * sigma);
  }
  return nll;
}

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  random_effects_vector u;
  param_stddev_number grand_mean;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    u.allocate(1, ngroups, "u");
    grand_mean.allocate("grand_mean");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& m, const auto& ui) { return group_nll(y(i), sigma, tau, m, ui); },
                mu, element(u, i));
    }
  }

  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
    grand_mean = mu;
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
