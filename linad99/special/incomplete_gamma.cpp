// P(a, x) by the series P = e^-x x^a / Gamma(a) sum_n x^n / (a (a+1) ... (a+n))
// and 1 - P by the continued fraction
//   e^-x x^a / Gamma(a) 1/(x + 1 - a - 1(1 - a)/(x + 3 - a - 2(2 - a)/(x + 5 - a - ...)))
// evaluated by the modified Lentz method (Numerical Recipes, 6.2). Both are
// templates over the number type, so the third-order two-variable form runs
// the steps of the double form; it stops only once its partials have settled
// as well as its value.
#include "special/incomplete_gamma.hpp"

#include <cmath>
#include <iostream>

#include "special/log_gamma_series.hpp"

namespace {

// Terms of the series or the continued fraction before either gives up. The
// partials settle some fifteen terms after the value near x = a, so the
// third-order form allows more, to serve the same range of shapes.
int max_terms(double) { return 100; }
int max_terms(const df3_two_variable&) { return 150; }
const double relative_tolerance = 1e-9;
// Lentz's floor for vanishing denominators.
const double lentz_floor = 1e-30;

double value_of(double x) { return x; }
double value_of(const df3_two_variable& x) { return value(x); }

// The partials of an iteration have settled when, in each order, the last
// change of every partial is within the tolerance of the largest partial of
// that order in the total. The value's own test is the iteration's; a double
// has no partials. The partials need this test of their own: at a = 1 the
// continued fraction is exact after its first term while its derivatives in
// a are not, and near integer shapes the value settles before them.
bool partials_settled(double, double) { return true; }
bool partials_settled(const df3_two_variable& change, const df3_two_variable& total) {
  const int order_begin[] = {1, 3, 6, 10};
  for (int order = 0; order < 3; ++order) {
    double scale = 0.0;
    for (int n = order_begin[order]; n < order_begin[order + 1]; ++n) {
      scale = std::fmax(scale, std::fabs(total.component(n)));
    }
    for (int n = order_begin[order]; n < order_begin[order + 1]; ++n) {
      if (std::fabs(change.component(n)) > relative_tolerance * scale) return false;
    }
  }
  return true;
}

// x^a e^-x / Gamma(a), as exp(-x + a log x - log Gamma(a)).
template <class T>
T front_factor(const T& a, const T& x, const T& lg) {
  using std::exp;
  using std::log;
  return exp(-x + a * log(x) - lg);
}

template <class T>
void series(T& result, const T& a, const T& x, T& lg) {
  lg = log_gamma_series::six_term_log_gamma(a);
  if (value_of(x) <= 0) {
    if (value_of(x) < 0) std::cerr << "x less than 0 in routine gser" << std::endl;
    result = T(0.0);
    return;
  }
  T ap = a;
  T del = 1.0 / a;
  T sum = del;
  bool converged = false;
  for (int n = 1; n <= max_terms(a) && !converged; ++n) {
    ap = ap + 1.0;
    del = del * x / ap;
    sum = sum + del;
    converged = std::fabs(value_of(del)) < std::fabs(value_of(sum)) * relative_tolerance &&
                partials_settled(del, sum);
  }
  if (!converged) std::cerr << "a too large, ITMAX too small in routine gser" << std::endl;
  result = sum * front_factor(a, x, lg);
}

template <class T>
void continued_fraction(T& result, const T& a, const T& x, T& lg) {
  lg = log_gamma_series::six_term_log_gamma(a);
  T b = x + 1.0 - a;
  T c(1.0 / lentz_floor);
  T d = 1.0 / b;
  T h = d;
  bool converged = false;
  for (int i = 1; i <= max_terms(a) && !converged; ++i) {
    const T an = -i * (i - a);
    b = b + 2.0;
    d = an * d + b;
    if (std::fabs(value_of(d)) < lentz_floor) d = T(lentz_floor);
    c = b + an / c;
    if (std::fabs(value_of(c)) < lentz_floor) c = T(lentz_floor);
    d = 1.0 / d;
    const T del = d * c;
    const T previous = h;
    h = h * del;
    converged = std::fabs(value_of(del) - 1.0) < relative_tolerance && partials_settled(h - previous, h);
  }
  if (!converged) std::cerr << "a too large, ITMAX too small in gcf" << std::endl;
  result = front_factor(a, x, lg) * h;
}

template <class T>
T lower_regularised(const T& a, const T& x) {
  if (value_of(x) < 0 || value_of(a) <= 0) std::cerr << "Invalid arguments in routine gammp" << std::endl;
  T result;
  T lg;
  if (value_of(x) < value_of(a) + 1.0) {
    series(result, a, x, lg);
    return result;
  }
  continued_fraction(result, a, x, lg);
  return 1.0 - result;
}

}  // namespace

void gser(double& result, double a, double x, double& lg) { series(result, a, x, lg); }

void gcf(double& result, double a, double x, double& lg) { continued_fraction(result, a, x, lg); }

double gammp(double a, double x) { return lower_regularised(a, x); }

double cumd_gamma(double x, double a) { return lower_regularised(a, x); }

df3_two_variable cumd_gamma(const df3_two_variable& x, const df3_two_variable& a) {
  return lower_regularised(a, x);
}
