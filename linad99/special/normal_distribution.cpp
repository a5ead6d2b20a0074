// Standard normal distribution function, Abramowitz and Stegun 26.2.17:
// Phi(x) = 1 - z(x) P(t) for x >= 0 with t = 1 / (1 + p x), and by symmetry
// z(x) P(t) with t = 1 / (1 - p x) below 0; the inverse is their rational
// approximation 26.2.23. The density factor is the ten-digit 0.3989422804, so
// Phi(0) comes out as 0.5000000005. Beyond |x| = 30 Phi is the exact limit.
#include "special/normal_distribution.hpp"

#include <cmath>
#include <iostream>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

namespace {

const double p0 = 0.2316419;
const double b1 = 0.31938153;
const double b2 = -0.356563782;
const double b3 = 1.781477937;
const double b4 = -1.821255978;
const double b5 = 1.330274429;
const double density_factor = 0.3989422804;
const double newton_factor = 2.50662827;  // 1/density_factor, rounded

// P(t) of 26.2.17, in its nested order.
double tail_polynomial(double t) { return t * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5)))); }
// dP/dt = b1 + 2 b2 t + 3 b3 t^2 + 4 b4 t^3 + 5 b5 t^4.
double tail_polynomial_slope(double t) {
  return 0.31938153 + t * (-0.713127564 + t * (5.344433811 + t * (-7.285023912 + t * 6.651372145)));
}

// The numerator N and denominator D of R(t) = N/D in 26.2.23, and their slopes.
struct rational_part {
  double n, d, dn, dd;
  explicit rational_part(double t)
      : n(2.515517 + t * (0.802853 + t * 0.010328)),
        d(1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308))),
        dn(0.802853 + 0.020656 * t),
        dd(1.432788 + 0.378538 * t + 0.003924 * t * t) {}
};

// The slope of cumd_norm's approximation. With f = -/+ 0.3989422804 e (minus
// for x >= 0), e = exp(-x^2/2): dPhi/dx = -x f P(t) + f P'(t) dt/dx, where
// dt/dx = -p0 t^2 for x >= 0 and +p0 t^2 below. 0 where the value is clamped.
double cumd_norm_slope(double x) {
  if (x > 30.0 || x < -30.0) return 0.0;
  const double e = std::exp(-0.5 * x * x);
  if (x >= 0) {
    const double t = 1.0 / (1.0 + p0 * x);
    const double f = -density_factor * e;
    return -x * f * tail_polynomial(t) + f * tail_polynomial_slope(t) * (-p0 * t * t);
  }
  const double t = 1.0 / (1.0 - p0 * x);
  const double f = density_factor * e;
  return -x * f * tail_polynomial(t) + f * tail_polynomial_slope(t) * (p0 * t * t);
}

}  // namespace

double cumd_norm(const double& x) {
  if (x > 30.0) return 1.0;
  if (x < -30.0) return 0.0;
  double e = std::exp(-0.5 * x * x);
  double t = x >= 0 ? 1.0 / (1.0 + p0 * x) : 1.0 / (1.0 - p0 * x);
  double tail = density_factor * e * tail_polynomial(t);
  return x >= 0 ? 1.0 - tail : tail;
}

double normal_quantile_correction(double t) {
  const rational_part r(t);
  return r.n / r.d;
}

double bounded_cumd_norm(double x, double b) { return (cumd_norm(x) - 0.5) * b + 0.5; }

// phi(x)/x (1 - 1/(y+2) + 1/((y+2)(y+4)) - 5/(...(y+6)) + 9/(...(y+8))
// - 129/(...(y+10))), y = x^2: the asymptotic series of the tail.
double normal_tail_right(const double& x) {
  const double y = x * x;
  const double a = (y + 2.0) * (y + 4.0);
  const double b = (y + 6.0) * a;
  const double c = (y + 8.0) * b;
  return density_factor * std::exp(-0.5 * y) / x *
         (1.0 - 1.0 / (y + 2.0) + 1.0 / a - 5.0 / b + 9.0 / c - 129.0 / ((y + 10.0) * c));
}

