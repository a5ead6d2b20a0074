// Products and quotients of a vector with a scalar variable or a double. The
// routines need the saved values of operands or results; where a value block
// lies above an item the loop needs (x or d), a first pass over the popped
// values keeps only what it must and a second pass adds the contributions,
// so no vector is built in the reverse sweep.
#include "arith/dvar_vector_arithmetic.hpp"

#include "arith/dvar_vector_recording.hpp"
#include "engine/return_arrays.hpp"

using namespace vector_record;

// ---- z = v * x, z = x * v (x a scalar variable) ---------------------------------
// z_i = v_i x
// dz_i/dv_i = x, dz_i/dx = v_i
dvar_vector operator*(const dvar_vector& v, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return a[i].x * s; });
  save_identifier_string("ccbb");
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_dvar_vector_value(v);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("DDaa");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dv_dble_prod);
  return z;
}

dvar_vector operator*(const prevariable& x, const dvar_vector& v) { return v * x; }

void DF_dv_dble_prod() {
  verify_identifier_string("DDaa");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const double dx = dot_adjoints_with_saved_values(z);
  const prevariable_position x = restore_prevariable_position();
  const double xv = restore_prevariable_value();
  verify_identifier_string("ccbb");
  add_scaled_adjoints(z, v, xv);
  save_double_derivative(dx, x);
}

// ---- z = d * v, z = v * d (d a double) ----------------------------------------
// z_i = d v_i
// dz_i/dv_i = d
dvar_vector operator*(const dvar_vector& v, double d) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return d * a[i].x; });
  save_identifier_string("ccbb");
  save_double_value(d);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("DDaa");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dv_double_prod);
  return z;
}

dvar_vector operator*(double d, const dvar_vector& v) { return v * d; }

void DF_dv_double_prod() {
  verify_identifier_string("DDaa");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const double d = restore_double_value();
  verify_identifier_string("ccbb");
  add_scaled_adjoints(z, v, d);
}

// ---- z = x * c, z = c * x (c constant, x a scalar variable) -----------------------
// z_i = c_i x
// dz_i/dx = c_i
dvar_vector operator*(const prevariable& x, const dvector& c) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double* k = c.get_v();
  dvar_vector z = computed_vector(c.indexmin(), c.indexmax(), [k, s](int i) { return k[i] * s; });
  save_identifier_string("xc");
  save_prevariable_position(x);
  save_dvector_value(c);
  save_dvar_vector_position(z);
  save_dvector_position(c);
  save_identifier_string("Da");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_ccv_dble_prod);
  return z;
}

dvar_vector operator*(const dvector& c, const prevariable& x) { return x * c; }

void DF_ccv_dble_prod() {
  verify_identifier_string("Da");
  restore_dvector_position();  // c's range is z's
  const dvar_vector_position z = restore_dvar_vector_position();
  double dx = 0.0;
  for_each_adjoint_and_value(z, [&dx](int, double dz, double c) { dx += dz * c; });
  const prevariable_position x = restore_prevariable_position();
  verify_identifier_string("xc");
  save_double_derivative(dx, x);
}

// ---- z = v / x (x a scalar variable) ---------------------------------------------
// z_i = v_i / x
// dz_i/dv_i = t, dz_i/dx = -z_i t, with t = 1/x
dvar_vector operator/(const dvar_vector& v, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return a[i].x / s; });
  save_identifier_string("ccbb");
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_dvar_vector_value(z);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("ddaa");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dv_dble_div);
  return z;
}

void DF_dv_dble_div() {
  verify_identifier_string("ddaa");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const double dz_dot_z = dot_adjoints_with_saved_values(z);
  const prevariable_position x = restore_prevariable_position();
  const double t = 1.0 / restore_prevariable_value();
  verify_identifier_string("ccbb");
  add_scaled_adjoints(z, v, t);
  save_double_derivative(-dz_dot_z * t, x);
}

// ---- z = x / v (x a scalar variable) ---------------------------------------------
// z_i = x / v_i
// dz_i/dv_i = -x / v_i^2, dz_i/dx = 1 / v_i
dvar_vector operator/(const prevariable& x, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return s / a[i].x; });
  save_identifier_string("ceeb");
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_dvar_vector_value(v);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("deea");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dble_dv_div);
  return z;
}

void DF_dble_dv_div() {
  verify_identifier_string("deea");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  // v's values come off the stack before x's, so z's own cells keep
  // dz_i / v_i^2 until x is known; the second pass clears them.
  DF_FILE& stack = *gradient_structure::fp;
  double_and_int* const cells = z.va;
  double dx = 0.0;
  for (int i = z.max; i >= z.min; --i) {
    double vi;
    stack.fread(vi);
    const double q = cells[i].x / vi;
    dx += q;
    cells[i].x = q / vi;
  }
  const prevariable_position x = restore_prevariable_position();
  const double xv = restore_prevariable_value();
  verify_identifier_string("ceeb");
  add_scaled_adjoints(z, v, -xv);
  save_double_derivative(dx, x);
}

// ---- z = d / v (d a double) ------------------------------------------------------
// z_i = d / v_i
// dz_i/dv_i = -d / v_i^2
dvar_vector operator/(double d, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return d / a[i].x; });
  save_identifier_string("cffb");
  save_double_value(d);
  save_dvar_vector_value(v);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("dffa");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_cdble_dv_div);
  return z;
}

void DF_cdble_dv_div() {
  verify_identifier_string("dffa");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  // As in DF_dble_dv_div: z's cells hold dz_i / v_i^2 until d is popped.
  DF_FILE& stack = *gradient_structure::fp;
  double_and_int* const cells = z.va;
  for (int i = z.max; i >= z.min; --i) {
    double vi;
    stack.fread(vi);
    cells[i].x /= vi * vi;
  }
  const double d = restore_double_value();
  verify_identifier_string("cffb");
  add_scaled_adjoints(z, v, -d);
}

// ---- z = v / d (d a double) ------------------------------------------------------
// z_i = v_i / d
// dz_i/dv_i = 1/d
dvar_vector operator/(const dvar_vector& v, double d) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return a[i].x / d; });
  save_identifier_string("ccxb");
  save_double_value(d);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("ddba");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dv_cdble_div);
  return z;
}

void DF_dv_cdble_div() {
  verify_identifier_string("ddba");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const double d = restore_double_value();
  verify_identifier_string("ccxb");
  add_scaled_adjoints(z, v, 1.0 / d);
}
