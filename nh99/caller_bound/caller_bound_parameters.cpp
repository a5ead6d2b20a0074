// Allocation, copy in and copy back of the estimated parameters bound to a
// caller's memory. Nothing is read from the initial-value files: the caller's
// values are the start values, and a registered object without them starts
// where its base class starts when no file is open, so it is never estimated
// from undefined cells.
#include "caller_bound/caller_bound_parameters.hpp"

#include "caller_bound/caller_memory_order.hpp"
#include "containers/index_type.hpp"
#include "parameters/bound_transforms.hpp"

namespace {

// Negates the vector's own operator!, the same test the copy routines use to skip a vector.
bool has_elements(const dvar_vector& v) { return !(!v); }

// Writes through elem_value, which gives a writable cell even from a const vector, so the values
// go in as plain numbers.
void set_every_value(const dvar_vector& v, double x) {
  if (!v) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem_value(i) = x;
}

// Each row goes to the vector overload, which passes over a row without cells. A matrix without a
// shape is left alone before its row limits are asked for.
void set_every_value(const dvar_matrix& m, double x) {
  if (m.get_shape() == nullptr) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) set_every_value(m.elem(i), x);
}

// Each slice goes to the matrix overload, so slices without a shape are passed over there.
void set_every_value(const dvar3_array& a, double x) {
  if (!a) return;
  for (int k = a.indexmin(); k <= a.indexmax(); ++k) set_every_value(a.elem(k), x);
}

// The start value of a bounded object without caller values.
double bounded_start(const initial_params& p, double minb, double maxb) {
  // Both comparisons are strict, so a value on a bound is refused. With bounds 0 and 10, a set
  // initial_value of 4 is used, while 10 gives the midpoint 5, as does any value whose flag is not
  // set.
  if (p.initial_value_flag && minb < p.initial_value && p.initial_value < maxb) return p.initial_value;
  return 0.5 * (minb + maxb);
}

}  // namespace

// ---- numbers ----

dll_param_init_number::~dll_param_init_number() {
  // Reads the value while the base variable still exists. Whatever the model last left in it is
  // what the caller gets.
  if (d) *d = value(*this);
}

// The object is registered even with a null p, and then starts from initial_value. The value is
// written last, after naming and registration.
void dll_param_init_number::allocate(double* p, int phase, const char* name) {
  named_dvariable::allocate(name);
  initial_params::allocate(phase);
  d = p;
  value(*this) = d ? *d : initial_value;
}

void dll_param_init_number::allocate(double* p, const char* name) { allocate(p, 1, name); }

dll_param_init_number& dll_param_init_number::operator=(const prevariable& x) {
  param_init_number::operator=(x);
  return *this;
}

dll_param_init_number& dll_param_init_number::operator=(double x) {
  param_init_number::operator=(x);
  return *this;
}

dll_param_init_bounded_number::~dll_param_init_bounded_number() {
  if (d) *d = value(*this);
}

// The bounds are stored and checked before the value is chosen, because the midpoint is worked out
// from them.
void dll_param_init_bounded_number::allocate(double* p, double bmin, double bmax, int phase,
                                             const char* name) {
  d = p;
  minb = bmin;
  maxb = bmax;
  check_bounds(name, minb, maxb);
  named_dvariable::allocate(name);
  initial_params::allocate(phase);
  // The test on d comes first so that a null pointer is never read. With bounds -1 and 3, a caller
  // value of 2.5 is kept, but 3 lies on the bound and becomes the midpoint 1. Unlike the bounded
  // vector, a null d goes straight to the midpoint without looking at initial_value.
  value(*this) = (d && minb < *d && *d < maxb) ? *d : 0.5 * (minb + maxb);
}

void dll_param_init_bounded_number::allocate(double* p, double bmin, double bmax, const char* name) {
  allocate(p, bmin, bmax, 1, name);
}

// ---- vectors ----

dll_param_init_vector::~dll_param_init_vector() {
  if (d) caller_memory::copy_out(static_cast<const dvar_vector&>(*this), d);
}

// The array is made before the registration test, since has_elements looks at its cells.
// Registration hangs on that test here, while the matrix and the 3-dimensional array below
// register in every case.
void dll_param_init_vector::allocate(double* p, int lo, int hi, int phase, const char* name) {
  d = p;
  named_dvar_vector::allocate(lo, hi, name);
  if (d && has_elements(*this)) {
    initial_params::allocate(phase);
    caller_memory::copy_in(static_cast<const dvar_vector&>(*this), d);
  } else {
    // Reached with a null d or with no elements. The object stays out of the registry, but its
    // cells still get a defined value for code that reads them.
    set_every_value(*this, initial_value);
  }
}

void dll_param_init_vector::allocate(double* p, int lo, int hi, const char* name) { allocate(p, lo, hi, 1, name); }

dll_param_init_vector& dll_param_init_vector::operator=(const prevariable& x) {
  param_init_vector::operator=(x);
  return *this;
}

dll_param_init_vector& dll_param_init_vector::operator=(const dvar_vector& x) {
  param_init_vector::operator=(x);
  return *this;
}

dll_param_init_vector& dll_param_init_vector::operator=(const dvector& x) {
  param_init_vector::operator=(x);
  return *this;
}

dll_param_init_vector& dll_param_init_vector::operator=(double x) {
  param_init_vector::operator=(x);
  return *this;
}

dll_param_init_bounded_vector::~dll_param_init_bounded_vector() {
  if (d) caller_memory::copy_out(static_cast<const dvar_vector&>(*this), d);
}

