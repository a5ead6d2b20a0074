// The robust-regression negative log-likelihood, as a fixed sequence of
// recorded operations (the order below is the order of recording). The two
// forms differ in the tail factor K (9 for a variable scale, 1 for a
// constant one) and in whether A = a^2 is recorded as a product or a constant.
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

// The heavy-tailed component's weight times its normalising constant.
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
  // Its own statement: the negation is recorded before the divisor, which an
  // operand of the same division might not be.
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
  // Its own statement: the negation is recorded before the divisor, which an
  // operand of the same division might not be.
  const dvar_vector minus_q = -q;
  dvar_vector e = 0.95 * exp(minus_q / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * static_cast<double>(n)) * log(A * v);
  RETURN_ARRAYS_DECREMENT();
  return f;
}
