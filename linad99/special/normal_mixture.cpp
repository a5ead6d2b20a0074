// The normal mixture 0.95 N(0, 1) + 0.05 N(0, s^2): its distribution
// function, density and starting values for Newton's method, and the quantile
// and robust deviates built on them. The quantile solves with the caller's
// spread s throughout, so the value and the recorded slope 1/f belong to the
// same distribution.
#include <cmath>

#include "special/heavy_tailed_mixtures.hpp"
#include "special/mixture_quantile.hpp"
#include "special/normal_distribution.hpp"

namespace {

// F(x, s) = 0.95 Phi(x) + 0.05 Phi(x/s)
double cumd_normal_mixture(double x, double s) {
  return 0.95 * cumd_norm(x) + 0.05 * cumd_norm(x / s);
}

// f(x, s) = (0.95 e^(-x^2/2) + (0.05/s) e^(-x^2/(2 s^2)))/sqrt(2 pi)
double df_cumd_normal_mixture(double x, double s) {
  return 0.3989422804014327 *
         (0.95 * std::exp(-0.5 * x * x) + 0.05 / s * std::exp(-0.5 * x * x / (s * s)));
}

// Beyond the 0.1% tails the wide component dominates: the quantile of the
// tail mass left to it.
double cumd_normal_mixture_initx(double y, double s) {
  if (y > 0.999) return s * inv_cumd_norm((y - 0.95) / 0.05);
  if (y >= 0.001) return inv_cumd_norm(y);
  return 1.0 - s * inv_cumd_norm((0.05 - y) / 0.05);
}

const mixture_family family = {cumd_normal_mixture_initx, cumd_normal_mixture,
                               df_cumd_normal_mixture};

}  // namespace

double inv_cumd_normal_mixture(double y, double s) { return mixture_quantile(family, y, s); }

dvariable inv_cumd_normal_mixture(const prevariable& y, double s) {
  return mixture_quantile(family, y, s);
}

double robust_normal_mixture_deviate(double x, double s) {
  return robust_mixture_deviate(family, x, s);
}

dvariable robust_normal_mixture_deviate(const prevariable& x, double s) {
  return robust_mixture_deviate(family, x, s);
}
