// The reported quantities a model declares: a number, a vector or a matrix of
// variables computed from the parameters, each with a constant store of the
// same shape for its standard deviations. Each registers with stddev_params
// when it is constructed (before allocate gives it a name and a shape), the
// number in both tables; the analyses reach them only through the registry.
#pragma once

#include "analysis/reports/stddev_params.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "named_objects/named_objects.hpp"
#include "variables/prevariable.hpp"

class param_stddev_number : public stddev_params, public named_dvariable {
 public:
  double sd;  // the standard deviation
  int index;  // position of the element among all reported elements, from 1

  // Registers in both tables; index 0, empty name.
  param_stddev_number();
  param_stddev_number(const param_stddev_number&) = delete;

  void allocate(const char* name);

  void setindex(int i) override { index = i; }
  int getindex() override { return index; }
  int size_count() override { return 1; }
  void set_dependent_variables() override;
  void copy_value_to_vector(const dvector& x, const int& ii) override;
  void get_sd_values(const dvector& x, const int& ii) override;
  const char* label() override;

  // Recorded assignments through the variable.
  param_stddev_number& operator=(const prevariable& x);
  param_stddev_number& operator=(double x);
  param_stddev_number& operator=(const param_stddev_number& x) {
    return *this = static_cast<const prevariable&>(x);
  }
};

class param_stddev_vector : public named_dvar_vector, private stddev_params {
 public:
  dvector sd;  // one standard deviation per element, indexed as the vector

  // Registers in the table of all quantities; empty vector, name and sd.
  param_stddev_vector();
  param_stddev_vector(const param_stddev_vector&) = delete;

  // sd gets indices lb..ub, then the variable vector the same, and the name.
  void allocate(int lb, int ub, const char* name);

  // 0 while unallocated.
  int size_count() override;
  void set_dependent_variables() override;
  void copy_value_to_vector(const dvector& x, const int& ii) override;
  void get_sd_values(const dvector& x, const int& ii) override;
  const char* label() override;

  param_stddev_vector& operator=(double x);
  param_stddev_vector& operator=(const dvector& x);
  param_stddev_vector& operator=(const dvar_vector& x);
  param_stddev_vector& operator=(const param_stddev_vector& x) {
    return *this = static_cast<const dvar_vector&>(x);
  }
};

class param_stddev_matrix : public named_dvar_matrix, private stddev_params {
 public:
  dmatrix sd;  // one standard deviation per element, shaped as the matrix

  // Registers in the table of all quantities; empty matrix, name and sd.
  param_stddev_matrix();
  param_stddev_matrix(const param_stddev_matrix&) = delete;

  // sd gets rows rmin..rmax of columns cmin..cmax, then the variable matrix
  // the same, and the name.
  void allocate(int rmin, int rmax, int cmin, int cmax, const char* name);

  // The elements of the allocated rows.
  int size_count() override;
  // Row by row.
  void set_dependent_variables() override;
  void copy_value_to_vector(const dvector& x, const int& ii) override;
  void get_sd_values(const dvector& x, const int& ii) override;
  const char* label() override;

  param_stddev_matrix& operator=(double x);
  param_stddev_matrix& operator=(const dmatrix& x);
  param_stddev_matrix& operator=(const dvar_matrix& x);
  param_stddev_matrix& operator=(const param_stddev_matrix& x) {
    return *this = static_cast<const dvar_matrix&>(x);
  }
};
