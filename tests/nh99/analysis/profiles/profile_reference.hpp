// An independent statement, in plain vectors, of how a profile run turns a
// profile into confidence limits, for golden values on profiles known in
// closed form: the walk's points (offsets in standard deviations, the stop
// rule of the steep tail), the two densities on the points, their linear
// refinement on a grid seven times finer normalised by the left-point rule,
// the minimum-width interval grown from the mode and the one-sided bounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace profile_reference {

// A table over the points t = -np..np, stored at t + np.
struct points {
  int np = 0;
  std::vector<double> v;
  explicit points(int n = 0) : np(n), v(2 * n + 1, 0.0) {}
  double& operator[](int t) { return v[t + np]; }
  double operator[](int t) const { return v[t + np]; }
};

// The offsets of the walk in standard deviations: the moves from point to
// point are 0, 0.5, 1, 1.5, 2, 2, 1.5, then 2.5 step sizes.
inline points offsets(int np = 8, double step = 0.5) {
  const double moves[] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.0, 1.5};
  points o(np);
  double n = 0.0;
  for (int j = 0; j <= np; ++j) {
    n += (j < 7 ? moves[j] : 2.5) * step;
    o[j] = n;
    if (j > 0) o[-j] = -n;
  }
  return o;
}

// What the walk records for a quantity with estimate v0 and standard
// deviation sigma, given the objective's rise above its minimum and the
// norm of the quantity's gradient as functions of the quantity's value.
struct walked {
  points x, lprof, gradnorm;
};

inline walked walk(double v0, double sigma, const std::function<double(double)>& rise,
                   const std::function<double(double)>& gradnorm_at, int np = 8,
                   double step = 0.5) {
  const points o = offsets(np, step);
  walked w{points(np), points(np), points(np)};
  for (int d : {1, -1}) {
    bool stop = false;
    for (int j = d == 1 ? 0 : 1; j <= np; ++j) {
      const int t = d * j;
      w.x[t] = v0 + o[t] * sigma;
      if (stop) {
        w.lprof[t] = w.lprof[t - d] + 2.0;  // not minimised
      } else {
        w.lprof[t] = rise(w.x[t]);
        stop = w.lprof[t] - w.lprof[0] > 40.0;
      }
      // The point that sets the stop keeps its neighbour's gradient too.
      w.gradnorm[t] = stop ? w.gradnorm[t - d] : gradnorm_at(w.x[t]);
    }
  }
  return w;
}

// Densities on the fine grid u = -7np..7np, stored at u + 7np.
struct fine_grid {
  int nf = 0;
  std::vector<double> x, profile, normal;
  double at(const std::vector<double>& v, int u) const { return v[u + nf]; }
};

inline std::vector<double> refine(const points& p) {
  const int np = p.np;
  std::vector<double> f(14 * np + 1);
  for (int t = -np; t <= np; ++t) {
    f[7 * (t + np)] = p[t];
    if (t == np) break;
    for (int k = 1; k <= 6; ++k) {
      f[7 * (t + np) + k] = p[t] + (k / 7.0) * (p[t + 1] - p[t]);
    }
  }
  return f;
}

inline void normalise(std::vector<double>& y, const std::vector<double>& x) {
  double integral = 0.0;
  for (std::size_t u = 0; u + 1 < x.size(); ++u) integral += y[u] * (x[u + 1] - x[u]);
  for (double& v : y) v /= integral;
}

// The profile density is exp(-rise) / gradnorm, the normal one
// exp(-((x - x0) / (1.414 sigma))^2), both floored at 1e-50 before refining.
inline fine_grid densities(const walked& w, double sigma) {
  const int np = w.x.np;
  points profile(np), normal(np);
  for (int t = -np; t <= np; ++t) {
    const double z = (w.x[t] - w.x[0]) / (1.414 * sigma);
    profile[t] = std::max(std::exp(-(w.lprof[t] - w.lprof[0])) / w.gradnorm[t], 1e-50);
    normal[t] = std::max(std::exp(-z * z), 1e-50);
  }
  fine_grid g{7 * np, refine(w.x), refine(profile), refine(normal)};
  normalise(g.profile, g.x);
  normalise(g.normal, g.x);
  return g;
}

