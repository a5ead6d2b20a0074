// The flat vector into model storage: before every evaluation of the
// objective the registry hands each active parameter object the flat vector,
// and the object copies its next entries in here, through its scale and its
// bound transform. Every copy is a recorded assignment, and the penalties of
// the bound transforms are recorded into pen, so the sweep carries the
// gradient of objective plus penalty back to the flat vector.
#include "parameters/flat_vector_transfer.hpp"

#include <cmath>
#include <iostream>

#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/initial_params.hpp"

namespace {

constexpr double half_pi = 1.5707963267948966;

int& running(const int& ii) { return const_cast<int&>(ii); }
prevariable& target(const prevariable& t) { return const_cast<prevariable&>(t); }
dvariable& penalty(const dvariable& pen) { return const_cast<dvariable&>(pen); }

// y = x(ii), then ii + 1.
prevariable take(const dvar_vector& x, const int& ii) { return x(running(ii)++); }

bool has_rows(const dvar_matrix& t) { return t.get_shape() != nullptr; }

// A partial transfer past the last element would write or read outside the
// vector's block in a build without index tests, so it ends the run here.
void check_partial_count(int elements, int n, const char* text) {
  if (n <= elements) return;
  ad_fatal(text, 1);
}

const char* const partial_message = "index out of range in set_value_patial(_CONST dvar_vector&, ... \n";

}  // namespace

// ---- Scalars ----

void set_value(const prevariable& t, const dvar_vector& x, const int& ii) { target(t) = take(x, ii); }

void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double s) {
  target(t) = take(x, ii) / s;
}

// Straight through: the model sees the bounded value, the minimiser the
// derivative of the identity plus that of the penalty on z = (t - fmin)/r.
void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen) {
  if (initial_params::straight_through_flag == 0) {
    target(t) = boundp(take(x, ii), fmin, fmax, pen);
    return;
  }
  const prevariable y = x(ii);
  target(t) = y;
  value(t) = boundp(value(y), fmin, fmax);
  ++running(ii);
  const double r = fmax - fmin;
  dvariable z = (t - fmin) / r;
  penalty(pen) -= (1e-6 / r) * (log(1.0 - z + 1e-40) + log(z + 1e-40) + std::log(4.0));
}

void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s) {
  target(t) = boundp(take(x, ii), fmin, fmax, pen, s);
}

// ---- Vectors ----

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) t(i) = take(x, ii);
}

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double s) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) t(i) = take(x, ii) / s;
}

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) t(i) = boundp(take(x, ii), fmin, fmax, pen);
}

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) t(i) = boundp(take(x, ii), fmin, fmax, pen, s);
}

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s, const ivector& flags, double fixed) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) {
    if (flags(i) != 0) {
      t(i) = boundp(take(x, ii), fmin, fmax, pen, s);
    } else {
      t(i) = fixed;
    }
  }
}

void set_value_partial(const dvar_vector& t, const dvar_vector& x, const int& ii, int n) {
  if (!t) return;
  check_partial_count(t.size(), n, partial_message);
  const int lb = t.indexmin();
  for (int i = lb; i < lb + n; ++i) t(i) = take(x, ii);
}

void set_value_partial(const dvar_vector& t, const dvar_vector& x, const int& ii, int n, double fmin,
                       double fmax, const dvariable& pen) {
  if (!t) return;
  check_partial_count(t.size(), n, partial_message);
  const int lb = t.indexmin();
  for (int i = lb; i < lb + n; ++i) t(i) = boundp(take(x, ii), fmin, fmax, pen);
}

// ---- Matrices: rows in order, each by the vector form (which skips an
// unallocated row) ----

void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii) {
  if (!has_rows(t)) return;
  for (int i = t.rowmin(); i <= t.rowmax(); ++i) set_value(t(i), x, ii);
}

void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double s) {
  if (!has_rows(t)) return;
  for (int i = t.rowmin(); i <= t.rowmax(); ++i) set_value(t(i), x, ii, s);
}

void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen) {
  if (!has_rows(t)) return;
  for (int i = t.rowmin(); i <= t.rowmax(); ++i) set_value(t(i), x, ii, fmin, fmax, pen);
}

void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s) {
  if (!has_rows(t)) return;
  for (int i = t.rowmin(); i <= t.rowmax(); ++i) set_value(t(i), x, ii, fmin, fmax, pen, s);
}

void set_value_partial(const dvar_matrix& t, const dvar_vector& x, const int& ii, int n) {
  for (int i = t.rowmin(); i <= t.rowmax(); ++i) set_value_partial(t(i), x, ii, n);
}

// ---- 3-dimensional arrays: slices in order, each by the matrix form ----

void set_value(dvar3_array& t, const dvar_vector& x, const int& ii) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) set_value(t(i), x, ii);
}

void set_value(dvar3_array& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen) {
  if (!t) return;
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) set_value(t(i), x, ii, fmin, fmax, pen);
}

// ---- Scaled sine transforms ----

double boundp(double y, double fmin, double fmax, const double& pen, const double& s) {
  const double u = y / s;
  const double t = (std::sin(u * half_pi) + 1.0) * 0.5;
  const double r = fmax - fmin;
  const_cast<double&>(pen) -= (1e-5 / r) * (std::log(t + 1e-40) + std::log(1.0 - t + 1e-40) + std::log(4.0));
  return fmin + r * t;
}

dvariable boundp(dvariable y, double fmin, double fmax, const prevariable& pen, const double& s) {
  const double r = fmax - fmin;
  dvariable u = y / s;
  dvariable t = (sin(u * half_pi) + 1.0) / 2.0;
  dvariable result = fmin + r * t;
  const_cast<prevariable&>(pen) -= (1e-5 / r) * (log(t + 1e-40) + log(1.0 - t + 1e-40) + std::log(4.0));
  return result;
}

// ---- Soft upper limit ----

dvariable mf_upper_bound(const prevariable& x, double M, prevariable& pen) {
  if (value(x) <= M) return dvariable(x);
  pen += square(x - M);
  dvariable excess = x - M;
  return M + excess / (1.0 + excess);
}
