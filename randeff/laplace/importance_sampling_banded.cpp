// Importance sampling with a banded random-effects Hessian H (bandwidth b):
// the estimate of importance_sampling_full.cpp with the band's entries as
// the independent variables, y = (x, u, for rows i the entries (i, j),
// j = max(1, i - b + 1) .. i), and the draws mapped by the band Cholesky
// factor L of H itself, L L' = H: tau_k = L'^-1 eps_k has covariance H^-1.
// The model keeps the random effects of the last sample.
#include <cmath>
#include <iostream>

#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "arith/sort.hpp"
#include "fvar.hpp"
#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "laplace/estimate_variables.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/importance_sampling_parts.hpp"
#include "linalg/dvar_banded_cholesky.hpp"
#include "linalg/dvar_banded_solve.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// With -pis: the weights of s - d, the samples' values with their normal
// weights d = |eps|^2 / 2, then the run ends.
void print_banded_weights(const dvector& s, const dvector& d) {
  const dvector sd = s - d;
  const double m = min(sd);
  dvector w(sd.indexmin(), sd.indexmax());
  for (int k = sd.indexmin(); k <= sd.indexmax(); ++k) w(k) = std::exp(sd(k) - m);
  std::cout << "The unsorted normalized importance samplng weights are " << '\n' << w << '\n';
  std::cout << "The sorted normalized importance samplng weights are " << '\n' << sort(w) << '\n';
  std::cout << "The sample value normal weight pairs are " << '\n';
  for (int k = s.indexmin(); k <= s.indexmax(); ++k) std::cout << s(k) << "  " << d(k) << '\n';
  std::cout << "The normalized sample value normal weight pairs are " << '\n';
  for (int k = s.indexmin(); k <= s.indexmax(); ++k) std::cout << d(k) << "  " << sd(k) << '\n';
  ad_exit(1);
}

}  // namespace

double calculate_importance_sample(const dvector& x, const dvector& u0,
                                   const banded_symmetric_dmatrix& H, const dvector& xadjoint_out,
                                   const dvector& uadjoint_out,
                                   const banded_symmetric_dmatrix& Hadjoint_out,
                                   function_minimizer* pmin) {
  dvector& xadjoint = const_cast<dvector&>(xadjoint_out);
  dvector& uadjoint = const_cast<dvector&>(uadjoint_out);
  banded_symmetric_dmatrix& Hadjoint = const_cast<banded_symmetric_dmatrix&>(Hadjoint_out);
  laplace_approximation_calculator& calc = *pmin->lapprox;
  all_parameters_scope all_parameters;
  const int nx = calc.num_fixed_effects;
  const int nu = calc.num_random_effects;
  const int bw = H.bandwidth();
  const int N = calc.num_importance_samples;
  const int was_off = gradient_structure::no_derivatives;

  estimate_variables y(x, u0, band_entries(H));
  gradient_structure::set_YES_DERIVATIVES();
  reset_gradient_stack();
  const dvar_vector vy = y.record();
  banded_symmetric_dvar_matrix VH(1, nu, bw);
  band_from_entries(VH, vy, y.entries_start(), nu, bw);
  int ierr = 0;
  const banded_lower_triangular_dvar_matrix C = choleski_decomp(VH, ierr);
  if (ierr) {
    std::cerr << "error in choleski decomp\n";
    ad_exit(1);
    return 0.0;
  }

  dvar_vector s(1, N);
  dvector d(1, N);
  for (int k = 1; k <= N; ++k) {
    const dvar_vector tau = solve_trans(C, calc.epsilon(k));
    dvar_vector p = y.point(vy);
    for (int i = 1; i <= nu; ++i) p(nx + i) += tau(i);
    d(k) = half_squared_norm(calc.epsilon(k));
    s(k) = objective_at_sample(pmin, p) - d(k);
  }
  if (laplace_approximation_calculator::print_importance_sampling_weights_flag) {
    print_banded_weights(value(s) + d, d);
  }
  keep_sample_values(calc, value(s));

  dvariable v = -log_mean_exp_of_negated(s);
  v += 0.5 * ln_det_choleski(VH, ierr) - nu * half_log_two_pi;
  const double result = value(v);
  dvector g(1, y.size());
  gradcalc(y.size(), g);
  if (was_off) gradient_structure::set_NO_DERIVATIVES();
  band_from_entries(Hadjoint, y.split(g, xadjoint, uadjoint), 0, nu, bw);
  return result;
}
