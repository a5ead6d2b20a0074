// Deviation vectors: bounded parameter vectors whose elements must sum to
// zero (deviations around a mean). Setting the values from the flat vector
// removes their mean and charges a stiff penalty on it; dev_correction
// projects the vector's block of a covariance or Hessian matrix onto the
// zero-sum subspace. Everything else is the bounded vector's.
#pragma once

#include "containers/dmatrix.hpp"
#include "parameters/param_init_vector.hpp"

class param_init_bounded_dev_vector : public param_init_bounded_vector {
 public:
  param_init_bounded_dev_vector() = default;
  ~param_init_bounded_dev_vector() override = default;

  // The bounded vector's transfer (the arctangent map while sampling), then
  // pen += 10000 m^2 for the mean m; outside the sampling phase m is
  // subtracted from every element.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  // Replaces the n-by-n block of M at (ii, ii) by P B P with
  // P = I - 1/n, writing through the constant reference; ii += n.
  void dev_correction(const dmatrix& M, const int& ii) override;

  // Recorded assignments to the elements; no bound test, no mean removal.
  param_init_bounded_dev_vector& operator=(const double& x);
  param_init_bounded_dev_vector& operator=(const prevariable& x);
  param_init_bounded_dev_vector& operator=(const dvar_vector& x);
  param_init_bounded_dev_vector& operator=(const dvector& x);
};

// 1 when i == j, else 0.
inline int adkdelta(int i, int j) { return i == j ? 1 : 0; }