// Registration comes before the test for elements, so a vector without them is registered too. The
// bounds are checked before the array is made.
void dll_param_init_bounded_vector::allocate(double* p, int lo, int hi, double bmin, double bmax, int phase,
                                             const char* name) {
  d = p;
  minb = bmin;
  maxb = bmax;
  check_bounds(name, minb, maxb);
  named_dvar_vector::allocate(lo, hi, name);
  initial_params::allocate(phase);
  if (!has_elements(*this)) return;
  if (!d) {
    // bounded_start is worked out once, and all elements share the result.
    set_every_value(*this, bounded_start(*this, minb, maxb));
    return;
  }
  caller_memory::copy_in(static_cast<const dvar_vector&>(*this), d);
  const double middle = 0.5 * (minb + maxb);
  // The limits are inclusive here, unlike those of the bounded number: a value equal to a bound
  // stays. With bounds 0 and 1, caller values -0.2, 0, 1 and 1.5 become 0.5, 0, 1 and 0.5. The
  // caller's own array keeps its old values until the destructor copies the current ones back.
  for (int i = indexmin(); i <= indexmax(); ++i) {
    double& x = elem_value(i);
    if (x < minb || x > maxb) x = middle;
  }
}

void dll_param_init_bounded_vector::allocate(double* p, int lo, int hi, double bmin, double bmax,
                                             const char* name) {
  allocate(p, lo, hi, bmin, bmax, 1, name);
}

// ---- matrix ----

dll_param_init_matrix::~dll_param_init_matrix() {
  if (d) caller_memory::copy_out(static_cast<const dvar_matrix&>(*this), d);
}

// The copy in follows the matrix order that AD_gaussflag selects, and the destructor reads the
// flag again, so it must hold the same setting at both times.
void dll_param_init_matrix::allocate(double* p, int rlo, int rhi, int clo, int chi, int phase,
                                     const char* name) {
  d = p;
  named_dvar_matrix::allocate(rlo, rhi, clo, chi, name);
  initial_params::allocate(phase);
  if (d) {
    caller_memory::copy_in(static_cast<const dvar_matrix&>(*this), d);
  } else {
    set_every_value(*this, initial_value);
  }
}

void dll_param_init_matrix::allocate(double* p, int rlo, int rhi, int clo, int chi, const char* name) {
  allocate(p, rlo, rhi, clo, chi, 1, name);
}

// The index_type wrappers pass one column range per row. The caller's array has no padding for
// missing elements: with row 1 on columns 1..2 and row 2 on columns 2..3 it holds four values, in
// the order (1,1), (1,2), (2,2), (2,3), whichever way AD_gaussflag is set.
void dll_param_init_matrix::allocate(double* p, int rlo, int rhi, const ivector& clo, const ivector& chi,
                                     int phase, const char* name) {
  d = p;
  named_dvar_matrix::allocate(rlo, rhi, index_type(clo), index_type(chi), name);
  initial_params::allocate(phase);
  if (d) {
    caller_memory::copy_in(static_cast<const dvar_matrix&>(*this), d);
  } else {
    set_every_value(*this, initial_value);
  }
}

void dll_param_init_matrix::allocate(double* p, int rlo, int rhi, const ivector& clo, const ivector& chi,
                                     const char* name) {
  allocate(p, rlo, rhi, clo, chi, 1, name);
}

dll_param_init_matrix& dll_param_init_matrix::operator=(double x) {
  param_init_matrix::operator=(x);
  return *this;
}

dll_param_init_matrix& dll_param_init_matrix::operator=(const dvariable& x) {
  param_init_matrix::operator=(x);
  return *this;
}

dll_param_init_matrix& dll_param_init_matrix::operator=(const dvar_matrix& x) {
  param_init_matrix::operator=(x);
  return *this;
}

dll_param_init_matrix& dll_param_init_matrix::operator=(const dmatrix& x) {
  param_init_matrix::operator=(x);
  return *this;
}

// ---- 3-dimensional array ----

dll_param_init_d3array::~dll_param_init_d3array() {
  if (d) caller_memory::copy_out(static_cast<const dvar3_array&>(*this), d);
}

// The caller must supply one double per element, slices times rows times columns: 2 slices of 3
// rows by 4 columns take 24. The cells are made before either branch fills them.
void dll_param_init_d3array::allocate(double* p, int slo, int shi, int rlo, int rhi, int clo, int chi,
                                      int phase, const char* name) {
  d = p;
  named_dvar3_array::allocate(slo, shi, rlo, rhi, clo, chi, name);
  initial_params::allocate(phase);
  if (d) {
    caller_memory::copy_in(static_cast<const dvar3_array&>(*this), d);
  } else {
    set_every_value(*this, initial_value);
  }
}

void dll_param_init_d3array::allocate(double* p, int slo, int shi, int rlo, int rhi, int clo, int chi,
                                      const char* name) {
  allocate(p, slo, shi, rlo, rhi, clo, chi, 1, name);
}

// Goes directly to the named array's assignment. The binding d is untouched, so the caller sees
// the new values only when the object is destroyed.
dll_param_init_d3array& dll_param_init_d3array::operator=(const d3_array& x) {
  named_dvar3_array::operator=(x);
  return *this;
}

dll_param_init_d3array& dll_param_init_d3array::operator=(const dvar3_array& x) {
  named_dvar3_array::operator=(x);
  return *this;
}
