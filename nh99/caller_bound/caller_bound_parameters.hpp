// Estimated parameters bound to a calling program's memory: the ordinary
// parameter object plus d, a pointer to the caller's values (not owned).
// allocate names and registers the object (phase 1 when none is given) and
// takes its start values from the caller instead of the initial-value
// files; the destructor copies the current values back (the model's values,
// inside the bounds for bounded objects), in the caller's storage order
// (caller_memory_order.hpp). Values go into the cells directly, unrecorded.
// The registry operations are the base class's.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "parameters/param_init_d3array.hpp"
#include "parameters/param_init_matrix.hpp"
#include "parameters/param_init_number.hpp"
#include "parameters/param_init_vector.hpp"
#include "variables/prevariable.hpp"

class dll_param_init_number : public param_init_number {
 public:
  dll_param_init_number() = default;
  ~dll_param_init_number() override;
  // The value *d; with a null d, initial_value.
  void allocate(double* d, int phase, const char* name);
  void allocate(double* d, const char* name);
  dll_param_init_number& operator=(const prevariable& x);
  dll_param_init_number& operator=(double x);

 protected:
  double* d = nullptr;
};

class dll_param_init_bounded_number : public param_init_bounded_number {
 public:
  dll_param_init_bounded_number() = default;
  ~dll_param_init_bounded_number() override;
  // Bounds bmin < bmax; the value *d when it lies strictly between them,
  // otherwise (and with a null d) the midpoint.
  void allocate(double* d, double bmin, double bmax, int phase, const char* name);
  void allocate(double* d, double bmin, double bmax, const char* name);

 protected:
  double* d = nullptr;
};

class dll_param_init_vector : public param_init_vector {
 public:
  dll_param_init_vector() = default;
  ~dll_param_init_vector() override;
  // Elements lo..hi from d[0], d[1], ...; registered only when d is set and
  // the vector has elements, so one without caller values is never
  // estimated.
  void allocate(double* d, int lo, int hi, int phase, const char* name);
  void allocate(double* d, int lo, int hi, const char* name);
  dll_param_init_vector& operator=(const prevariable& x);
  dll_param_init_vector& operator=(const dvar_vector& x);
  dll_param_init_vector& operator=(const dvector& x);
  // Every element becomes x, as for the unbound vector.
  dll_param_init_vector& operator=(double x);

 protected:
  double* d = nullptr;
};

class dll_param_init_bounded_vector : public param_init_bounded_vector {
 public:
  dll_param_init_bounded_vector() = default;
  ~dll_param_init_bounded_vector() override;
  // Always registered. Each caller value below bmin or above bmax is
  // replaced by the midpoint. With a null d every element starts where an
  // unbound bounded vector starts without files: initial_value when one was
  // set strictly inside the bounds, else the midpoint.
  void allocate(double* d, int lo, int hi, double bmin, double bmax, int phase, const char* name);
  void allocate(double* d, int lo, int hi, double bmin, double bmax, const char* name);

 protected:
  double* d = nullptr;
};

class dll_param_init_matrix : public param_init_matrix {
 public:
  dll_param_init_matrix() = default;
  ~dll_param_init_matrix() override;
  // Rows rlo..rhi of columns clo..chi from the caller's values in matrix
  // order; with a null d every element initial_value.
  void allocate(double* d, int rlo, int rhi, int clo, int chi, int phase, const char* name);
  void allocate(double* d, int rlo, int rhi, int clo, int chi, const char* name);
  // Row i of columns clo(i)..chi(i), each row over its own columns.
  void allocate(double* d, int rlo, int rhi, const ivector& clo, const ivector& chi, int phase,
                const char* name);
  void allocate(double* d, int rlo, int rhi, const ivector& clo, const ivector& chi, const char* name);
  dll_param_init_matrix& operator=(double x);
  dll_param_init_matrix& operator=(const dvariable& x);
  dll_param_init_matrix& operator=(const dvar_matrix& x);
  dll_param_init_matrix& operator=(const dmatrix& x);

 protected:
  double* d = nullptr;
};

class dll_param_init_d3array : public param_init_d3array {
 public:
  dll_param_init_d3array() = default;
  ~dll_param_init_d3array() override;
  // Slices slo..shi of rows rlo..rhi of columns clo..chi, the slice index
  // fastest in the caller's array; with a null d every element
  // initial_value.
  void allocate(double* d, int slo, int shi, int rlo, int rhi, int clo, int chi, int phase, const char* name);
  void allocate(double* d, int slo, int shi, int rlo, int rhi, int clo, int chi, const char* name);
  dll_param_init_d3array& operator=(const d3_array& x);
  dll_param_init_d3array& operator=(const dvar3_array& x);

 protected:
  double* d = nullptr;
};
