// Quantiles of the gamma distribution. Newton's method runs in u = log(x/a),
// where dP/du = x^a e^-x / Gamma(a) is formed without overflow, from the
// starting value of DiDonato and Morris (ACM TOMS 12, 1986, section 2): for
// a < 1 by the size of B = (1 - p) Gamma(a), for a >= 1 from the normal
// quantile by a Cornish-Fisher expansion, refined by fixed-point steps in the
// left tail. All is done in logarithms, so tiny p and tiny shapes stay in range.
#include "special/inverse_incomplete_gamma.hpp"

#include <cmath>
#include <iostream>

#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "special/df3_two_variable.hpp"
#include "special/incomplete_gamma.hpp"
#include "special/log_gamma.hpp"

namespace {

const double smallest_shape = 0.05;
const double euler_gamma = 0.57721;
// Newton's steps: done at a step in u of at most this size, given up after
// so many steps (where the step keeps its size, the root between two values
// of the truncated series, say).
const double step_tolerance = 1e-12;
const int max_newton_steps = 1000;

// log x0 for a < 1, chosen by m = log B.
double small_shape_start(double a, double lp, double lq, double m) {
  if (m > std::log(0.6) || (m > std::log(0.45) && a >= 0.3)) {
    // x0 = u/(1 - u/(a + 1)) with u = (p Gamma(a + 1))^(1/a), or exp(-(1 - p)/a - gamma)
    // when B (1 - p) is tiny.
    const double w = m + lq > std::log(1e-8) ? (gammln(a + 1.0) + lp) / a : -std::exp(lq) / a - euler_gamma;
    return w - std::log(1.0 - std::exp(w) / (a + 1.0));
  }
  if (a < 0.3 && std::log(0.35) <= m && m <= std::log(0.6)) {
    // x0 = t exp(t e^t), t = exp(-gamma - B)
    const double t = -euler_gamma - std::exp(m);
    return t + std::exp(std::exp(t)) * std::exp(t);
  }
  const double y = -m;
  const double v = y - (1.0 - a) * std::log(y);
  if (m >= std::log(0.15) && (m <= std::log(0.35) || (m <= std::log(0.45) && a >= 0.3))) {
    return std::log(y - (1.0 - a) * std::log(v) - std::log(1.0 + (1.0 - a) / (1.0 + v)));
  }
  if (m < std::log(0.15)) {
    const double ratio = (v * v + 2.0 * (3.0 - a) * v + (2.0 - a) * (3.0 - a)) / (v * v + (5.0 - a) * v + 2.0);
    return std::log(y - (1.0 - a) * std::log(v) - std::log(ratio));
  }
  ad_fatal("this can't happen\n", 1);
  return 1e100;
}

// The normal quantile of the smaller tail, q = e^z: t - R(t), t = sqrt(-2z),
// signed as the tail is.
double normal_deviate(double z, double sign) {
  const double t = std::sqrt(-2.0 * z);
  const double numerator = ((0.213623493715853 * t + 4.28342155967104) * t + 11.6616720288968) * t + 3.31125922108741;
  const double denominator =
      (((0.03611708101884203 * t + 1.27364489782223) * t + 6.40691597760039) * t + 6.61053765625462) * t + 1.0;
  return sign * (t - numerator / denominator);
}

// log x0 for a >= 1: the Cornish-Fisher x0, then for the upper half one
// step of the upper-tail expansion, for the far left tail the fixed-point
// steps x = (p Gamma(a + 1) e^x / (1 + x/(a+1) + ...))^(1/a).
double large_shape_start(double a, double p, double lp, double lq, double m) {
  const bool lower = lp < std::log(0.5);
  const double s = normal_deviate(lower ? lp : lq, lower ? -1.0 : 1.0);
  const double ra = std::sqrt(a);
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double x0 = a + s * ra + (s2 - 1.0) / 3.0 + (s3 - 7.0 * s) / (36.0 * ra) +
                    (3.0 * s2 * s2 + 7.0 * s2 - 16.0) / (-810.0 * a) +
                    (9.0 * s3 * s2 + 256.0 * s3 - 433.0 * s) / (38880.0 * a * ra);
  if (p >= 0.5) return std::log((a - 1.0) * std::log(x0) - m - std::log(1.0 + (1.0 - a) / (x0 + 1.0)));
  if (x0 > 0.15 * (a + 1.0)) return std::log(x0);
  const double c = gammln(a + 1.0) + lp;
  const double a1 = a + 1.0;
  const double a2 = a1 * (a + 2.0);
  // The first point is exp(x0 + c)/a, the division by a outside the
  // exponential: a rough start that the fixed-point steps pull in from
  // below. Where it lies above x0's own fixed-point step exp((x0 + c)/a)
  // (x0 + c > a log a/(a - 1), large shapes) it can pass the map's upper
  // fixed point, and the steps run off to it (a = 10.7, p = 3.6e-6: 36.1 for
  // a quantile of 1.72, and Newton fails): the smaller start serves there.
  const double x1 = std::fmin(std::exp(x0 + c) / a, std::exp((x0 + c) / a));
  const double x2 = std::exp((c + x1 - std::log(1.0 + x1 / a1)) / a);
  const double x3 = std::exp((c + x2 - std::log(1.0 + x2 / a1 + x2 * x2 / a2)) / a);
  const double x4 = std::exp((c + x3 - std::log(1.0 + x3 / a1 + x3 * x3 / a2 + x3 * x3 * x3 / ((a + 3.0) * a2))) / a);
  if (x4 < 0.002 * a1) return std::log(x4);
  const double log_s = std::log(Sn(x4, a));
  const double f = std::exp((c + x4 - log_s) / a);
  return std::log(f * (1.0 - (a * std::log(f) - f - c + log_s) / (a - f)));
}

}  // namespace

