// Scalar estimated parameters: param_init_number (one unbounded value) and
// param_init_bounded_number (one value between two bounds, estimated through
// the bound transform). Each is a named variable and an initial_params: its
// allocate names it, registers it for its estimation phase and gives it its
// start value, and its virtual operations move the value between the object
// and the flat vector of independent variables, the parameter files and the
// vectors of the analyses.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "named_objects/named_objects.hpp"
#include "parameters/initial_params.hpp"
#include "variables/prevariable.hpp"

class cifstream;

class param_init_number : public named_dvariable, public initial_params {
 public:
  // A fresh variable whose value allocate sets; not registered.
  param_init_number() = default;
  ~param_init_number() override = default;

  // Names the object, registers it for phase (1 when omitted) and sets its
  // value from the binary initial-value file, else the text one, else
  // initial_value.
  void allocate(int phase, const char* name);
  void allocate(const char* name);

  // Recorded assignments of the value.
  param_init_number& operator=(const prevariable& x);
  param_init_number& operator=(double x);

  // value = x(ii), divided by the scale factor when it is set.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
  void dev_correction(const dmatrix& H, const int& ii) override;
  void set_simulation_bounds(const dmatrix& bounds, const int& ii) override;
  // x(ii) = value, times the scale factor when it is set.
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
  int size_count() override { return 1; }
  void save_value() override;
  void bsave_value() override;
  void save_value(const std::ofstream& s, int prec) override;
  const char* label() override;
  void restore_value(const std::ifstream& s) override;
};

class param_init_bounded_number : public param_init_number {
 public:
  // Not registered; the bounds are set by allocate.
  param_init_bounded_number() = default;
  ~param_init_bounded_number() override = default;

  // Stores the bounds (minb < maxb is required), names and registers the
  // object (phase 1 when omitted) and reads its value like the number.
  // Values read are not moved inside the bounds here: that happens when the
  // flat vector is first filled. With no file open the value is
  // initial_value when set_initial_value gave one strictly inside the
  // bounds, otherwise the midpoint.
  void allocate(double minb, double maxb, int phase, const char* name);
  void allocate(double minb, double maxb, const char* name);

  param_init_bounded_number& operator=(const prevariable& x);
  param_init_bounded_number& operator=(double x);

  double get_minb() const { return minb; }
  double get_maxb() const { return maxb; }
  // Changing a bound does not move the value.
  void set_minb(double b) { minb = b; }
  void set_maxb(double b) { maxb = b; }

  // value = boundp(x(ii)) with its penalty added to pen (x(ii)/s when
  // scaled); the inverse puts boundpin(value), times s when scaled.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override;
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
  const char* label() override;

  double minb;
  double maxb;
};

// One number into the value; nothing is recorded. The stream is modifiable,
// as for the stream's own readers of variables: with a constant stream the
// call would be ambiguous with them.
cifstream& operator>>(cifstream& s, const param_init_number& x);
