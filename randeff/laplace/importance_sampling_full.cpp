// Importance sampling with a full random-effects Hessian H: every sample
// moves all random effects, tau_k = C eps_k with C C' = H^-1, and
//
//   v = -log mean_k exp(-s_k) - (n_u / 2) log 2 pi + 1/2 log det H,
//   s_k = f(x, uhat + tau_k) - |eps_k|^2 / 2.
//
// The whole estimate is recorded on the first-order stack over independent
// variables y = (x, u, the n_u^2 entries of H row by row), so one sweep gives
// its derivatives by all three. The grouped form records each group of
// samples as one funnel, so that the stack holds one entry per group:
//
//   o_g = log mean_(k in g) exp(-s_k),
//   v = -log( sum_g n_g exp(o_g) / sum_g n_g ) - (n_u / 2) log 2 pi + 1/2 log det H,
//
// with samples beyond G q (q = N / G) left out, and, when is_mixture_flag is
// set, s_k = f + sum_i log(0.95 exp(-eps_ki^2 / 2) + (0.05 / 3) exp(-eps_ki^2 / 18)),
// the draws' density being the 95/5 mixture of normals of variances 1 and 9.
#include <algorithm>
#include <cmath>

#include "arith/dvar_matrix_products.hpp"
#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_functions.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "fvar.hpp"
#include "derivatives/funnel.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_variables.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/importance_sampling_parts.hpp"
#include "linalg/dvar_cholesky.hpp"
#include "linalg/dvar_matrix_inverse.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The estimate's frame: y set up and made independent, H's variables and the
// factor C, the evaluation of one sample, and at the end the sweep, the
// adjoints and the model back at (x, u0).
class full_estimate {
 public:
  full_estimate(const dvector& x, const dvector& u0, const dmatrix& H, function_minimizer* pmin)
      : calc_(*pmin->lapprox),
        pmin_(pmin),
        nx_(calc_.num_fixed_effects),
        nu_(calc_.num_random_effects),
        y_(x, u0, full_entries(H)),
        was_off_(gradient_structure::no_derivatives) {
    require_unbounded_random_effects();
    gradient_structure::set_YES_DERIVATIVES();
    reset_gradient_stack();
    vy_ = y_.record();
    VH_.allocate(1, nu_, 1, nu_);
    full_from_entries(VH_, vy_, y_.entries_start(), nu_);
    C_ = choleski_decomp(inv(VH_));
  }

  // f at sample k.
  const prevariable& objective(int k) {
    const dvar_vector tau = C_ * calc_.epsilon(k);
    dvar_vector p = y_.point(vy_);
    for (int i = 1; i <= nu_; ++i) p(nx_ + i) += tau(i);
    return objective_at_sample(pmin_, p);
  }

  // v += 1/2 log det H - (n_u / 2) log 2 pi; sweeps v into the adjoints and
  // puts the model back at (x, u0).
  double finish(dvariable& v, const dvector& xadjoint_out, const dvector& uadjoint_out,
                const dmatrix& Hadjoint_out) {
    dvector& xadjoint = const_cast<dvector&>(xadjoint_out);
    dvector& uadjoint = const_cast<dvector&>(uadjoint_out);
    dmatrix& Hadjoint = const_cast<dmatrix&>(Hadjoint_out);
    v += 0.5 * log_det_of(VH_) - nu_ * half_log_two_pi;
    const double result = value(v);
    dvector g(1, y_.size());
    gradcalc(y_.size(), g);
    y_.put_model_back(was_off_);
    full_from_entries(Hadjoint, y_.split(g, xadjoint, uadjoint), 0, nu_);
    return result;
  }

  laplace_approximation_calculator& calc() { return calc_; }

 private:
  all_parameters_scope all_parameters_;
  laplace_approximation_calculator& calc_;
  function_minimizer* pmin_;
  int nx_;
  int nu_;
  estimate_variables y_;
  int was_off_;
  dvar_vector vy_;
  dvar_matrix VH_;
  dvar_matrix C_;
};

// log of the draws' density (up to the normal's constant) at eps_k.
double log_draw_density(const laplace_approximation_calculator& calc, int k) {
  const dvector e = calc.epsilon(k);
  if (!calc.is_mixture_flag) return -half_squared_norm(e);
  double s = 0.0;
  for (int i = e.indexmin(); i <= e.indexmax(); ++i) {
    s += std::log(0.95 * std::exp(-0.5 * e(i) * e(i)) +
                  0.016666666666666666 * std::exp(-e(i) * e(i) / 18.0));
  }
  return s;
}

}  // namespace

double calculate_importance_sample(const dvector& x, const dvector& u0, const dmatrix& H,
                                   const dvector& xadjoint, const dvector& uadjoint,
                                   const dmatrix& Hadjoint, function_minimizer* pmin) {
  full_estimate e(x, u0, H, pmin);
  laplace_approximation_calculator& calc = e.calc();
  const int N = calc.num_importance_samples;
  dvar_vector s(1, N);
  for (int k = 1; k <= N; ++k) s(k) = e.objective(k) - half_squared_norm(calc.epsilon(k));
  if (laplace_approximation_calculator::print_importance_sampling_weights_flag) {
    print_importance_sampling_weights(value(s));
  }
  keep_sample_values(calc, value(s));
  dvariable v = -log_mean_exp_of_negated(s);
  return e.finish(v, xadjoint, uadjoint, Hadjoint);
}

double calculate_importance_sample_funnel(const dvector& x, const dvector& u0, const dmatrix& H,
                                          const dvector& xadjoint, const dvector& uadjoint,
                                          const dmatrix& Hadjoint, function_minimizer* pmin) {
  full_estimate e(x, u0, H, pmin);
  laplace_approximation_calculator& calc = e.calc();
  const int N = calc.num_importance_samples;
  // A group holds one sample at least.
  const int G = std::max(1, std::min(calc.is_funnel_groups, N));
  const int q = N / G;
  dvar_vector o(1, G);
  dvector n(1, G);
  dvector s_values(1, G * q);
  for (int g = 1; g <= G; ++g) {
    ad_begin_funnel();
    dvar_vector t(1, q);
    for (int j = 1; j <= q; ++j) {
      const int k = (g - 1) * q + j;
      t(j) = e.objective(k) + log_draw_density(calc, k);
      s_values(k) = value(t(j));
    }
    funnel_dvariable og;
    og = log_mean_exp_of_negated(t);
    o(g) = og;
    n(g) = q;
  }
  keep_sample_values(calc, s_values);
  // log of the groups' mean of exp(o_g) weighted by their sizes, about the
  // mean of the o_g.
  const dvariable mo = sum(o) / static_cast<double>(G);
  dvariable v = -mo - log(sum(elem_prod(n, exp(o - mo))) / sum(n));
  return e.finish(v, xadjoint, uadjoint, Hadjoint);
}
