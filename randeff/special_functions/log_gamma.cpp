// log Gamma of df1b2variables: the Lanczos kernel with its derivatives as
// values, the reflection below 0.5 and the log-factorial forms on it.
#include "special_functions/log_gamma.hpp"

#include <cmath>

#include "arith/elementary_functions.hpp"
#include "arith/explicit_partials.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "special/log_gamma.hpp"
#include "special/log_gamma_series.hpp"

using namespace log_gamma_series;

// With a = x - 1, t = a + 7.5, h = a + 0.5, d_i = 1/(a + i), b = c_0 + sum c_i d_i,
// S1 = -sum c_i d_i^2, S2 = 2 sum c_i d_i^3, S3 = -6 sum c_i d_i^4:
// z = h log t + log(2 pi)/2 - t + log b
// dz/dx = log t + h/t - 1 + S1/b, d2z/dx2 = 2/t - h/t^2 + S2/b - S1^2/b^2,
// d3z/dx3 = -3/t^2 + 2h/t^3 + S3/b - 3 S1 S2/b^2 + 2 S1^3/b^3
df1b2variable gammlnguts(df1b2variable x) {
  const double a = *x.u - 1.0;
  double b = nine_term[0];
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int i = 1; i <= 8; ++i) {
    const double d = 1.0 / (a + i);
    const double cd = nine_term[i] * d;
    b += cd;
    s1 -= cd * d;
    s2 += 2.0 * cd * d * d;
    s3 -= 6.0 * cd * d * d * d;
  }
  const double t = a + 7.0 + 0.5;
  const double h = a + 0.5;
  const double value = h * std::log(t) + half_log_two_pi - t + std::log(b);
  const double f1 = std::log(t) + h / t - 1.0 + s1 / b;
  const double f2 = 2.0 / t - h / (t * t) + s2 / b - s1 * s1 / (b * b);
  const double f3 = -3.0 / (t * t) + 2.0 * h / (t * t * t) + s3 / b - 3.0 * s1 * s2 / (b * b) +
                    2.0 * s1 * s1 * s1 / (b * b * b);
  return unary_result(x, value, f1, f2, f3);
}

df1b2variable gammln(const df1b2variable& x) {
  if (*x.u < 0.5) {
    const df1b2variable reflected = gammlnguts(df1b2variable(1.0) - x);
    const df1b2variable log_sine = log(sin(pi * x));
    return (df1b2variable(log_pi) - log_sine) - reflected;
  }
  return gammlnguts(x);
}

df1b2variable factln(const df1b2variable& x) { return gammln(x + 1.0); }

df1b2variable log_comb(double n, const df1b2variable& k) {
  return (df1b2variable(factln(n)) - factln(k)) - factln(n - k);
}

df1b2variable log_comb(const df1b2variable& n, const df1b2variable& k) {
  return (factln(n) - factln(k)) - factln(n - k);
}

df1b2variable log_comb(const df1b2variable& n, double k) {
  return (factln(n) - df1b2variable(factln(k))) - factln(n - k);
}
