// The matrix estimated parameter: a named variable matrix and an
// initial_params whose elements take consecutive entries of the flat vector
// row by row, each row from its lowest column. An empty matrix is registered
// but never estimated.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "named_objects/named_objects.hpp"
#include "parameters/initial_params.hpp"

class ad_integer;
class cifstream;
class index_type;

class param_init_matrix : public named_dvar_matrix, public initial_params {
 public:
  // Empty and not registered.
  param_init_matrix() = default;
  ~param_init_matrix() override = default;

  // Shared elements: groups of elements, each group one independent
  // variable estimated from a phase of its own.
  void setshare(const index_type& sf, const index_type& af) override;
  void shared_set_value_inv(const dvector& x, const int& ii) override;
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  int shared_size_count() override;

  // Rows rmin..rmax of columns cmin..cmax, named, registered for phase (1
  // when omitted) and read row by row from the binary initial-value file,
  // else the text one, else every element initial_value. A matrix without
  // rows is registered with phase -1 and reads nothing.
  void allocate(int rmin, int rmax, int cmin, int cmax, int phase, const char* name);
  void allocate(int rmin, int rmax, int cmin, int cmax, const char* name);
  // Row i with columns cmin[i]..cmax[i] (ragged rows). Registered for phase
  // (1 when omitted) even without rows; an allocated matrix is read whole
  // from the binary initial-value file, else the text one, else every
  // element of each allocated row takes initial_value.
  void allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                const index_type& cmax, int phase, const char* name);
  void allocate(const ad_integer& rmin, const ad_integer& rmax, const index_type& cmin,
                const index_type& cmax, const char* name);

  // Recorded assignments to the elements; a number or a variable goes to
  // every element. The object is returned.
  param_init_matrix& operator=(double x);
  param_init_matrix& operator=(const dvariable& x);
  param_init_matrix& operator=(const dvar_matrix& x);
  param_init_matrix& operator=(const dmatrix& x);

  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void dev_correction(const dmatrix& H, const int& ii) override;
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  void set_value_inv(const dvector& x, const int& ii) override;
  void add_value(const dvector& d, const int& ii) override;
  void add_value(const dvector& jac, const dvector& y, const int& ii, const double& f,
                 const dvector& scale) override;
  void get_jacobian(const dvector& y, const dvector& g, const int& ii) override;
  void copy_value_to_vector(const dvector& y, const int& ii) override;
  void restore_value_from_vector(const dvector& y, const int& ii) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  void sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) override;
  void mc_scale(const dvector& d, const dvector& x, const int& ii) override;
  void curv_scale(const dvector& d, const dvector& x, const int& ii) override;
  void hess_scale(const dvector& d, const dvector& x, const int& ii) override;
  // The elements of the allocated rows.
  int size_count() override;
  void save_value() override;
  void bsave_value() override;
  void save_value(const std::ofstream& s, int prec) override;
  const char* label() override;
  void restore_value(const std::ifstream& s) override;
};

// Row by row, each row's elements in order; nothing is recorded. The stream
// is modifiable, as for the stream's reader of variable matrices.
cifstream& operator>>(cifstream& s, const param_init_matrix& x);
