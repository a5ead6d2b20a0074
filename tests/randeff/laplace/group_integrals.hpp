// One group's integral of exp(-g(u)) over its one random effect, by adaptive
// Simpson quadrature around the mode: -log of the integral, and the relative
// variance of importance weights drawn from the normal of the Laplace
// approximation, which sets the standard error of a sampled estimate.
#pragma once

#include <cmath>
#include <functional>

namespace laplace_test {

// Adaptive Simpson's rule on [a, b] to the absolute tolerance tol.
inline double adaptive_simpson(const std::function<double(double)>& f, double a, double b, double tol) {
  const std::function<double(double, double, double, double, double, double, double, int)> step =
      [&](double lo, double hi, double flo, double fmid, double fhi, double whole, double t, int depth) {
        const double m = 0.5 * (lo + hi);
        const double flm = f(0.5 * (lo + m));
        const double frm = f(0.5 * (m + hi));
        const double left = (m - lo) / 6.0 * (flo + 4.0 * flm + fmid);
        const double right = (hi - m) / 6.0 * (fmid + 4.0 * frm + fhi);
        if (depth <= 0 || std::fabs(left + right - whole) <= 15.0 * t) {
          return left + right + (left + right - whole) / 15.0;
        }
        return step(lo, m, flo, flm, fmid, left, 0.5 * t, depth - 1) +
               step(m, hi, fmid, frm, fhi, right, 0.5 * t, depth - 1);
      };
  const double fa = f(a), fm = f(0.5 * (a + b)), fb = f(b);
  return step(a, b, fa, fm, fb, (b - a) / 6.0 * (fa + 4.0 * fm + fb), tol, 30);
}

struct group_integral {
  double nll;                // -log of the integral of exp(-g)
  double relative_variance;  // var(w) / E(w)^2 of the weights w = exp(-g) / q, q = N(uhat, 1 / curvature)
};

// -log of g's integral over 40 of the curvature's standard deviations either
// side of its mode uhat.
inline double group_integral_nll(const std::function<double(double)>& g, double uhat, double curvature) {
  const double g0 = g(uhat);
  const double sd = 1.0 / std::sqrt(curvature);
  return g0 - std::log(adaptive_simpson([&](double u) { return std::exp(g0 - g(u)); }, uhat - 40.0 * sd,
                                        uhat + 40.0 * sd, 1e-11 * sd));
}

// The integral with the weights' relative variance, which is finite only
// where g grows faster than a quarter of the curvature's quadratic in both
// tails; the caller chooses such groups.
inline group_integral integrate_group(const std::function<double(double)>& g, double uhat, double curvature) {
  const double g0 = g(uhat);
  const double sd = 1.0 / std::sqrt(curvature);
  const double nll = group_integral_nll(g, uhat, curvature);
  // E(w^2) / E(w)^2 = the integral of p^2 / q over the square of the integral of p.
  const double p2q = adaptive_simpson(
      [&](double u) {
        const double z = (u - uhat) / sd;
        return std::exp(2.0 * (g0 - g(u)) + 0.5 * z * z);
      },
      uhat - 40.0 * sd, uhat + 40.0 * sd, 1e-11 * sd);
  return {nll, std::sqrt(2.0 * M_PI) * sd * p2q * std::exp(2.0 * (nll - g0)) - 1.0};
}

}  // namespace laplace_test
