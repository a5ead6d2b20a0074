// The registry of reported quantities: the functions of the parameters whose
// standard deviations the post-estimation analyses compute. Every report
// object registers itself when it is constructed, so the registry lists them
// in the order the model declares them; the analyses walk it to mark every
// reported element as a dependent variable, to size their vectors, to copy the
// values out and to store the standard deviations back.
#pragma once

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

class stddev_params {
 public:
  // Entries of each table.
  static const int max_stddev_params = 150;
  // Every reported quantity, in construction order; the registry owns none.
  static stddev_params* stddevptr[max_stddev_params];
  static int num_stddev_params;
  // The scalar reported quantities only, in construction order.
  static stddev_params* stddev_number_ptr[max_stddev_params];
  static int num_stddev_number_params;

  stddev_params() = default;
  // Registered objects are never removed: a model's reported quantities live
  // as long as the model.
  stddev_params(const stddev_params&) = delete;
  stddev_params& operator=(const stddev_params&) = delete;
  virtual ~stddev_params() = default;

  // The position of a scalar's element among all reported elements; only
  // the scalar objects keep it.
  virtual void setindex(int) {}
  virtual int getindex() { return 0; }
  // Number of reported elements.
  virtual int size_count() = 0;
  // Marks every element, in index order, as the next dependent variable.
  virtual void set_dependent_variables() = 0;
  // x(ii) := each element's value, then ii + 1 (callers start ii at 1).
  virtual void copy_value_to_vector(const dvector& x, const int& ii) = 0;
  // ii + 1, then each standard deviation := x(ii) (callers start ii at 0).
  virtual void get_sd_values(const dvector& x, const int& ii) = 0;
  // Appends the object to stddevptr. A 151st entry prints "This version of
  // ZORVAN only supports " and the count and ends the process with exit(1).
  virtual void add_to_list();
  // Appends the object to stddev_number_ptr, with the same limit.
  virtual void add_to_gui_list();
  virtual const char* label() = 0;

  // Nothing to allocate in the base.
  void allocate() {}

  // Sum of size_count() over every registered quantity.
  static int num_stddev_calc();
  static int num_stddev_number_calc() { return num_stddev_number_params; }
  // Gives each scalar quantity its index: the 1-based position of its element
  // in the concatenation of all reported elements in registration order.
  static void get_stddev_number_offset();
  // Indices 1 .. num_stddev_number_params: element k is the index of the
  // k-th scalar quantity.
  static ivector copy_all_number_offsets();

  // copy_value_to_vector(v, ii) of every registered quantity in order.
  static void copy_all_values(const dvector& v, const int& ii);
  // copy_value_to_vector(v, ii) of every scalar quantity in order.
  static void copy_all_number_values(const dvector& v, const int& ii);
  // get_sd_values(v, ii) of every registered quantity in order.
  static void get_all_sd_values(const dvector& v, const int& ii);
};
