// The bounded matrix estimated parameter: a param_init_matrix whose elements
// all lie between the same two bounds. The flat vector holds each element's
// unbounded variable (row by row, each row from its lowest column), mapped
// onto the bounds by the bound transform when the values are set; the scale
// vectors, simulation bounds and random steps follow that transform.
#pragma once

#include "parameters/param_init_matrix.hpp"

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
  // Changing a bound does not move the values.
  void set_minb(double b) { minb = b; }
  void set_maxb(double b) { maxb = b; }

  // Nothing when the matrix is unallocated; otherwise the bounded (scaled
  // when the scale factor is not 0) matrix transfers.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void set_value_inv(const dvector& x, const int& ii) override;

  // The operations that depend on the bounds, per element in flat order; an
  // unallocated matrix writes nothing. The others (copies, the unrecorded
  // add_value(d, ii), the Jacobian step value += g, files) are the matrix's.
  // bounds(1, ii) = minb - value, bounds(2, ii) = maxb - value.
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  // The soft-bounded random step new_value_mc of each element; its
  // derivative by y(ii) goes to jac(ii).
  void add_value(const dvector& jac, const dvector& y, const int& ii, const double& f,
                 const dvector& scale) override;
  // The slope of the sine map at x(ii) (x(ii)/s, divided by s, when scaled);
  // the same map in the sampling phases.
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  // The slope of the sine map as a recorded variable; scale factor not applied.
  void sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) override;
  // The ratio of the arctangent map's slope at the flat value w(ii) to the
  // sine map's at the same model value.
  void mc_scale(const dvector& d, const dvector& w, const int& ii) override;
  // The second difference of the penalised sine map at x(ii); unscaled.
  void curv_scale(const dvector& d, const dvector& x, const int& ii) override;

  double minb = 0.0;
  double maxb = 0.0;

 private:
  // The steps after the matrix is allocated and named: registration and the
  // start values of every allocated row.
  void register_and_start(int phase);
};
