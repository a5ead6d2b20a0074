// The incomplete beta function of constants. The continued fraction is the
// modified Lentz evaluation of the even and odd terms of I_x(a, b)'s
// expansion; the front factor x^a (1 - x)^b / (a B(a, b)) is taken through
// log-gamma so that large shapes do not overflow.
#include "special/incomplete_beta.hpp"

#include <cmath>
#include <iostream>

#include "special/log_gamma.hpp"

namespace {
// A denominator this close to 0 is replaced, so that its reciprocal stays finite.
double floored(double d) { return std::fabs(d) < 1e-30 ? 1e-30 : d; }
}  // namespace

double betacf(const double& a, const double& b, const double& x, int maxit) {
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 / floored(1.0 - qab * x / qap);
  double h = d;
  for (int n = 1; n <= maxit; ++n) {
    const double n2 = 2.0 * n;
    const double alpha = n * (b - n) * x / ((qam + n2) * (a + n2));
    d = 1.0 / floored(1.0 + alpha * d);
    c = floored(1.0 + alpha / c);
    h = h * d * c;
    const double beta = -(a + n) * (qab + n) * x / ((a + n2) * (qap + n2));
    d = 1.0 / floored(1.0 + beta * d);
    c = floored(1.0 + beta / c);
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-9) return h;
  }
  std::cerr << "a or b too big, or MAXIT too small in betacf" << std::endl;
  return h;
}

double betai(double a, double b, double x, int maxit) {
  if (x < 0.0 || x > 1.0) std::cerr << "Bad x in routine betai" << std::endl;
  const double bt = (x == 0.0 || x == 1.0) ? 0.0
                                           : std::exp(gammln(a + b) - gammln(a) - gammln(b) +
                                                      a * std::log(x) + b * std::log(1.0 - x));
  if (x < (a + 1.0) / (a + b + 2.0)) return bt * betacf(a, b, x, maxit) / a;
  return 1.0 - bt * betacf(b, a, 1.0 - x, maxit) / b;
}
