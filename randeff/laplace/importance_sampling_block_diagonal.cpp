// Importance sampling when the random-effects Hessian is block diagonal, one
// block H_i per separable call i. The integral is a product of the calls'
// integrals, so each call is estimated on its own from its part eps_ki of the
// common draws, tau_ki = C_i eps_ki with C_i C_i' = H_i^-1:
//
//   v = sum_i [ -log mean_k exp(-t_ik) - (m_i / 2) log 2 pi + 1/2 log det H_i ],
//   t_ik = f_i(x, uhat_i + tau_ki) - |eps_ki|^2 / 2,
//
// with f_i the call's contribution (kept per call and sample in
// separable_is_values by the separable-call hooks) and m_i its number of
// random effects. Each call's weights are its own, which keeps their spread
// that of one call's few random effects however many calls there are.
//
// The independent variables y are x, u and the entries of the blocks, block
// by block, row by row. Recording every sample in one sweep would keep
// N evaluations of the model on the gradient stack, so the derivative is
// taken in two passes: the first evaluates the samples without recording and
// gives the weights w_ik = exp(-t_ik) / sum_k exp(-t_ik); the second records
// and sweeps a few samples at a time, adding the gradient of sum_i w_ik f_ik,
// which sums to dv less the log-determinant terms (swept on their own).
#include <algorithm>
#include <cmath>
#include <vector>

#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvar_matrix_products.hpp"
#include "fvar.hpp"
#include "containers/d3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_variables.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/importance_sampling_parts.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/dvar_cholesky.hpp"
#include "linalg/dvar_matrix_inverse.hpp"
#include "linalg/matrix_inverse.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Samples recorded between two sweeps of the second pass: each sweep also
// passes over the whole array memory, where the calls' contributions at every
// sample lie, so a sweep per sample would cost the number of samples squared;
// a batch of them shares one.
constexpr int samples_per_sweep = 256;

// The calls' blocks and where they lie in y.
struct block_layout {
  int nx = 0;
  int nu = 0;
  int calls = 0;
  ivector size;   // 1..calls: the call's number of random effects
  ivector first;  // 1..calls: the position in y before the call's block
};

block_layout layout_of(const laplace_approximation_calculator& calc) {
  block_layout b;
  b.nx = calc.num_fixed_effects;
  b.nu = calc.num_random_effects;
  b.calls = calc.num_separable_calls;
  b.size.allocate(1, b.calls);
  b.first.allocate(1, b.calls);
  int at = b.nx + b.nu;
  for (int i = 1; i <= b.calls; ++i) {
    b.size(i) = (*calc.local_re_counts)(i);
    b.first(i) = at;
    at += b.size(i) * b.size(i);
  }
  return b;
}

// The call's draws: eps_k at its random effects.
dvector call_draws(const laplace_approximation_calculator& calc, int call, int k) {
  const ivector& re = (*calc.block_diagonal_re_list)(call);
  dvector e(1, re.indexmax());
  for (int a = 1; a <= re.indexmax(); ++a) e(a) = calc.epsilon(k, re(a));
  return e;
}

// Block i of the Hessian as variables of vy.
dvar_matrix block_of(const block_layout& b, const dvar_vector& vy, int i) {
  const int m = b.size(i);
  dvar_matrix VH(1, m, 1, m);
  full_from_entries(VH, vy, b.first(i), m);
  return VH;
}

// The point of sample k: (x, u + tau_k), with tau_k the calls' C_i eps_ki
// (C_i as given, of either kind).
template <class Vector, class Factors>
Vector sample_point(const laplace_approximation_calculator& calc, const block_layout& b,
                    const estimate_variables& y, const Vector& vy, const Factors& C, int k) {
  Vector p = y.point(vy);
  for (int i = 1; i <= b.calls; ++i) {
    if (b.size(i) == 0) continue;
    const ivector& re = (*calc.block_diagonal_re_list)(i);
    const auto tau = C[i] * call_draws(calc, i, k);
    for (int a = 1; a <= b.size(i); ++a) p(b.nx + re(a)) += tau(a);
  }
  return p;
}

// The calls' contributions at sample k (point p of either kind), which the
// separable-call hooks keep in separable_is_values.
template <class Vector>
void evaluate_sample(laplace_approximation_calculator& calc, function_minimizer* pmin,
                     const Vector& p, int k) {
  calc.is_sample_number = k;
  objective_at_sample(pmin, p);
}

}  // namespace

