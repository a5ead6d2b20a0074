// The Laplace approximation of poisson_walk over counts y of any length,
// computed on its own: Newton's method on the band to the exact mode, then
// the log-determinant of the band's Cholesky factor.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace laplace_test {

// The negative log joint density g(u), its gradient and its tridiagonal
// Hessian (diagonal d, off-diagonal -1/sd^2).
struct joint_density {
  const std::vector<double>& y;
  double mu;
  double sd;

  int steps() const { return static_cast<int>(y.size()); }

  double value(const std::vector<double>& u) const {
    double g = 0.0;
    for (int t = 0; t < steps(); ++t) {
      const double previous = t == 0 ? 0.0 : u[t - 1];
      const double z = (u[t] - previous) / sd;
      const double eta = mu + u[t];
      g += 0.5 * z * z + std::log(sd) + 0.5 * std::log(2.0 * M_PI) + std::exp(eta) - y[t] * eta +
           std::lgamma(y[t] + 1.0);
    }
    return g;
  }
  std::vector<double> gradient(const std::vector<double>& u) const {
    std::vector<double> g(steps());
    const double q = 1.0 / (sd * sd);
    for (int t = 0; t < steps(); ++t) {
      const double previous = t == 0 ? 0.0 : u[t - 1];
      g[t] = q * (u[t] - previous) + std::exp(mu + u[t]) - y[t];
      if (t + 1 < steps()) g[t] -= q * (u[t + 1] - u[t]);
    }
    return g;
  }
  std::vector<double> diagonal(const std::vector<double>& u) const {
    std::vector<double> d(steps());
    const double q = 1.0 / (sd * sd);
    for (int t = 0; t < steps(); ++t) d[t] = (t + 1 < steps() ? 2.0 * q : q) + std::exp(mu + u[t]);
    return d;
  }
  double off_diagonal() const { return -1.0 / (sd * sd); }
};

// The Cholesky factor of the tridiagonal matrix: diagonal l, subdiagonal m.
struct band_factor {
  std::vector<double> l;
  std::vector<double> m;

  band_factor(const std::vector<double>& d, double e) : l(d.size()), m(d.size()) {
    l[0] = std::sqrt(d[0]);
    for (std::size_t t = 1; t < d.size(); ++t) {
      m[t] = e / l[t - 1];
      l[t] = std::sqrt(d[t] - m[t] * m[t]);
    }
  }
  std::vector<double> solve(std::vector<double> b) const {
    const int steps = static_cast<int>(l.size());
    for (int t = 0; t < steps; ++t) b[t] = (b[t] - (t > 0 ? m[t] * b[t - 1] : 0.0)) / l[t];
    for (int t = steps - 1; t >= 0; --t) b[t] = (b[t] - (t + 1 < steps ? m[t + 1] * b[t + 1] : 0.0)) / l[t];
    return b;
  }
  double log_det() const {
    double s = 0.0;
    for (double v : l) s += 2.0 * std::log(v);
    return s;
  }
};

// Newton's method from u = 0, each step halved until g falls (g is convex),
// to the exact mode.
inline std::vector<double> walk_mode(const joint_density& g) {
  std::vector<double> u(g.steps(), 0.0);
  for (int it = 0; it < 200; ++it) {
    const std::vector<double> grad = g.gradient(u);
    double largest = 0.0;
    for (double v : grad) largest = std::max(largest, std::fabs(v));
    if (largest < 1e-11) break;
    const std::vector<double> step = band_factor(g.diagonal(u), g.off_diagonal()).solve(grad);
    const double before = g.value(u);
    for (double a = 1.0; a > 1e-10; a *= 0.5) {
      std::vector<double> trial = u;
      for (int t = 0; t < g.steps(); ++t) trial[t] -= a * step[t];
      if (g.value(trial) <= before) {
        u = trial;
        break;
      }
    }
  }
  return u;
}

// The Laplace formula at the exact mode; p = (mu, log_sd).
inline double laplace_of(const std::vector<double>& y, const std::array<double, 2>& p) {
  const joint_density g{y, p[0], std::exp(p[1])};
  const std::vector<double> u = walk_mode(g);
  const band_factor L(g.diagonal(u), g.off_diagonal());
  return g.value(u) + 0.5 * L.log_det() - 0.5 * g.steps() * std::log(2.0 * M_PI);
}

}  // namespace laplace_test
