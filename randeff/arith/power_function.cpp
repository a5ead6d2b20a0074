// The power function x^a as a two-argument function object of the
// second-order type, with its partials in x and a (L = ln x below).
#include <cmath>

#include "arith/function_objects.hpp"

double ADpow_fun(double x, double a) { return std::pow(x, a); }
// a x^(a-1)
double AD_pow_1(double x, double a) { return a * std::pow(x, a - 1.0); }
// x^a L
double AD_pow_2(double x, double a) { return std::pow(x, a) * std::log(x); }
// a (a - 1) x^(a-2)
double AD_pow_11(double x, double a) { return a * (a - 1.0) * std::pow(x, a - 2.0); }
// (a L + 1) x^(a-1)
double AD_pow_12(double x, double a) { return (a * std::log(x) + 1.0) * std::pow(x, a - 1.0); }
// x^a L^2
double AD_pow_22(double x, double a) {
  const double l = std::log(x);
  return std::pow(x, a) * l * l;
}
// (a - 2)(a - 1) a x^(a-3)
double AD_pow_111(double x, double a) { return (a - 2.0) * (a - 1.0) * a * std::pow(x, a - 3.0); }
// ((2a - 1) + a (a - 1) L) x^(a-2)
double AD_pow_112(double x, double a) {
  return ((2.0 * a - 1.0) + a * (a - 1.0) * std::log(x)) * std::pow(x, a - 2.0);
}
// (a L + 2) x^(a-1) L
double AD_pow_122(double x, double a) {
  const double l = std::log(x);
  return (a * l + 2.0) * std::pow(x, a - 1.0) * l;
}
// x^a L^3
double AD_pow_222(double x, double a) {
  const double l = std::log(x);
  return std::pow(x, a) * l * l * l;
}

df1b2function2 ADf1b2_pow(ADpow_fun, AD_pow_1, AD_pow_2, AD_pow_11, AD_pow_12, AD_pow_22, AD_pow_111, AD_pow_112,
                          AD_pow_122, AD_pow_222, "unnamed");
