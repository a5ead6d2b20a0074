// Vector estimated parameters: param_init_vector (unbounded elements) and
// param_init_bounded_vector (every element between the same two bounds,
// estimated through the bound transform, or through the arctangent map while
// parameters are sampled). Each is a named variable vector and an
// initial_params; its elements take consecutive entries of the flat vector
// from the lowest index up. An empty vector is registered but never
// estimated.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "named_objects/named_objects.hpp"
#include "parameters/initial_params.hpp"

class cifstream;

class param_init_vector : public named_dvar_vector, public initial_params {
 public:
  // Empty and not registered.
  param_init_vector() = default;
  ~param_init_vector() override = default;

  // Shared elements: groups of elements, each group one independent
  // variable estimated from a phase of its own.
  void setshare(const index_type& sf, const index_type& af) override;
  void shared_set_value_inv(const dvector& x, const int& ii) override;
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  int shared_size_count() override;

  // Elements lb..ub (none when ub < lb), named, registered for phase (1 when
  // omitted) and read from the binary initial-value file, else the text one,
  // else every element initial_value. An empty vector is registered with
  // phase -1 and reads nothing.
  void allocate(int lb, int ub, int phase, const char* name);
  void allocate(int lb, int ub, const char* name);

  // Recorded assignments to the elements; a number or a variable goes to
  // every element. The object is returned.
  param_init_vector& operator=(double x);
  param_init_vector& operator=(const prevariable& x);
  param_init_vector& operator=(const dvar_vector& x);
  param_init_vector& operator=(const dvector& x);

  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void dev_correction(const dmatrix& H, const int& ii) override;
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  // A shared vector is moved by the shared operations: with share flags of
  // dimension 1 this does nothing, any other dimension ends the run.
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
  int size_count() override;
  void save_value() override;
  void bsave_value() override;
  void save_value(const std::ofstream& s, int prec) override;
  const char* label() override;
  void restore_value(const std::ifstream& s) override;
};

class param_init_bounded_vector : public named_dvar_vector, public initial_params {
 public:
  // Empty and not registered; the bounds are set by allocate.
  param_init_bounded_vector() = default;
  ~param_init_bounded_vector() override = default;

  // As the vector's allocate, with the bounds stored first (minb < maxb is
  // required). With no file open every element is initial_value when
  // set_initial_value gave one strictly inside the bounds; otherwise
  // initial_value becomes the midpoint and every element takes it.
  void allocate(int lb, int ub, double minb, double maxb, int phase, const char* name);
  void allocate(int lb, int ub, double minb, double maxb, const char* name);

  // Recorded assignments as for the vector; the bounds are not checked.
  param_init_bounded_vector& operator=(double x);
  param_init_bounded_vector& operator=(const prevariable& x);
  param_init_bounded_vector& operator=(const dvar_vector& x);
  param_init_bounded_vector& operator=(const dvector& x);

  double get_minb() const { return minb; }
  double get_maxb() const { return maxb; }
  // Changing a bound does not move the values.
  void set_minb(double b) { minb = b; }
  void set_maxb(double b) { maxb = b; }

  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void dev_correction(const dmatrix& H, const int& ii) override;
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  void set_value_inv(const dvector& x, const int& ii) override;
  void add_value(const dvector& d, const int& ii) override;
  void add_value(const dvector& jac, const dvector& y, const int& ii, const double& f,
                 const dvector& scale) override;
  // Writes y(ii) = tan(1.570795 u) and g(ii) = 1/((1 + y(ii)^2) 1.570795)
  // for each element's flat value u; the values stay as they are.
  void get_jacobian(const dvector& y, const dvector& g, const int& ii) override;
  void copy_value_to_vector(const dvector& y, const int& ii) override;
  void restore_value_from_vector(const dvector& y, const int& ii) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  void sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) override;
  void mc_scale(const dvector& d, const dvector& x, const int& ii) override;
  void curv_scale(const dvector& d, const dvector& x, const int& ii) override;
  void hess_scale(const dvector& d, const dvector& x, const int& ii) override;
  int size_count() override;
  void save_value() override;
  void bsave_value() override;
  void save_value(const std::ofstream& s, int prec) override;
  const char* label() override;
  void restore_value(const std::ifstream& s) override;
  // The object itself.
  virtual param_init_bounded_vector* parent_this() { return this; }

  double minb;
  double maxb;
};

// The elements from the lowest index up, one number each. After each element
// that the stream fails to give, "Error reading element <i> of the vector
// <name>" on standard error; the reading goes on with the next element.
// The stream is modifiable, as for the stream's reader of variable vectors,
// with which a constant stream would make the call ambiguous.
cifstream& operator>>(cifstream& s, const param_init_vector& x);
