// One group of poisson_slopes in doubles: its negative log joint density
// g(u, v) of the counts and the random intercept u and slope v, the mode
// and Hessian, the Laplace approximation, and the integral of exp(-g) by a
// tensor trapezoid rule around the mode (steps of a tenth of each marginal
// scale out to 12 scales; the rule converges geometrically for such smooth,
// quickly decaying integrands), with the relative variance of importance
// weights drawn from the Laplace approximation's normal.
#pragma once

#include <cmath>
#include <vector>

#include "../../laplace/group_integrals.hpp"

namespace laplace_test {

struct slopes_group {
  const std::vector<double>& x;
  const std::vector<double>& y;
  double b0, b1, lsu, lsv;

  double g(double u, double v) const {
    double s = 0.5 * u * u * std::exp(-2.0 * lsu) + lsu + 0.5 * v * v * std::exp(-2.0 * lsv) + lsv +
               std::log(2.0 * M_PI);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double eta = b0 + b1 * x[j] + u + v * x[j];
      s += std::exp(eta) - y[j] * eta + std::lgamma(y[j] + 1.0);
    }
    return s;
  }
  // Gradient (gu, gv) and Hessian (huu, huv, hvv) at (u, v).
  void derivatives(double u, double v, double d[5]) const {
    d[0] = u * std::exp(-2.0 * lsu);
    d[1] = v * std::exp(-2.0 * lsv);
    d[2] = std::exp(-2.0 * lsu);
    d[3] = 0.0;
    d[4] = std::exp(-2.0 * lsv);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double mu = std::exp(b0 + b1 * x[j] + u + v * x[j]);
      d[0] += mu - y[j];
      d[1] += (mu - y[j]) * x[j];
      d[2] += mu;
      d[3] += mu * x[j];
      d[4] += mu * x[j] * x[j];
    }
  }

  // The mode (u, v) by Newton's method, and the derivatives there.
  struct mode_point {
    double u = 0.0, v = 0.0;
    double d[5];
    double det() const { return d[2] * d[4] - d[3] * d[3]; }
  };
  mode_point mode() const {
    mode_point m;
    for (int it = 0; it < 100; ++it) {
      derivatives(m.u, m.v, m.d);
      m.u -= (m.d[4] * m.d[0] - m.d[3] * m.d[1]) / m.det();
      m.v -= (m.d[2] * m.d[1] - m.d[3] * m.d[0]) / m.det();
    }
    derivatives(m.u, m.v, m.d);
    return m;
  }

  double laplace() const {
    const mode_point m = mode();
    return g(m.u, m.v) + 0.5 * std::log(m.det()) - std::log(2.0 * M_PI);
  }

  group_integral integral() const {
    const mode_point m = mode();
    const double su = std::sqrt(m.d[4] / m.det()), sv = std::sqrt(m.d[2] / m.det());
    const double hu = 0.1 * su, hv = 0.1 * sv;
    const double ghat = g(m.u, m.v);
    double p = 0.0;
    double p2q = 0.0;  // p^2 / q, q the normal of the mode and the Hessian, both relative to the mode
    for (int a = -120; a <= 120; ++a) {
      for (int b = -120; b <= 120; ++b) {
        const double du = a * hu, dv = b * hv;
        const double r = std::exp(ghat - g(m.u + du, m.v + dv));
        p += r;
        p2q += r * r * std::exp(0.5 * (m.d[2] * du * du + 2.0 * m.d[3] * du * dv + m.d[4] * dv * dv));
      }
    }
    p *= hu * hv;
    p2q *= hu * hv;
    // E(w^2) / E(w)^2 with q's normalising constant sqrt(det H) / (2 pi).
    return {ghat - std::log(p), 2.0 * M_PI / std::sqrt(m.det()) * p2q / (p * p) - 1.0};
  }
};

}  // namespace laplace_test