double Sn(double x, double a) {
  double sum = 1.0;
  double prod = 1.0;
  for (int i = 1;; ++i) {
    prod *= i + a;
    const double term = x / prod;
    if (term < 1e-4) return sum;
    if (i >= 50) {
      ad_fatal("convergence error\n", 1);
      return sum;
    }
    sum += term;
  }
}

double get_initial_u(double a, double p) {
  const double lp = std::log(p);
  const double lq = std::log(1.0 - p);
  const double m = gammln(a) + lq;
  double w = a < 1.0 ? small_shape_start(a, lp, lq, m) : large_shape_start(a, p, lp, lq, m);
  if (a == 1.0) w = std::log(-std::log(1.0 - p));
  return w - std::log(a);
}

double inv_cumd_gamma(double p, double a) {
  if (a < smallest_shape) {
    ad_fatal("a musdt be > 0.1\n", 1);
    return std::nan("");
  }
  const double lg = gammln(a);
  double u = get_initial_u(a, p);
  for (int steps = 1;; ++steps) {
    const double x = a * std::exp(u);
    const double dp_du = std::exp(a * std::log(a) + (u - std::exp(u)) * a - lg);
    const double h = (p - gammp(a, x)) / dp_du;
    u += h;
    if (std::fabs(h) <= step_tolerance) break;
    if (steps == max_newton_steps || std::isnan(h)) {
      std::cerr << "Error in inv_cumd_gamma maximum number of interations exceeded for values" << std::endl
                << "  x = " << p << "  a =  " << a << "  h =  " << h << std::endl;
      break;
    }
  }
  return a * std::exp(u);
}

// x = the double inverse at the values
// dx/dp = 1/P_x, dx/da = -P_a/P_x (implicit differentiation of P(a, x) = p)
dvariable inv_cumd_gamma(const prevariable& p, const prevariable& a) {
  const double x = inv_cumd_gamma(value(p), value(a));
  dvariable result;
  value(result) = x;
  if (gradient_structure::no_derivatives) return result;
  init_df3_two_variable point(x);
  init_df3_two_variable shape(value(a));
  point.first(0) = 1.0;
  shape.first(1) = 1.0;
  const df3_two_variable P = cumd_gamma(point, shape);
  const double px = P.first(0);
  scalar_record::stack()->set_gradient_stack(default_evaluation, &value(result), &value(p), 1.0 / px,
                                             &value(a), -P.first(1) / px);
  return result;
}
