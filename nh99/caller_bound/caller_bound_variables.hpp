// Named variables bound to a calling program's memory: the model's working
// variables of a library call, each the named variable plus d, a pointer to
// the caller's values (not owned). allocate copies the caller's values in
// and the destructor copies the current values back, in the caller's
// storage order (caller_memory_order.hpp); both put plain values into the
// cells and record nothing. A null d binds nothing. The vector is not
// polymorphic; the others have a virtual destructor.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "named_objects/named_objects.hpp"
#include "variables/prevariable.hpp"

class dll_param_number : public named_dvariable {
 public:
  dll_param_number() = default;
  virtual ~dll_param_number();
  // Named; d kept; the value *d.
  void allocate(double* d, const char* name);
  // Recorded assignments, as the named variable's.
  dll_param_number& operator=(const prevariable& x);
  dll_param_number& operator=(double x);

 protected:
  double* d = nullptr;
};

class dll_param_vector : public named_dvar_vector {
 public:
  dll_param_vector() = default;
  ~dll_param_vector();
  // Elements lo..hi, named, taking d[0], d[1], ... from the lowest index.
  void allocate(double* d, int lo, int hi, const char* name);
  dll_param_vector& operator=(const prevariable& x);
  dll_param_vector& operator=(double x);
  dll_param_vector& operator=(const dvector& x);
  dll_param_vector& operator=(const dvar_vector& x);

 protected:
  double* d = nullptr;
};

class dll_param_matrix : public named_dvar_matrix {
 public:
  dll_param_matrix() = default;
  virtual ~dll_param_matrix();
  // Rows rlo..rhi of columns clo..chi in matrix order.
  void allocate(double* d, int rlo, int rhi, int clo, int chi, const char* name);
  // Row i of columns clo(i)..chi(i), each row over its own columns.
  void allocate(double* d, int rlo, int rhi, const ivector& clo, const ivector& chi, const char* name);
  dll_param_matrix& operator=(const dmatrix& x);
  dll_param_matrix& operator=(const prevariable& x);
  dll_param_matrix& operator=(double x);
  dll_param_matrix& operator=(const dvar_matrix& x);

 protected:
  double* d = nullptr;
};

class dll_param_d3array : public named_dvar3_array {
 public:
  dll_param_d3array() = default;
  virtual ~dll_param_d3array();
  // Slices slo..shi of rows rlo..rhi of columns clo..chi, the slice index
  // fastest in the caller's array.
  void allocate(double* d, int slo, int shi, int rlo, int rhi, int clo, int chi, const char* name);
  dll_param_d3array& operator=(const d3_array& x);
  dll_param_d3array& operator=(const dvar3_array& x);

 protected:
  double* d = nullptr;
};
