// The gamma deviate: Ahrens, J. H. and Dieter, U. (1982), "Generating gamma
// variates by a modified rejection technique", Comm. ACM 25, 47-54 (GD, shape
// a >= 1), and Ahrens and Dieter (1974), Computing 12, 223-246 (GS, a < 1).
// GD squeezes a normal candidate (s + t/2)^2, t standard normal, then falls
// back to a double-exponential rejection. Its set-up values depend on a only;
// they are kept for the last shape in two stages (aa for s2, s, d; aaa for the
// rest), and GS leaves both alone, so alternating shapes stay consistent.
#include <cmath>

#include "special/random_deviates.hpp"

namespace {

constexpr double q1 = 0.04166669, q2 = 0.02083148, q3 = 0.00801191, q4 = 0.00144121,
                 q5 = -7.388e-05, q6 = 0.00024511, q7 = 0.0002424;
constexpr double a1 = 0.3333333, a2 = -0.250003, a3 = 0.2000062, a4 = -0.1662921,
                 a5 = 0.1423657, a6 = -0.1367177, a7 = 0.1233795;
constexpr double e1 = 1.0, e2 = 0.4999897, e3 = 0.166829, e4 = 0.0407753, e5 = 0.010293;

struct gd_setup {
  double aa = 0.0;
  double aaa = 0.0;
  double s2 = 0.0, s = 0.0, d = 0.0;
  double q0 = 0.0, b = 0.0, si = 0.0, c = 0.0;
};
gd_setup setup;

// The log of the ratio of the target to the normal candidate's density at t.
double log_ratio(const gd_setup& g, double t) {
  const double v = t / (g.s + g.s);
  if (std::fabs(v) <= 0.25) {
    return g.q0 + 0.5 * t * t * ((((((a7 * v + a6) * v + a5) * v + a4) * v + a3) * v + a2) * v + a1) * v;
  }
  return g.q0 - g.s * t + 0.25 * t * t + 2.0 * g.s2 * std::log(1.0 + v);
}

double gs(double a, const random_number_generator& rng) {
  const double b0 = 1.0 + 0.3678794 * a;
  for (;;) {
    const double p = b0 * rng.better_rand();
    if (p >= 1.0) {
      const double x = -std::log((b0 - p) / a);
      if (!(expdev(rng) < (1.0 - a) * std::log(x))) return x;
    } else {
      const double x = std::exp(std::log(p) / a);
      if (!(expdev(rng) < x)) return x;
    }
  }
}

}  // namespace

double sgamma(double a, const random_number_generator& rng) {
  gd_setup& g = setup;
  if (a != g.aa) {
    if (a < 1.0) return gs(a, rng);
    g.aa = a;
    g.s2 = a - 0.5;
    g.s = std::sqrt(g.s2);
    g.d = 5.656854 - 12.0 * g.s;
  }
  // The normal candidate, accepted at once when t >= 0 or under the squeeze.
  double t = gasdev(rng);
  double x = g.s + 0.5 * t;
  if (t >= 0.0) return x * x;
  const double u = rng.better_rand();
  if (g.d * u <= t * t * t) return x * x;

  if (a != g.aaa) {
    g.aaa = a;
    const double r = 1.0 / a;
    g.q0 = ((((((q7 * r + q6) * r + q5) * r + q4) * r + q3) * r + q2) * r + q1) * r;
    if (a <= 3.686) {
      g.b = 0.463 + g.s + 0.178 * g.s2;
      g.si = 1.235;
      g.c = 0.195 / g.s - 0.079 + 0.16 * g.s;
    } else if (a <= 13.022) {
      g.b = 1.654 + 0.0076 * g.s2;
      g.si = 1.68 / g.s + 0.275;
      g.c = 0.062 / g.s + 0.024;
    } else {
      g.b = 1.77;
      g.si = 0.75;
      g.c = 0.1515 / g.s;
    }
  }
  if (x > 0.0 && std::log(1.0 - u) <= log_ratio(g, t)) return x * x;

  // Double-exponential rejection: t = b +- si e.
  for (;;) {
    const double e = expdev(rng);
    const double signed_u = 2.0 * rng.better_rand() - 1.0;
    t = signed_u >= 0.0 ? g.b + g.si * e : g.b - g.si * e;
    if (t < -0.7187449) continue;
    const double q = log_ratio(g, t);
    if (q <= 0.0) continue;
    const double exponent = e - 0.5 * t * t;
    if (q < 15.0) {
      const double w = q <= 0.5 ? ((((e5 * q + e4) * q + e3) * q + e2) * q + e1) * q : std::exp(q) - 1.0;
      if (g.c * std::fabs(signed_u) > w * std::exp(exponent)) continue;
    } else if (q + exponent <= 87.49823 && g.c * std::fabs(signed_u) > std::exp(q + exponent)) {
      continue;
    }
    x = g.s + 0.5 * t;
    return x * x;
  }
}
