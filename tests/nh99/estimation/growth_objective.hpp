// The example model's objective written out independently of the library,
// for checking growfit's estimates: the robust-regression negative
// log-likelihood of length at age under the curve linf (1 - exp(-K (x - t0))),
// plus the penalty of the sine bound transform of a on (0, 0.71). It is
// minimised by a damped Newton iteration whose gradient comes from complex
// steps (exact to rounding) and whose Hessian is central differences of it.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace growfit_test {

struct sample {
  std::vector<double> age;
  std::vector<double> length;
};

// Reads the program's data file: '#' comments, the count, then the rows.
inline sample read_sample(const std::string& path) {
  std::ifstream in(path);
  std::stringstream numbers;
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    numbers << line << '\n';
  }
  int n = 0;
  numbers >> n;
  sample s;
  for (int i = 0; i < n; ++i) {
    double x = 0.0, y = 0.0;
    numbers >> x >> y;
    s.age.push_back(x);
    s.length.push_back(y);
  }
  return s;
}

constexpr double a_max = 0.71;
constexpr double half_pi = 1.5707963267948966;

// The bound transform's fraction t of the interval at the unbounded x.
template <class T>
T bound_fraction(const T& x) {
  return 0.4999999999999999 * sin(x * half_pi) + 0.5;
}

// Objective at linf, K, t0 and the fraction t (a = 0.71 t), penalty included.
template <class T>
T growth_objective_at_fraction(const sample& s, const T& linf, const T& k, const T& t0,
                               const T& t) {
  const T a = a_max * t;
  const T aa = a * a;
  const std::size_t n = s.age.size();
  std::vector<T> q(n);
  T sum_q = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const T pred = linf * (1.0 - exp(-k * (s.age[i] - t0)));
    const T r = s.length[i] - pred;
    q[i] = r * r;
    sum_q += q[i];
  }
  const T v = sum_q / static_cast<double>(n) + 1e-80;
  T f = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const T tail = q[i] / (9.0 * aa * v);
    f -= log(0.95 * exp(-q[i] / (2.0 * aa * v)) + 0.018806327394106145 / (1.0 + tail * tail));
  }
  f += 0.5 * static_cast<double>(n) * log(aa * v);
  const T penalty = -1e-6 / a_max * (log(1.0 - t + 1e-40) + log(t + 1e-40) + std::log(4.0));
  return f + penalty;
}

using point = std::array<double, 4>;  // linf, K, t0, unbounded x of a

template <class T>
T growth_objective(const sample& s, const std::array<T, 4>& p) {
  return growth_objective_at_fraction(s, p[0], p[1], p[2], bound_fraction(p[3]));
}

inline double value_at(const sample& s, const point& p) { return growth_objective<double>(s, p); }

inline point gradient_at(const sample& s, const point& p) {
  point g{};
  const double h = 1e-30;
  for (int j = 0; j < 4; ++j) {
    std::array<std::complex<double>, 4> z;
    for (int i = 0; i < 4; ++i) z[i] = p[i];
    z[j] += std::complex<double>(0.0, h);
    g[j] = growth_objective(s, z).imag() / h;
  }
  return g;
}

// Solves (H + lambda I) d = -g by Gaussian elimination with partial pivoting.
inline point newton_step(std::array<point, 4> h, point g, double lambda) {
  for (int i = 0; i < 4; ++i) h[i][i] += lambda;
  for (int i = 0; i < 4; ++i) g[i] = -g[i];
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(h[r][c]) > std::fabs(h[piv][c])) piv = r;
    std::swap(h[c], h[piv]);
    std::swap(g[c], g[piv]);
    for (int r = c + 1; r < 4; ++r) {
      const double m = h[r][c] / h[c][c];
      for (int k = c; k < 4; ++k) h[r][k] -= m * h[c][k];
      g[r] -= m * g[c];
    }
  }
  point d{};
  for (int r = 3; r >= 0; --r) {
    double sum = g[r];
    for (int k = r + 1; k < 4; ++k) sum -= h[r][k] * d[k];
    d[r] = sum / h[r][r];
  }
  return d;
}

struct minimum {
  point p;
  double f;
  double max_gradient;
};

// Levenberg-damped Newton from start until the largest gradient component
// is below 1e-10 (or the iteration limit).
inline minimum minimise_growth_objective(const sample& s, point p) {
  double f = value_at(s, p);
  double lambda = 1e-3;
  point g = gradient_at(s, p);
  for (int iter = 0; iter < 500; ++iter) {
    double gmax = 0.0;
    for (double gi : g) gmax = std::max(gmax, std::fabs(gi));
    if (gmax < 1e-10) break;
    std::array<point, 4> h{};
    for (int j = 0; j < 4; ++j) {
      const double step = 1e-6 * std::max(1.0, std::fabs(p[j]));
      point up = p, down = p;
      up[j] += step;
      down[j] -= step;
      const point gu = gradient_at(s, up), gd = gradient_at(s, down);
      for (int i = 0; i < 4; ++i) h[i][j] = (gu[i] - gd[i]) / (2.0 * step);
    }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < i; ++j) h[i][j] = h[j][i] = 0.5 * (h[i][j] + h[j][i]);
    for (int tries = 0; tries < 40; ++tries) {
      const point d = newton_step(h, g, lambda);
      point trial = p;
      for (int i = 0; i < 4; ++i) trial[i] += d[i];
      const double ft = value_at(s, trial);
      if (std::isfinite(ft) && ft <= f) {
        p = trial;
        f = ft;
        lambda = std::max(lambda / 10.0, 1e-12);
        break;
      }
      lambda *= 10.0;
    }
    g = gradient_at(s, p);
  }
  double gmax = 0.0;
  for (double gi : g) gmax = std::max(gmax, std::fabs(gi));
  return {p, f, gmax};
}

}  // namespace growfit_test
