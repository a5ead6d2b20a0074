// The three kinds of reported quantity. Values go out untransformed with the
// running index advanced after each element; standard deviations come back
// with it advanced before each, so the analyses start the first at 1 and the
// second at 0 over the same vector.
#include "analysis/reports/param_stddev.hpp"

#include "containers/size_count.hpp"
#include "derivatives/dependent_marking.hpp"
#include "parameters/parameter_copy_restore.hpp"

namespace {

// Assigning an element to itself through the marking operator records the
// assignment and registers its result as the next dependent variable.
void mark_dependent(const dvar_vector& v) {
  if (!v) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) {
    const prevariable e = v.elem(i);
    e << e;
  }
}

}  // namespace

// ---- param_stddev_number ----

param_stddev_number::param_stddev_number() : sd(0.0), index(0) {
  add_to_list();
  add_to_gui_list();
}

void param_stddev_number::allocate(const char* name) { named_dvariable::allocate(name); }

void param_stddev_number::set_dependent_variables() {
  const prevariable& self = *this;
  self << self;
}

void param_stddev_number::copy_value_to_vector(const dvector& x, const int& ii) {
  ::copy_value_to_vector(static_cast<const prevariable&>(*this), x, ii);
}

void param_stddev_number::get_sd_values(const dvector& x, const int& ii) { copy_value_from_vector(sd, x, ii); }

const char* param_stddev_number::label() { return static_cast<const char*>(name); }

param_stddev_number& param_stddev_number::operator=(const prevariable& x) {
  named_dvariable::operator=(x);
  return *this;
}

param_stddev_number& param_stddev_number::operator=(double x) {
  named_dvariable::operator=(x);
  return *this;
}

// ---- param_stddev_vector ----

param_stddev_vector::param_stddev_vector() { add_to_list(); }

void param_stddev_vector::allocate(int lb, int ub, const char* name) {
  sd.allocate(lb, ub);
  named_dvar_vector::allocate(lb, ub, name);
}

int param_stddev_vector::size_count() { return ::size_count(static_cast<const dvar_vector&>(*this)); }

void param_stddev_vector::set_dependent_variables() { mark_dependent(*this); }

void param_stddev_vector::copy_value_to_vector(const dvector& x, const int& ii) {
  ::copy_value_to_vector(static_cast<const dvar_vector&>(*this), x, ii);
}

// The store has the vector's shape, so it takes exactly the places the values
// took; an unallocated store has the empty range and takes none.
void param_stddev_vector::get_sd_values(const dvector& x, const int& ii) { copy_value_from_vector(sd, x, ii); }

const char* param_stddev_vector::label() { return static_cast<const char*>(name); }

param_stddev_vector& param_stddev_vector::operator=(double x) {
  named_dvar_vector::operator=(x);
  return *this;
}

param_stddev_vector& param_stddev_vector::operator=(const dvector& x) {
  named_dvar_vector::operator=(x);
  return *this;
}

param_stddev_vector& param_stddev_vector::operator=(const dvar_vector& x) {
  named_dvar_vector::operator=(x);
  return *this;
}

// ---- param_stddev_matrix ----

param_stddev_matrix::param_stddev_matrix() { add_to_list(); }

void param_stddev_matrix::allocate(int rmin, int rmax, int cmin, int cmax, const char* name) {
  sd.allocate(rmin, rmax, cmin, cmax);
  named_dvar_matrix::allocate(rmin, rmax, cmin, cmax, name);
}

int param_stddev_matrix::size_count() { return ::size_count(static_cast<const dvar_matrix&>(*this)); }

void param_stddev_matrix::set_dependent_variables() {
  if (!*this) return;
  for (int i = rowmin(); i <= rowmax(); ++i) mark_dependent(elem(i));
}

void param_stddev_matrix::copy_value_to_vector(const dvector& x, const int& ii) {
  ::copy_value_to_vector(static_cast<const dvar_matrix&>(*this), x, ii);
}

void param_stddev_matrix::get_sd_values(const dvector& x, const int& ii) { copy_value_from_vector(sd, x, ii); }

const char* param_stddev_matrix::label() { return static_cast<const char*>(name); }

param_stddev_matrix& param_stddev_matrix::operator=(double x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

param_stddev_matrix& param_stddev_matrix::operator=(const dmatrix& x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

param_stddev_matrix& param_stddev_matrix::operator=(const dvar_matrix& x) {
  named_dvar_matrix::operator=(x);
  return *this;
}
