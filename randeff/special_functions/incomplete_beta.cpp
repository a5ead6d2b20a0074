// Incomplete beta of df1b2variables: the Lentz continued fraction on
// recorded operations. A Lentz quantity that falls below FPMIN in size is
// replaced by the constant FPMIN, which cuts its derivatives.
#include "special_functions/incomplete_beta.hpp"

#include <cmath>
#include <iostream>

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "special_functions/log_gamma.hpp"

namespace {

constexpr double fpmin = 1e-30;
constexpr double eps = 1e-9;

void floor_size(df1b2variable& v) {
  if (std::fabs(*v.u) < fpmin) v = fpmin;
}

// d := 1/(1 + aa d) and c := 1 + aa/c, each floored before d is inverted.
void lentz_step(const df1b2variable& aa, df1b2variable& c, df1b2variable& d) {
  d = 1.0 + aa * d;
  floor_size(d);
  c = 1.0 + aa / c;
  floor_size(c);
  d = 1.0 / d;
}

// The fraction has converged when its last factor is 1 and no longer moves
// with the shapes: at an integer shape the value is exact after that many
// steps while its derivatives still change.
bool settled(const df1b2variable& del) {
  if (!(std::fabs(*del.u - 1.0) < eps)) return false;
  for (int j = 0; j < df1b2variable::nvar; ++j) {
    if (!(std::fabs(del.u_dot[j]) < eps)) return false;
  }
  return true;
}

void warn_unconverged() { std::cerr << "a or b too big, or MAXIT too small in betacf" << std::endl; }

}  // namespace

df1b2variable betacf(const df1b2variable& a, const df1b2variable& b, double x, int maxit) {
  df1b2variable qab, qap, qam, c, d, h, aa, del;
  qab = a + b;
  qap = 1.0 + a;
  qam = a - df1b2variable(1.0);
  c = 1.0;
  d = df1b2variable(1.0) - (qab * x) / qap;
  floor_size(d);
  d = 1.0 / d;
  h = d;
  if (maxit < 1) {
    warn_unconverged();
    return h;
  }
  for (int m = 1;; ++m) {
    const double md = m;
    const double m2 = 2.0 * m;
    aa = ((md * (b - df1b2variable(md))) * x) / ((m2 + qam) * (m2 + a));
    lentz_step(aa, c, d);
    h *= d * c;
    aa = (((-1.0) * (md + a)) * (md + qab)) * x / ((m2 + a) * (m2 + qap));
    lentz_step(aa, c, d);
    del = d * c;
    h *= del;
    if (settled(del)) break;
    if (m + 1 > maxit) {
      warn_unconverged();
      break;
    }
  }
  return h;
}

df1b2variable betai(const df1b2variable& a, const df1b2variable& b, double x, int maxit) {
  df1b2variable bt;
  if (x < 0.0 || x > 1.0) std::cerr << "Bad x in routine betai" << std::endl;
  if (x == 0.0 || x == 1.0) {
    bt = 0.0;
  } else {
    bt = exp((((gammln(a + b) - gammln(a)) - gammln(b)) + a * std::log(x)) + b * std::log(1.0 - x));
  }
  if (x < (*a.u + 1.0) / (*a.u + *b.u + 2.0)) return (bt * betacf(a, b, x, maxit)) / a;
  return df1b2variable(1.0) - (bt * betacf(b, a, 1.0 - x, maxit)) / b;
}
