// Lengths at age t_i on the curve linf (1 - exp(-k (t_i - t0))) with
// linf = 60, k = 0.3, t0 = -0.5, plus a small deterministic scatter, and the
// growth objective on plain doubles: the sum over i of
// (y_i - linf (1 - exp(-k (t_i - t0))))^2.
#pragma once

#include <fvar.hpp>

#include <cmath>

struct growth_sample {
  dvector t, y;
  explicit growth_sample(int n) : t(1, n), y(1, n) {
    for (int i = 1; i <= n; ++i) {
      t(i) = 1.0 + 14.0 * (i - 1) / n;
      y(i) = 60.0 * (1 - std::exp(-0.3 * (t(i) + 0.5))) + 0.5 * ((i * 7919L) % 13 - 6);
    }
  }
  int size() const { return t.size(); }
};

// linf, k, t0 = p[0], p[1], p[2].
inline double growth_on_doubles(const double* p, const growth_sample& d) {
  const double linf = p[0], k = p[1], t0 = p[2];
  double f = 0;
  for (int i = 1; i <= d.size(); ++i) {
    const double r = d.y.elem(i) - linf * (1 - std::exp(-k * (d.t.elem(i) - t0)));
    f += r * r;
  }
  return f;
}
