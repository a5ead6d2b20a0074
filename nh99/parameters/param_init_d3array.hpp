// The 3-dimensional estimated parameter: a named variable 3-d array and an
// initial_params whose elements take consecutive entries of the flat vector
// slice by slice, row by row, each row from its lowest column. It has no
// bounds and is never scaled: a scale factor set on it is ignored.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "named_objects/named_objects.hpp"
#include "parameters/initial_params.hpp"

class ad_integer;
class cifstream;
class index_type;

class param_init_d3array : public named_dvar3_array, public initial_params {
 public:
  // Empty and not registered.
  param_init_d3array() = default;
  ~param_init_d3array() override = default;

  // Slices smin..smax of rows rmin..rmax of columns cmin..cmax, named,
  // registered for phase (1 when omitted) and read slice by slice from the
  // binary initial-value file, else the text one, else every element
  // initial_value.
  void allocate(int smin, int smax, int rmin, int rmax, int cmin, int cmax, int phase, const char* name);
  void allocate(int smin, int smax, int rmin, int rmax, int cmin, int cmax, const char* name);
  // Ragged bounds: slice i has rows rmin[i]..rmax[i], its row k columns
  // cmin[i][k]..cmax[i][k]. Read or filled row by row over the allocated rows.
  void allocate(const ad_integer& smin, const ad_integer& smax, const index_type& rmin,
                const index_type& rmax, const index_type& cmin, const index_type& cmax, int phase,
                const char* name);
  void allocate(const ad_integer& smin, const ad_integer& smax, const index_type& rmin,
                const index_type& rmax, const index_type& cmin, const index_type& cmax, const char* name);

  // Shared rows: share and active flags of dimension 2 over slices and
  // rows; every row of a group takes the same values from the flat vector.
  void setshare(const index_type& sf, const index_type& af) override;
  void shared_set_value_inv(const dvector& x, const int& ii) override;
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  int shared_size_count() override;

  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void dev_correction(const dmatrix& H, const int& ii) override;
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  void set_value_inv(const dvector& x, const int& ii) override;
  void add_value(const dvector& d, const int& ii) override;
  void add_value(const dvector& jac, const dvector& y, const int& ii, const double& f,
                 const dvector& scale) override;
  // Not available for 3-d arrays: message on standard error, status 1.
  void get_jacobian(const dvector& y, const dvector& g, const int& ii) override;
  void copy_value_to_vector(const dvector& y, const int& ii) override;
  void restore_value_from_vector(const dvector& y, const int& ii) override;
  // 1.0 per element.
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  void sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) override;
  void mc_scale(const dvector& d, const dvector& x, const int& ii) override;
  // 0.0 per element.
  void curv_scale(const dvector& d, const dvector& x, const int& ii) override;
  void hess_scale(const dvector& d, const dvector& x, const int& ii) override;
  int size_count() override;
  void save_value() override;
  void bsave_value() override;
  void save_value(const std::ofstream& s, int prec) override;
  const char* label() override;
  void restore_value(const std::ifstream& s) override;
};

// Every element in flat order; nothing is recorded.
cifstream& operator>>(cifstream& s, param_init_d3array& p);
