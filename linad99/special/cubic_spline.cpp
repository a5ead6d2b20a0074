// The cubic spline of tabulated data: the continuity of the first derivative
// at the inner knots gives a tridiagonal system for the second derivatives,
// solved by one forward elimination and back-substitution. The vectors are read through
// pointers numbered from 1, so the caller's objects are renumbered only where
// the routines' contract says so: at the end, to the knots' first index.
#include "special/cubic_spline.hpp"

#include <algorithm>
#include <iostream>
#include <limits>

namespace {

// An end derivative above this selects the natural end.
constexpr double natural_end = 9.9e29;

// The elements of v as p[1] .. p[v.size()].
double* from_one(const dvector& v) { return v.get_v() + v.indexmin() - 1; }

void renumber_from(const dvector& v, int first) {
  if (v.indexmin() != first) const_cast<dvector&>(v).shift(first);
}

// The second derivatives s[1..n] of the spline through (x[i], y[i]), n >= 2.
void solve_second_derivatives(const double* x, const double* y, double* s, int n, double yp1, double ypn) {
  dvector u(1, n - 1);
  if (yp1 > natural_end) {
    s[1] = 0.0;
    u(1) = 0.0;
  } else {
    s[1] = -0.5;
    u(1) = (3.0 / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
  }
  for (int i = 2; i <= n - 1; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * s[i - 1] + 2.0;
    s[i] = (sig - 1.0) / p;
    u(i) = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u(i) = (6.0 * u(i) / (x[i + 1] - x[i - 1]) - sig * u(i - 1)) / p;
  }
  double qn = 0.0;
  double un = 0.0;
  if (ypn <= natural_end) {
    qn = 0.5;
    un = (3.0 / (x[n] - x[n - 1])) * (ypn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
  }
  s[n] = (un - qn * u(n - 1)) / (qn * s[n - 1] + 1.0);
  for (int k = n - 1; k >= 1; --k) s[k] = s[k] * s[k + 1] + u(k);
}

}  // namespace

dvector spline(const dvector& x, const dvector& y, double yp1, double ypn) {
  int n = x.size();
  if (y.size() != n) {
    std::cerr << " Incompatible bounds in input to spline" << std::endl;
    n = std::min(n, y.size());
  }
  dvector y2(x.indexmin(), x.indexmax());
  y2.initialize();
  if (n >= 2) solve_second_derivatives(from_one(x), from_one(y), from_one(y2), n, yp1, ypn);
  renumber_from(y, x.indexmin());
  return y2;
}

double splint(const dvector& xv, const dvector& yv, const dvector& y2v, double u) {
  const int n = std::min({xv.size(), yv.size(), y2v.size()});
  double value = std::numeric_limits<double>::quiet_NaN();
  if (n >= 1) {
    const double* x = from_one(xv);
    const double* y = from_one(yv);
    const double* y2 = from_one(y2v);
    int klo = 1;
    int khi = n;
    while (khi - klo > 1) {
      const int k = (khi + klo) / 2;
      if (x[k] > u) {
        khi = k;
      } else {
        klo = k;
      }
    }
    const double h = x[khi] - x[klo];
    const double a = (x[khi] - u) / h;
    const double b = (u - x[klo]) / h;
    value = a * y[klo] + b * y[khi] + ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * (h * h) / 6.0;
  }
  renumber_from(yv, xv.indexmin());
  renumber_from(y2v, xv.indexmin());
  return value;
}

cubic_spline_function::cubic_spline_function(const dvector& x, const dvector& y, double yp1, double ypn)
    : x(x), y(y), y2(spline(this->x, this->y, yp1, ypn)) {}

double cubic_spline_function::operator()(double u) const { return splint(x, y, y2, u); }

dvector cubic_spline_function::operator()(const dvector& u) const {
  dvector result(u.indexmin(), u.indexmax());
  for (int i = u.indexmin(); i <= u.indexmax(); ++i) result(i) = splint(x, y, y2, u(i));
  return result;
}
