// The zero-sum deviation vector: mean removal with its penalty when the
// values are set, and the projection of its block of a covariance or
// Hessian matrix.
#include "parameters/param_init_dev_vector.hpp"

#include "arith/dvar_vector_statistics.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "parameters/registry_walk.hpp"

using namespace registry_walk;

void param_init_bounded_dev_vector::set_value(const dvar_vector& x, const int& ii, const dvariable& pen) {
  if (!*this) return;
  // The bounded vector's transfer adds the bound penalties to pen.
  param_init_bounded_vector::set_value(x, ii, pen);
  dvariable m = mean(*this);
  const_cast<dvariable&>(pen) += 10000.0 * m * m;
  if (!mc_phase) static_cast<dvar_vector&>(*this) -= m;
}

void param_init_bounded_dev_vector::dev_correction(const dmatrix& M, const int& ii) {
  if (!*this) return;
  const int n = indexmax() - indexmin() + 1;
  const int a = ii;
  const int e = a + n - 1;
  const double r = 1.0 / n;
  dmatrix& out = const_cast<dmatrix&>(M);
  // With P = I - 1/n: (P B P)(I, J) = B(I, J) - rowmean(I) - colmean(J) + mean,
  // the same sum as over K and L, in O(n^2).
  dvector row_sum(a, e);
  dvector col_sum(a, e);
  double total = 0.0;
  for (int i = a; i <= e; ++i) {
    row_sum(i) = 0.0;
    col_sum(i) = 0.0;
  }
  for (int i = a; i <= e; ++i) {
    for (int j = a; j <= e; ++j) {
      row_sum(i) += M(i, j);
      col_sum(j) += M(i, j);
      total += M(i, j);
    }
  }
  for (int i = a; i <= e; ++i) {
    for (int j = a; j <= e; ++j) {
      out(i, j) = M(i, j) - r * row_sum(i) - r * col_sum(j) + r * r * total;
    }
  }
  running(ii) += n;
}

param_init_bounded_dev_vector& param_init_bounded_dev_vector::operator=(const double& x) {
  static_cast<dvar_vector&>(*this) = x;
  return *this;
}

param_init_bounded_dev_vector& param_init_bounded_dev_vector::operator=(const prevariable& x) {
  static_cast<dvar_vector&>(*this) = x;
  return *this;
}

param_init_bounded_dev_vector& param_init_bounded_dev_vector::operator=(const dvar_vector& x) {
  static_cast<dvar_vector&>(*this) = x;
  return *this;
}

param_init_bounded_dev_vector& param_init_bounded_dev_vector::operator=(const dvector& x) {
  static_cast<dvar_vector&>(*this) = x;
  return *this;
}
