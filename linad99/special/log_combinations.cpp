// Log binomial coefficients. Every form computes the same three log-gamma
// terms: a constant argument goes through the six-term series, a variable one
// through the recorded log-gamma function, so the variable forms are built of
// recorded operations and record nothing of their own. The vector forms apply
// the scalar forms element by element.
#include "special/log_combinations.hpp"

#include <type_traits>

#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "special/log_gamma.hpp"

namespace {

const char* const bounds_text =
    "Incompatible array bounds in function dvar_vector log_comb(BOR_CONST dvar_vector& n, BOR_CONST dvector& r)\n";

// log Gamma(m + 1) of a constant or a variable m.
double log_gamma_of_successor(double m) { return factln(m); }
dvariable log_gamma_of_successor(const prevariable& m) { return gammln(m + 1.0); }

template <class N, class K>
dvariable variable_log_comb(const N& n, const K& k) {
  RETURN_ARRAYS_INCREMENT();
  dvariable difference = n - k;
  dvariable result((log_gamma_of_successor(n) - log_gamma_of_successor(k)) - gammln(difference + 1.0));
  RETURN_ARRAYS_DECREMENT();
  return result;
}

// Element i of a vector argument; a scalar argument stands for every element.
double element(double n, int) { return n; }
const prevariable& element(const prevariable& n, int) { return n; }
double element(const dvector& v, int i) { return v.elem(i); }
prevariable element(const dvar_vector& v, int i) { return v.elem(i); }

// Result element i = log_comb(n_i, k_i) over lb..ub; a variable result is
// assigned element by element, each assignment recorded.
template <class Result, class N, class K>
Result elementwise(const N& n, const K& k, int lb, int ub) {
  constexpr bool variable = std::is_same_v<Result, dvar_vector>;
  if constexpr (variable) RETURN_ARRAYS_INCREMENT();
  Result z(lb, ub);
  for (int i = lb; i <= ub; ++i) z.elem(i) = log_comb(element(n, i), element(k, i));
  if constexpr (variable) RETURN_ARRAYS_DECREMENT();
  return z;
}

// Two vector arguments: their bounds must agree.
template <class Result, class N, class K>
Result pairwise(const N& n, const K& k) {
  if (n.indexmin() != k.indexmin() || n.indexmax() != k.indexmax()) {
    ad_fatal(bounds_text, 1);
    return Result();
  }
  return elementwise<Result>(n, k, k.indexmin(), k.indexmax());
}

}  // namespace

double log_comb(double n, double k) { return factln(n) - factln(k) - factln(n - k); }

dvector log_comb(const dvector& n, const dvector& k) { return pairwise<dvector>(n, k); }

dvector log_comb(double n, const dvector& k) { return elementwise<dvector>(n, k, k.indexmin(), k.indexmax()); }

dvariable log_comb(const prevariable& n, double k) { return variable_log_comb(n, k); }

dvariable log_comb(double n, const prevariable& k) { return variable_log_comb(n, k); }

dvariable log_comb(const prevariable& n, const prevariable& k) { return variable_log_comb(n, k); }

dvar_vector log_comb(const prevariable& n, const dvector& k) {
  return elementwise<dvar_vector>(n, k, k.indexmin(), k.indexmax());
}

dvar_vector log_comb(double n, const dvar_vector& k) {
  return elementwise<dvar_vector>(n, k, k.indexmin(), k.indexmax());
}

dvar_vector log_comb(const prevariable& n, const dvar_vector& k) {
  return elementwise<dvar_vector>(n, k, k.indexmin(), k.indexmax());
}

dvar_vector log_comb(const dvar_vector& n, const dvector& k) { return pairwise<dvar_vector>(n, k); }

dvar_vector log_comb(const dvector& n, const dvar_vector& k) { return pairwise<dvar_vector>(n, k); }

dvar_vector log_comb(const dvar_vector& n, const dvar_vector& k) { return pairwise<dvar_vector>(n, k); }
