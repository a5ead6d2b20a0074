// The robust regression negative log-likelihood (tail factor 9, scale
// parameter a) of lengths at age on the growth curve, as the example model
// scores its fit: on plain doubles, written in vector operations, and written
// in scalar operations the way a model author loops over observations.
#pragma once

#include <fvar.hpp>

#include <cmath>
#include <vector>

#include "growth_sample.hpp"

// linf, k, t0, a = p[0..3]. q is scratch of the sample's size.
inline double robust_on_doubles(const double* p, const growth_sample& d, std::vector<double>& q) {
  const double linf = p[0], k = p[1], t0 = p[2], a = p[3];
  const int n = d.size();
  double mean_q = 0;
  for (int i = 0; i < n; ++i) {
    const double r = d.y.elem(i + 1) - linf * (1 - std::exp(-k * (d.t.elem(i + 1) - t0)));
    q[i] = r * r;
    mean_q += q[i];
  }
  const double v = mean_q / n + 1e-80, A = a * a;
  double f = 0;
  for (int i = 0; i < n; ++i) {
    const double t = q[i] / ((9.0 * A) * v);
    const double c = 0.018806327394106145 / (1.0 + t * t);
    const double e = 0.95 * std::exp(-q[i] / ((2.0 * A) * v));
    f -= std::log(e + c);
  }
  return f + 0.5 * n * std::log(A * v);
}

inline dvariable robust_in_vectors(const dvar_vector& p, const growth_sample& d) {
  const prevariable linf = p(1), k = p(2), t0 = p(3), a = p(4);
  dvar_vector pred = linf * (1.0 - exp(-(k * (d.t - t0))));
  dvariable A = a * a;
  dvar_vector q = pow(d.y - pred, 2);
  dvariable v = mean(q) + 1e-80;
  dvar_vector t = q / ((9.0 * A) * v);
  dvar_vector c = 0.018806327394106145 / (1.0 + pow(t, 2));
  dvar_vector e = 0.95 * exp((-q) / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * d.t.size()) * log(A * v);
  return f;
}

// The squared residuals go into a variable vector, as a model keeps them
// between its two loops: about twenty recorded operations an observation.
inline dvariable robust_in_scalars(const dvar_vector& p, const growth_sample& d) {
  const dvariable linf = p(1), k = p(2), t0 = p(3), a = p(4);
  const int n = d.size();
  dvar_vector q(1, n);
  dvariable sum_q = 0.0;
  for (int i = 1; i <= n; ++i) {
    const dvariable r = d.y.elem(i) - linf * (1.0 - exp(-k * (d.t.elem(i) - t0)));
    q(i) = r * r;
    sum_q += q(i);
  }
  const dvariable v = sum_q / n + 1e-80;
  const dvariable A = a * a;
  const dvariable tail_scale = (9.0 * A) * v, normal_scale = (2.0 * A) * v;
  dvariable f = 0.0;
  for (int i = 1; i <= n; ++i) {
    const dvariable t = q(i) / tail_scale;
    const dvariable c = 0.018806327394106145 / (1.0 + t * t);
    const dvariable e = 0.95 * exp(-q(i) / normal_scale);
    f -= log(e + c);
  }
  f += (0.5 * n) * log(A * v);
  return f;
}
