// Data objects bound to a calling program's memory, for a model run as a
// library routine: each is the ordinary data object plus d, a pointer to the
// caller's values (never owned, never freed). allocate copies the caller's
// values in instead of reading the data file, and the destructor copies the
// object's current values back, in the caller's storage order
// (caller_memory_order.hpp). A null d binds nothing: nothing is copied either
// way. Assignments are the base class's.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "named_objects/data_objects.hpp"

class dll_data_int : public data_int {
 public:
  dll_data_int() = default;
  ~dll_data_int() override;
  // The name is set, d kept, the value *d.
  void allocate(int* d, const char* name);

 protected:
  int* d = nullptr;
};

class dll_data_number : public data_number {
 public:
  dll_data_number() = default;
  virtual ~dll_data_number();
  void allocate(double* d, const char* name);
  dll_data_number& operator=(double x);

 protected:
  double* d = nullptr;
};

class dll_data_vector : public data_vector {
 public:
  dll_data_vector() = default;
  virtual ~dll_data_vector();
  // Elements lo..hi, named, taking d[0], d[1], ... from the lowest index.
  void allocate(double* d, int lo, int hi, const char* name);
  dll_data_vector& operator=(double x);
  dll_data_vector& operator=(const dvector& x);

 protected:
  double* d = nullptr;

 private:
  // The array part, the one the caller's values go into and come from.
  dvector& values() { return *this; }
};

class dll_data_matrix : public data_matrix {
 public:
  dll_data_matrix() = default;
  virtual ~dll_data_matrix();
  // Rows rlo..rhi of columns clo..chi, named, taking the caller's values in
  // matrix order.
  void allocate(double* d, int rlo, int rhi, int clo, int chi, const char* name);
  // Row i of columns clo(i)..chi(i): the caller's array holds the elements
  // of every row, each row over its own columns.
  void allocate(double* d, int rlo, int rhi, const ivector& clo, const ivector& chi, const char* name);
  dll_data_matrix& operator=(double x);
  dll_data_matrix& operator=(const dmatrix& x);

 protected:
  double* d = nullptr;

 private:
  // The array part, the one the caller's values go into and come from.
  dmatrix& values() { return *this; }
};

class dll_data_3array : public data_3array {
 public:
  dll_data_3array() = default;
  virtual ~dll_data_3array();
  // Slices slo..shi of rows rlo..rhi of columns clo..chi, the slice index
  // fastest in the caller's array.
  void allocate(double* d, int slo, int shi, int rlo, int rhi, int clo, int chi, const char* name);
  dll_data_3array& operator=(const d3_array& x);

 protected:
  double* d = nullptr;

 private:
  // The array part, the one the caller's values go into and come from.
  d3_array& values() { return *this; }
};
