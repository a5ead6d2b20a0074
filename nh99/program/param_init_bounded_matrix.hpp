// The bounded matrix estimated parameter: a param_init_matrix whose elements
// all lie between the same two bounds. The flat vector holds each element's
// unbounded variable (row by row, each row from its lowest column), mapped
// onto the bounds by the bound transform when the values are set.
#pragma once

#include "program/param_init_matrix.hpp"

class param_init_bounded_matrix : public param_init_matrix {
 public:
  // Empty and not registered; the bounds are set by allocate.
  param_init_bounded_matrix() = default;
  ~param_init_bounded_matrix() override = default;

  // Rows rmin..rmax of columns cmin..cmax between fmin and fmax (fmin < fmax
  // is required), named and registered for phase (1 when omitted). A matrix
  // without rows is registered with phase -1. Each row is read from the
  // binary initial-value file, else the text one; with neither open every
  // element takes initial_value when one was set strictly inside the bounds,
  // otherwise the midpoint, which then becomes initial_value.
  void allocate(int rmin, int rmax, int cmin, int cmax, double fmin, double fmax, int phase,
                const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax, double fmin, double fmax, const char* name);
  // The same with row i of columns cmin[i]..cmax[i] (ragged rows).
  void allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                const index_type& cmax, double fmin, double fmax, int phase, const char* name);
  void allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                const index_type& cmax, double fmin, double fmax, const char* name);

  double get_minb() const { return minb; }
  double get_maxb() const { return maxb; }

  // Nothing when the matrix is unallocated; otherwise the bounded (scaled
  // when the scale factor is not 0) matrix transfers.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void set_value_inv(const dvector& x, const int& ii) override;

  double minb = 0.0;
  double maxb = 0.0;

 private:
  // The steps after the matrix is allocated and named: registration and the
  // start values of every allocated row.
  void register_and_start(int phase);
};