// Lower tail: R(t) - t with t = sqrt(-2 ln p); upper tail: t - R(t) with
// t = sqrt(-2 ln(1 - p)).
double inv_cumd_norm_inner(double p) {
  if (p <= 0 || p >= 1) {
    std::cerr << "Illegal argument to inv_cumd_norm = " << p << std::endl;
    return 0;
  }
  if (p < 0.5) {
    const double t = std::sqrt(-2.0 * std::log(p));
    const rational_part r(t);
    return r.n / r.d - t;
  }
  if (p > 0.5) {
    const double t = std::sqrt(-2.0 * std::log(1.0 - p));
    const rational_part r(t);
    return t - r.n / r.d;
  }
  return 0;
}

// One Newton step on cumd_norm: x0 + (p - Phi(x0)) / phi(x0).
double inv_cumd_norm(const double& p) {
  const double x0 = inv_cumd_norm_inner(p);
  return x0 + newton_factor * std::exp(0.5 * x0 * x0) * (p - cumd_norm(x0));
}

// z = cumd_norm(x)
// dz/dx = -x f P(t) + f P'(t) dt/dx (the slope of the approximation)
dvariable cumd_norm(const prevariable& x) {
  const double xv = value(x);
  return dvariable(scalar_record::unary_result(cumd_norm(xv), x, cumd_norm_slope(xv)));
}

// z = (Phi(x) - 0.5) b + 0.5
// dz/dx = b dPhi/dx
dvariable bounded_cumd_norm(const prevariable& x, double b) {
  const double xv = value(x);
  return dvariable(
      scalar_record::unary_result(bounded_cumd_norm(xv, b), x, b * cumd_norm_slope(xv)));
}

namespace {
// The 26.2.17 formula of cumd_norm(double) in recorded operations (no clamp).
prevariable& cumd_norm_formula(const prevariable& x) {
  const prevariable& t = value(x) >= 0 ? 1.0 / (1.0 + p0 * x) : 1.0 / (1.0 + p0 * (-x));
  const prevariable& u = t * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5))));
  prevariable& tail = density_factor * exp(-0.5 * x * x) * u;
  if (value(x) >= 0) return 1.0 - tail;
  return tail;
}
}  // namespace

dvariable old_cumd_norm(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  dvariable phi(cumd_norm_formula(x));
  RETURN_ARRAYS_DECREMENT();
  return phi;
}

// z = R(t) - t, t = sqrt(-2 ln p), for p <= 0.5
// dz/dp = -1/(p t) (N'/D - N D'/D^2 - 1); above 0.5, z = t - R(t) with
// t = sqrt(-2 ln(1 - p)) and dz/dp = 1/((1 - p) t) (1 - N'/D + N D'/D^2)
dvariable inv_cumd_norm_inner(const prevariable& p) {
  RETURN_ARRAYS_INCREMENT();
  const double pv = value(p);
  if (pv <= 0 || pv >= 1) {
    dvariable zero(0.0);
    RETURN_ARRAYS_DECREMENT();
    return zero;
  }
  double z, m;
  if (pv <= 0.5) {
    const double t = std::sqrt(-2.0 * std::log(pv));
    const rational_part r(t);
    z = r.n / r.d - t;
    m = -1.0 / (pv * t) * (r.dn / r.d - r.n * r.dd / (r.d * r.d) - 1.0);
  } else {
    const double t = std::sqrt(-2.0 * std::log(1.0 - pv));
    const rational_part r(t);
    z = t - r.n / r.d;
    m = 1.0 / ((1.0 - pv) * t) * (1.0 - r.dn / r.d + r.n * r.dd / (r.d * r.d));
  }
  dvariable x(scalar_record::unary_result(z, p, m));
  RETURN_ARRAYS_DECREMENT();
  return x;
}

// The Newton step is recorded like any formula, so the result's slope is that
// of the refined value, not of the inner approximation.
dvariable inv_cumd_norm(const prevariable& p) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z = inv_cumd_norm_inner(p);
  if (value(p) > 1e-30) z += newton_factor * exp(0.5 * z * z) * (p - cumd_norm(z));
  RETURN_ARRAYS_DECREMENT();
  return z;
}

dvar_vector inv_cumd_norm(const dvar_vector& p) {
  dvar_vector z(p.indexmin(), p.indexmax());
  for (int i = p.indexmin(); i <= p.indexmax(); ++i) z.elem(i) = inv_cumd_norm(p.elem(i));
  return z;
}
