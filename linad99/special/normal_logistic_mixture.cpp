// The normal-logistic mixture 0.95 N(0, 1) + 0.05 Logistic(scale a): its
// distribution function, density and starting values for Newton's method,
// and the quantile and robust deviates built on them.
#include <cmath>

#include "special/heavy_tailed_mixtures.hpp"
#include "special/logistic_distribution.hpp"
#include "special/mixture_quantile.hpp"
#include "special/normal_distribution.hpp"

namespace {

// F(x, a) = 0.95 Phi(x) + 0.05/(1 + e^(-x/a))
double cumd_normal_logistic_mixture(double x, double a) {
  return 0.95 * cumd_norm(x) + 0.05 / (1.0 + std::exp(-x / a));
}

// f(x, a) = 0.95 phi(x) + (0.05/a) e/(1 + e)^2, e = e^(-x/a)
double df_cumd_normal_logistic_mixture(double x, double a) {
  const double e = std::exp(-x / a);
  return 0.37899516638136105 * std::exp(-0.5 * x * x) + 0.05 / a * e / ((1.0 + e) * (1.0 + e));
}

// Beyond the 0.1% tails the logistic component dominates: the quantile of the
// tail mass left to it.
double cumd_normal_logistic_mixture_initx(double y, double a) {
  if (y > 0.999) return a * inv_cumd_logistic((y - 0.95) / 0.05);
  if (y >= 0.001) return inv_cumd_norm(y);
  return 1.0 - a * inv_cumd_logistic((0.05 - y) / 0.05);
}

const mixture_family family = {cumd_normal_logistic_mixture_initx, cumd_normal_logistic_mixture,
                               df_cumd_normal_logistic_mixture};

}  // namespace

double inv_cumd_normal_logistic_mixture(double y, double a) {
  return mixture_quantile(family, y, a);
}

dvariable inv_cumd_normal_logistic_mixture(const prevariable& y, double a) {
  return mixture_quantile(family, y, a);
}

double robust_normal_logistic_mixture_deviate(double x, double a) {
  return robust_mixture_deviate(family, x, a);
}

dvariable robust_normal_logistic_mixture_deviate(const prevariable& x, double a) {
  return robust_mixture_deviate(family, x, a);
}
