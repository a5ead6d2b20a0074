// Standard normal distribution function, Abramowitz and Stegun 26.2.17:
// Phi(x) = 1 - z(x) P(t) for x >= 0 with t = 1 / (1 + p x), and by symmetry
// z(x) P(t) with t = 1 / (1 - p x) below 0. The density factor is the ten-digit
// 0.3989422804, so Phi(0) comes out as 0.5000000005. Beyond |x| = 30 the
// result is the exact limit.
#include "special/normal_distribution.hpp"

#include <cmath>

double cumd_norm(const double& x) {
  if (x > 30.0) return 1.0;
  if (x < -30.0) return 0.0;
  const double p = 0.2316419;
  const double b1 = 0.31938153;
  const double b2 = -0.356563782;
  const double b3 = 1.781477937;
  const double b4 = -1.821255978;
  const double b5 = 1.330274429;
  double e = std::exp(-0.5 * x * x);
  double t = x >= 0 ? 1.0 / (1.0 + p * x) : 1.0 / (1.0 - p * x);
  double poly = t * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5))));
  double tail = 0.3989422804 * e * poly;
  return x >= 0 ? 1.0 - tail : tail;
}