double calculate_importance_sample_block_diagonal(const dvector& x, const dvector& u0,
                                                  const dvector& xadjoint_out,
                                                  const dvector& uadjoint_out,
                                                  function_minimizer* pmin) {
  dvector& xadjoint = const_cast<dvector&>(xadjoint_out);
  dvector& uadjoint = const_cast<dvector&>(uadjoint_out);
  laplace_approximation_calculator& calc = *pmin->lapprox;
  require_unbounded_random_effects();
  const block_layout b = layout_of(calc);
  const int N = calc.num_importance_samples;
  const d3_array& H = *calc.block_diagonal_hessian;
  dvar_matrix& values = *calc.separable_is_values;
  all_parameters_scope all_parameters;
  const int recording_was_off = gradient_structure::no_derivatives;

  estimate_variables y(x, u0, block_entries(calc));

  // First pass: the samples' values, nothing recorded.
  gradient_structure::set_NO_DERIVATIVES();
  calc.calculation_stage = 2;
  std::vector<dmatrix> C(static_cast<std::size_t>(b.calls + 1));
  for (int i = 1; i <= b.calls; ++i) {
    if (b.size(i) > 0) C[static_cast<std::size_t>(i)] = choleski_decomp(inv(H(i)));
  }
  dmatrix t(1, b.calls, 1, N);
  dvector joint(1, N);
  for (int k = 1; k <= N; ++k) {
    evaluate_sample(calc, pmin, sample_point(calc, b, y, y.values(), C, k), k);
    joint(k) = 0.0;
    for (int i = 1; i <= b.calls; ++i) {
      t(i, k) = value(values(i, k)) - half_squared_norm(call_draws(calc, i, k));
      joint(k) += t(i, k);
    }
  }
  keep_sample_values(calc, joint);
  if (laplace_approximation_calculator::print_importance_sampling_weights_flag) {
    print_importance_sampling_weights(joint);
  }

  // Each call's estimate and weights.
  double v = 0.0;
  dmatrix w(1, b.calls, 1, N);
  for (int i = 1; i <= b.calls; ++i) {
    double m = t(i, 1);
    for (int k = 2; k <= N; ++k) m = std::fmin(m, t(i, k));
    double total = 0.0;
    for (int k = 1; k <= N; ++k) {
      w(i, k) = std::exp(m - t(i, k));
      total += w(i, k);
    }
    for (int k = 1; k <= N; ++k) w(i, k) /= total;
    v += m - std::log(total / N) - b.size(i) * half_log_two_pi;
  }

  // Second pass: the gradient, a batch of samples at a time.
  gradient_structure::set_YES_DERIVATIVES();
  reset_gradient_stack();
  dvector g(1, y.size());
  dvector gk(1, y.size());
  g.initialize();
  for (int first = 1; first <= N; first += samples_per_sweep) {
    const int last = std::min(N, first + samples_per_sweep - 1);
    const dvar_vector vy = y.record();
    std::vector<dvar_matrix> VC(static_cast<std::size_t>(b.calls + 1));
    for (int i = 1; i <= b.calls; ++i) {
      if (b.size(i) > 0) VC[static_cast<std::size_t>(i)] = choleski_decomp(inv(block_of(b, vy, i)));
    }
    dvariable z = 0.0;
    for (int k = first; k <= last; ++k) {
      evaluate_sample(calc, pmin, sample_point(calc, b, y, vy, VC, k), k);
      for (int i = 1; i <= b.calls; ++i) z += w(i, k) * values(i, k);
    }
    gradcalc(y.size(), gk);
    g += gk;
  }
  calc.calculation_stage = 0;

  // The log-determinant terms, swept on their own.
  {
    const dvar_vector vy = y.record();
    dvariable ld = 0.0;
    for (int i = 1; i <= b.calls; ++i) {
      if (b.size(i) == 0) continue;
      ld += 0.5 * log_det_of(block_of(b, vy, i));
    }
    v += value(ld);
    gradcalc(y.size(), gk);
    g += gk;
  }

  // The model back at the mode.
  y.put_model_back(recording_was_off);

  block_adjoint_from_entries(calc, y.split(g, xadjoint, uadjoint));
  return v;
}
