// The quadratic priors' table and their terms. Each prior keeps the function
// of its covariance M and the values of its arguments from the last
// evaluation; its precision Q = M^-1 is computed from them in constants, and
// every derivative by the fixed effects comes from one first-order recording
// of M at independents made from the arguments.
#include "model/quadratic_prior.hpp"

#include <algorithm>
#include <cmath>
#include <fvar.hpp>

#include "arith/dmatrix_products.hpp"
#include "arith/dvar_matrix_products.hpp"
#include "arith/dvar_matrix_reductions.hpp"
#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_products.hpp"
#include "derivatives/dependent_marking.hpp"
#include "derivatives/jacobian.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/independent_variables.hpp"
#include "engine/reverse_sweep.hpp"
#include "laplace/parameter_numbers.hpp"
#include "linalg/determinant.hpp"
#include "linalg/dvar_determinant.hpp"
#include "linalg/dvar_linear_solve.hpp"
#include "linalg/dvar_matrix_inverse.hpp"
#include "linalg/matrix_inverse.hpp"
#include "model/random_effects_vector.hpp"

// Slots 0 to num_quadratic_prior - 1 hold the registered priors in the order of their allocate
// calls. The table does not own them; each prior takes itself out when it is destroyed.
quadratic_prior* quadratic_prior::ptr[max_num_quadratic_prior];
int quadratic_prior::num_quadratic_prior = 0;
int quadratic_prior::in_qp_calculations = 0;

namespace {

// 1/2 log 2 pi.
constexpr double half_log_two_pi = 0.9189385332046724;

// Recording on (or off) for the life of the object, as it was afterwards.
class recording_switched {
 public:
  // The earlier state is read in the initialiser, before the body switches it, so the destructor
  // can put it back.
  explicit recording_switched(bool on) : was_off_(gradient_structure::no_derivatives) {
    if (on) {
      gradient_structure::set_YES_DERIVATIVES();
    } else {
      gradient_structure::set_NO_DERIVATIVES();
    }
  }
  ~recording_switched() {
    if (was_off_) {
      gradient_structure::set_NO_DERIVATIVES();
    } else {
      gradient_structure::set_YES_DERIVATIVES();
    }
  }
  recording_switched(const recording_switched&) = delete;
  recording_switched& operator=(const recording_switched&) = delete;

 private:
  int was_off_;
};

}  // namespace

// A null u_ means the prior never entered the table. Otherwise the later entries move down one
// slot and take their new index: of three priors, destroying the one at 1 moves the one at 2 to 1
// and leaves a count of 2.
quadratic_prior::~quadratic_prior() {
  if (u_ == nullptr) return;
  int k = 0;
  for (int i = 0; i < num_quadratic_prior; ++i) {
    if (ptr[i] == this) continue;
    ptr[k] = ptr[i];
    ptr[k]->xmyindex = k;
    ++k;
  }
  num_quadratic_prior = k;
}

void quadratic_prior::allocate(random_effects_vector& u, const char*) {
  if (num_quadratic_prior >= max_num_quadratic_prior) {
    ad_fatal("Too many quadratic priors: at most 100 are allowed\n", 1);
    return;
  }
  u_ = &u;
  xmyindex = num_quadratic_prior;
  ptr[num_quadratic_prior++] = this;
}

// Needs allocate first, since the random effects are read through u_. Their values are taken
// together with the arguments, so both belong to the same evaluation. The precision is left as it
// was until get_M_calculations runs.
void quadratic_prior::keep(covariance_function m, std::vector<int> numbers,
                           std::vector<double> values) {
  covariance_ = std::move(m);
  numbers_ = std::move(numbers);
  values_ = std::move(values);
  u_values_ = random_effect_values();
}

dvar_vector quadratic_prior::random_effects() const {
  const int n = u_->indexmax() - u_->indexmin() + 1;
  dvar_vector w(1, n);
  // Shifts u's own bounds to 1..n: for u over 0..4, w(1) is u(0) and w(5) is u(4).
  for (int a = 1; a <= n; ++a) w(a) = (*u_)(u_->indexmin() + a - 1);
  return w;
}

dvariable quadratic_prior::negative_log_density(const dvar_matrix& m) const {
  const dvar_vector w = random_effects();
  const int n = w.indexmax();
  return 0.5 * (w * solve(m, w)) + 0.5 * ln_det(m) + n * half_log_two_pi;
}

dvector quadratic_prior::random_effect_values() const {
  const int n = u_->indexmax() - u_->indexmin() + 1;
  dvector w(1, n);
  for (int a = 1; a <= n; ++a) w(a) = value((*u_)(u_->indexmin() + a - 1));
  return w;
}

// number_of counts elements from 0, hence a - 1. With nf = 3, global number 5 becomes random
// effect 2.
int quadratic_prior::random_effect_number(int a, int nf) const {
  return parameter_numbers::number_of(*u_, a - 1) - nf;
}

// Independent j is argument j, constants included, so derivative j of a later sweep belongs to
// numbers_[j - 1].
dvar_matrix quadratic_prior::covariance_at_arguments() const {
  const int k = static_cast<int>(values_.size());
  independent_variables t(1, k);
  for (int j = 1; j <= k; ++j) t(j) = values_[static_cast<std::size_t>(j - 1)];
  return covariance_(dvar_vector(t));
}

void quadratic_prior::recompute_precision() {
  // The function is empty until keep has been called, and calling an empty std::function throws.
  if (!covariance_) {
    ad_fatal("A quadratic prior was not given its covariance in the objective\n", 1);
    return;
  }
  dmatrix m;
  {
    recording_switched off(false);
    m = value(covariance_at_arguments());
  }
  precision_ = inv(m);
}

