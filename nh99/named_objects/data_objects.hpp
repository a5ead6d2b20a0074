// The data objects of a model: each takes its shape from its allocate
// arguments and its values from the model's data file (ad_comm's
// global_datafile), so the file's numbers are consumed strictly in the order
// in which the model allocates its data objects. A missing data file, a file
// that ends too soon and a field that is not a number each end the run with
// a message; a model never goes on with values it did not read.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "named_objects/data_higher_arrays.hpp"
#include "named_objects/model_name_tag.hpp"
#include "named_objects/named_objects.hpp"

class cifstream;

// When p is null: " Error trying to read in model data " and " This is usual
// caused by a missing DAT file ", each on its own line of standard error,
// then the exit hook with status 1. Otherwise nothing.
void check_datafile_pointer(void* p);

// After the values of the data object named s were read from in: a failed
// stream ends the run (status 1) with "Error reading data object <s> from
// data file <file>: " and what the first failed number met: "the file ends
// before all data were read", "the field "<text>" is not an integer" (or "is
// not a number" for a real), "... is an integer out of range" (or "is a
// number out of range"), or "the file cannot be read".
void check_data_read(cifstream& in, const char* s);

// Before a data object named s with count elements is allocated: when the
// rest of in cannot hold count numbers (at least two bytes a number, the
// last one's separator aside) the run ends as check_data_read ends it on a
// short file, so a wrong count in the file never asks for memory that the
// file could not fill.
void check_data_room(cifstream& in, const char* s, long long count);

class data_int : public model_name_tag {
 public:
  data_int() = default;
  virtual ~data_int() = default;

  // Reads one integer (a decimal field) from the data file, then sets the name.
  void allocate(const char* s);
  // Reads nothing: the value is n.
  void allocate(int n, const char* s);

  operator int() const { return val; }
  // Stores n; the name stays.
  data_int& operator=(int n);

 protected:
  int val = 0;
};

// The int sums of the values (data_int_arithmetic.cpp).
int operator+(int n, const data_int& m);
int operator+(const data_int& n, int m);
int operator+(const data_int& n, const data_int& m);

class data_number : public model_name_tag {
 public:
  data_number() = default;

  // Sets the name, then reads one number from the data file.
  void allocate(const char* s);

  data_number& operator=(const double& x) {
    val = x;
    return *this;
  }
  operator double() const { return val; }
  double& value() { return val; }
  void initialize() { val = 0.0; }

 protected:
  double val = 0.0;
};

// The array data objects read nothing, and need no data file, when the
// bounds leave them without elements; otherwise they read every element in
// index order (slices, then rows, then columns), skipping empty rows. Bounds
// whose count is negative at any level (upper below lower - 1) end the run
// naming the object (status 1).

class data_vector : public named_dvector {
 public:
  data_vector() = default;
  void allocate(int lb, int ub, const char* s);
  data_vector& operator=(double x);
  data_vector& operator=(const dvector& x);
};

class data_ivector : public named_ivector {
 public:
  data_ivector() = default;
  void allocate(int lb, int ub, const char* s);
};

class data_matrix : public named_dmatrix {
 public:
  data_matrix() = default;
  void allocate(int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, const ivector& ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, int ncl, const ivector& nch, const char* s);
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s);
  data_matrix& operator=(const dmatrix& x);
  data_matrix& operator=(const double& x);
};

class data_imatrix : public named_imatrix {
 public:
  data_imatrix() = default;
  void allocate(int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s);
};

class data_3array : public named_d3_array {
 public:
  data_3array() = default;
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                const index_type& nch, const char* s);
};
