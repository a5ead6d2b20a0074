// The robust-regression negative log-likelihood, as a fixed sequence of
// recorded operations (the order below is the order of recording). With
// residuals r_i = obs_i - pred_i, q_i = r_i^2, n residuals, v = mean(q) + 1e-80
// and A = a^2, each residual is taken from a mixture with scale sigma^2 = A v
// of a normal component (weight 0.95) and a heavy-tailed one whose density
// falls off as 1 / (1 + (r / (sqrt(K) sigma))^4):
//
//   p(r) = 1/(sqrt(2 pi) sigma) [0.95 exp(-r^2 / (2 sigma^2)) + C / (1 + (r^2 / (K sigma^2))^2)]
//   f    = -sum_i log(0.95 exp(-q_i / (2 A v)) + C / (1 + (q_i / (K A v))^2)) + (n/2) log(A v)
//
// so f is -sum_i log p(r_i) less the constant (n/2) log(2 pi). K = 9 for a
// variable scale parameter: the tail's scale is 3 sigma, and normalised its
// density is sqrt(2) / (3 pi sigma) / (1 + (r / (3 sigma))^4), since
// 1 / (1 + (r / (3 sigma))^4) integrates to 3 sigma pi / sqrt(2). Its weight
// 0.05, written over the normal's factor 1 / (sqrt(2 pi) sigma), becomes
// C = 0.05 * 2 / (3 sqrt(pi)) = 0.1 / (3 sqrt(pi)), here with pi taken as
// 3.14159, which gives the double 0.018806327394106145. The form with a
// constant scale has K = 1 and keeps the same C, so its narrower tail carries
// a third of that weight; it also takes A = a^2 as a constant where the
// variable form records the product.
#include "special/robust_regression.hpp"

#include <iostream>

#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_functions.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/dvar_vector_statistics.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

namespace {

// C above: the heavy-tailed component's weight times its normalising constant.
constexpr double tail_weight = 0.018806327394106145;

// Unequal bounds are reported and the computation goes on; the subtraction
// that follows makes its own test and ends the run.
void warn_unequal_bounds(const dvector& obs, const dvar_vector& pred) {
  if (obs.indexmin() != pred.indexmin() || obs.indexmax() != pred.indexmax()) {
    std::cerr << "Index limits on observed vector are not equal to the Index\n"
                 "limits on the predicted vector in robust_reg_likelihood function\n";
  }
}

int residual_count(const dvector& obs) { return obs.indexmax() - obs.indexmin() + 1; }

}  // namespace

dvariable robust_regression(const dvector& obs, const dvar_vector& pred, const dvariable& a) {
  warn_unequal_bounds(obs, pred);
  RETURN_ARRAYS_INCREMENT();
  const int n = residual_count(obs);
  dvariable v;
  dvariable A;
  A = a * a;
  dvar_vector r = obs - pred;
  dvar_vector q = pow(r, 2);
  v = mean(q) + 1e-80;
  dvar_vector t = q / ((9.0 * A) * v);
  dvar_vector c = tail_weight / (1.0 + pow(t, 2));
  // The recorded sequence of entries is compared with this order in a test,
  // so it must not depend on the compiler. Written inside the division, -q
  // and (2 A) v would be two operands of one call, which C++ may evaluate in
  // either order; the statement of its own records the negation first.
  const dvar_vector minus_q = -q;
  dvar_vector e = 0.95 * exp(minus_q / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * static_cast<double>(n)) * log(A * v);
  RETURN_ARRAYS_DECREMENT();
  return f;
}

dvariable robust_regression(const dvector& obs, const dvar_vector& pred, double a) {
  warn_unequal_bounds(obs, pred);
  RETURN_ARRAYS_INCREMENT();
  const int n = residual_count(obs);
  dvariable v;
  dvariable A;
  A = a * a;
  dvar_vector r = obs - pred;
  dvar_vector q = square(r);
  v = mean(q) + 1e-80;
  dvar_vector t = q / (A * v);
  dvar_vector c = tail_weight / (1.0 + pow(t, 2));
  // The recorded sequence of entries is compared with this order in a test,
  // so it must not depend on the compiler. Written inside the division, -q
  // and (2 A) v would be two operands of one call, which C++ may evaluate in
  // either order; the statement of its own records the negation first.
  const dvar_vector minus_q = -q;
  dvar_vector e = 0.95 * exp(minus_q / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * static_cast<double>(n)) * log(A * v);
  RETURN_ARRAYS_DECREMENT();
  return f;
}