// Must run before the Hessian and gradient contributions, which read the stored precision. The
// cross and Laplace terms invert the covariance again inside their own recordings.
void quadratic_prior::get_M_calculations() {
  for (int i = 0; i < num_quadratic_prior; ++i) ptr[i]->recompute_precision();
}

void quadratic_prior::get_cHessian_contribution(dmatrix H, int nf) {
  for (int i = 0; i < num_quadratic_prior; ++i) {
    quadratic_prior& p = *ptr[i];
    const int n = p.precision_.rowmax();
    for (int a = 1; a <= n; ++a) {
      const int e = p.random_effect_number(a, nf);
      for (int b = 1; b <= n; ++b) H(e, p.random_effect_number(b, nf)) += p.precision_(a, b);
    }
  }
}

void quadratic_prior::get_cgradient_contribution(dvector g, int nf) {
  for (int i = 0; i < num_quadratic_prior; ++i) {
    quadratic_prior& p = *ptr[i];
    const dvector qu = p.precision_ * p.u_values_;
    for (int a = qu.indexmin(); a <= qu.indexmax(); ++a) g(p.random_effect_number(a, nf)) += qu(a);
  }
}

void quadratic_prior::get_cross_contribution(dmatrix D, int nf) {
  for (int i = 0; i < num_quadratic_prior; ++i) {
    quadratic_prior& p = *ptr[i];
    const int k = static_cast<int>(p.numbers_.size());
    const int n = p.u_values_.indexmax();
    // At least one column, so that a prior without arguments still has valid bounds; the loop over
    // j then adds nothing.
    dmatrix jac(1, n, 1, std::max(k, 1));
    {
      recording_switched on(true);
      reset_gradient_stack();
      // u_values_ holds constants, so the Jacobian is by the covariance's arguments alone, with u
      // held fixed.
      const dvar_vector qu = inv(p.covariance_at_arguments()) * p.u_values_;
      dvar_vector dep(1, n);
      dep << qu;
      jacobcalc(k, jac);
    }
    for (int a = 1; a <= n; ++a) {
      const int e = p.random_effect_number(a, nf);
      for (int j = 1; j <= k; ++j) {
        const int g = p.numbers_[static_cast<std::size_t>(j - 1)];
        // Skips constants (number 0) and numbers beyond the fixed effects. With nf = 2 and numbers
        // {2, 0}, column 1 goes to D(e, 2) and column 2 is dropped. An argument given twice has
        // its two columns summed.
        if (g >= 1 && g <= nf) D(e, g) += jac(a, j);
      }
    }
  }
}

// Gathers all the wanted terms into one scalar f, so a single reverse sweep gives the derivatives
// by every argument.
double quadratic_prior::add_fixed_effect_derivative(const dmatrix& A, double a_scale,
                                                    const dvector& w, dvector& gx, int nf,
                                                    bool with_density) const {
  const int k = static_cast<int>(numbers_.size());
  const dvector& u = u_values_;
  const int n = u.indexmax();
  dvector wp(1, n);
  dmatrix ap(1, n, 1, n);
  // Picks this prior's entries out of the whole model's vector and matrix, as constants numbered
  // 1..n like q and qu.
  for (int a = 1; a <= n; ++a) {
    const int e = random_effect_number(a, nf);
    wp(a) = w(e);
    for (int b = 1; b <= n; ++b) ap(a, b) = a_scale * A(e, random_effect_number(b, nf));
  }
  dvector g(1, std::max(k, 1));
  double density_value = 0.0;
  {
    recording_switched on(true);
    reset_gradient_stack();
    const dvar_matrix m = covariance_at_arguments();
    const dvar_matrix q = inv(m);
    const dvar_vector qu = q * u;
    dvariable f = -(qu * wp);
    for (int a = 1; a <= n; ++a) {
      for (int b = 1; b <= n; ++b) f += ap(a, b) * q(a, b);
    }
    if (with_density) {
      const dvariable density = 0.5 * (qu * u) + 0.5 * ln_det(m);
      // The constant term has no derivative, so it joins only the returned value. For n = 1, M = 4
      // and u = 2, qu is 0.5 and the value is 0.5 + 0.693 + 0.919 = 2.112.
      density_value = value(density) + n * half_log_two_pi;
      f += density;
    }
    gradcalc(k, g);
  }
  for (int j = 1; j <= k; ++j) {
    const int num = numbers_[static_cast<std::size_t>(j - 1)];
    if (num >= 1 && num <= nf) gx(num) += g(j);
  }
  return density_value;
}

double quadratic_prior::get_laplace_contribution(const dmatrix& Hinv, const dvector& v, dvector& gx,
                                                 int nf) {
  double total = 0.0;
  for (int i = 0; i < num_quadratic_prior; ++i) {
    // The scale is 0.5 because the derivative of 1/2 log det H by H is Hinv / 2.
    total += ptr[i]->add_fixed_effect_derivative(Hinv, 0.5, v, gx, nf, true);
  }
  return total;
}

void quadratic_prior::get_hessian_adjoint_contribution(const dmatrix& A, const dvector& w,
                                                       dvector& gx, int nf) {
  for (int i = 0; i < num_quadratic_prior; ++i) {
    // A is already the full adjoint, so its scale is 1. Both orders of a pair are summed: A(1, 2)
    // = A(2, 1) = 0.3 weights Q(1, 2) by 0.6. Without the density the returned value is 0 and is
    // ignored.
    ptr[i]->add_fixed_effect_derivative(A, 1.0, w, gx, nf, false);
  }
}