// The plotted part of the grid, as indices u: from the first point where
// either density exceeds 0.001 / sigma (u = 1 at the latest) to the first
// point from the middle outwards where both fall below it.
struct window {
  int first = 0, last = 0;
};

inline window plotted(const fine_grid& g, double sigma) {
  const double tiny = 0.001 / sigma;
  auto larger = [&g](int u) { return std::max(g.at(g.profile, u), g.at(g.normal, u)); };
  window w{-g.nf, 0};
  while (w.first < 1 && larger(w.first) <= tiny) ++w.first;
  while (w.last <= g.nf && larger(w.last) >= tiny) ++w.last;
  w.last = std::min(w.last, g.nf);
  return w;
}

struct interval {
  double lower = 0.0, upper = 0.0;
};

// Cell i runs from x(i-1) to x(i) and carries y(i). From the mode (its first
// index), the next cell on the side of the higher density is taken (ties to
// the left; the right side never takes the last cell) until the level is
// reached inside a cell, which is then taken in part.
inline interval minimum_width(const std::vector<double>& x, const std::vector<double>& y,
                              double level) {
  const int lo = 0, hi = static_cast<int>(x.size()) - 1;
  const int mode = static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin());
  int j = mode == lo ? lo : mode - 1;
  int k = mode == lo ? lo + 1 : mode;
  double sum = 0.0;
  for (int i = lo + 1; i <= hi; ++i) sum += (x[i] - x[i - 1]) * y[i];
  double total = 0.0;
  for (;;) {
    if (j < lo && k >= hi) return {x[lo], x[hi]};
    if (j >= lo && (k >= hi || y[j] >= y[k])) {
      const double w = j > lo ? x[j] - x[j - 1] : x[lo + 1] - x[lo];
      const double mass = w * y[j] / sum;
      if (mass >= level - total) {
        return {j > lo ? x[j] - (level - total) / mass * w : x[lo], x[k]};
      }
      total += mass;
      --j;
    } else {
      const double w = x[k] - x[k - 1];
      const double mass = w * y[k] / sum;
      if (mass >= level - total) return {x[j], x[k] + (level - total) / mass * w};
      total += mass;
      ++k;
    }
  }
}

// Each tail holds 1 - level of the mass over the cells after the first;
// the lower tail weighs a cell by its right end, the upper by its left end.
inline interval one_sided(const std::vector<double>& x, const std::vector<double>& y,
                          double level) {
  const int hi = static_cast<int>(x.size()) - 1;
  double sum = 0.0;
  for (int i = 2; i <= hi; ++i) sum += (x[i] - x[i - 1]) * y[i];
  const double tail = 1.0 - level;
  interval b;
  double total = 0.0;
  for (int i = 2; i <= hi; ++i) {
    const double w = x[i] - x[i - 1], mass = w * y[i] / sum;
    if (mass >= tail - total) {
      b.lower = x[i] + (tail - total) / mass * w;
      break;
    }
    total += mass;
  }
  total = 0.0;
  for (int i = hi; i >= 2; --i) {
    const double w = x[i] - x[i - 1], mass = w * y[i - 1] / sum;
    if (mass >= tail - total) {
      b.upper = x[i - 1] + (tail - total) / mass * w;
      break;
    }
    total += mass;
  }
  return b;
}

inline const std::vector<double>& levels() {
  static const std::vector<double> l = {0.90, 0.95, 0.975};
  return l;
}

// The limits of one density at the three levels.
struct limits {
  std::vector<interval> two_sided, one_sided;
};

inline limits limits_of(const std::vector<double>& x, const std::vector<double>& y) {
  limits l;
  for (double level : levels()) {
    l.two_sided.push_back(minimum_width(x, y, level));
    l.one_sided.push_back(one_sided(x, y, level));
  }
  return l;
}

}  // namespace profile_reference
