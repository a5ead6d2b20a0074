// Summary statistics of constant vectors. The variance keeps the classic
// one-pass form, mean of squares minus squared mean, computed through the
// norm, so results agree bit for bit with code written against that form.
#include "arith/dvector_statistics.hpp"

#include <cmath>

#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "containers/size_count.hpp"
#include "engine/exit_hooks.hpp"

double mean(const dvector& x) { return sum(x) / x.size(); }

double var(const dvector& x) {
  const double n = x.size();
  const double c = norm(x) / std::sqrt(n);
  const double m = sum(x) / n;
  return c * c - m * m;
}

// For a constant or nearly constant vector the cancellation in var can leave
// a value a few units in the last place below 0; its square root would be
// NaN where the deviation is 0, so such a value counts as 0.
double std_dev(const dvector& x) {
  const double v = var(x);
  return std::sqrt(v < 0 ? 0.0 : v);
}

int minnz(const dvector& x) {
  const int a = x.indexmin();
  const int b = x.indexmax();
  if (a > b || x(a) != 0) return a;
  for (int k = a + 1; k <= b; ++k) {
    if (x(k) != 0) return k - 1;
  }
  return a;
}

int maxnz(const dvector& x) {
  const int a = x.indexmin();
  const int b = x.indexmax();
  if (a > b || x(b) != 0) return b;
  for (int k = b - 1; k >= a; --k) {
    if (x(k) != 0) return k + 1;
  }
  return b;
}

dvector first_difference(const dvector& v) {
  dvector result;
  if (v.size() < 2) {
    ad_fatal("Error -- vector size too small in first_difference(_CONST dvector&)\n", 1);
    return result;
  }
  result.allocate(v.indexmin(), v.indexmax() - 1);
  for (int i = v.indexmin(); i < v.indexmax(); ++i) result(i) = v(i + 1) - v(i);
  return result;
}

double regression(const dvector& obs, const dvector& pred) {
  const double n = size_count(obs);
  const double s = norm2(obs - pred);
  return (0.5 * n) * std::log(s / n);
}
