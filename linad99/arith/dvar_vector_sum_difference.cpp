// Sums and differences of a variable vector with another vector, a constant
// vector, a scalar variable or a double, and the sign flips. A sum passes a
// result's adjoints through unchanged, so these records save positions only:
// no routine here needs a value.
#include "arith/dvar_vector_arithmetic.hpp"

#include "arith/dvar_vector_recording.hpp"
#include "engine/return_arrays.hpp"

using namespace vector_record;

// ---- z = v + w --------------------------------------------------------------
// z_i = v_i + w_i
// dz_i/dv_i = 1, dz_i/dw_i = 1
dvar_vector operator+(const dvar_vector& v, const dvar_vector& w) {
  if (!same_range(v, w,
                  "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
                  "_CONST dvar_vector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int *a = v.va, *b = w.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, b](int i) { return a[i].x + b[i].x; });
  save_identifier_string("bbbb");
  save_dvar_vector_position(v);
  save_dvar_vector_position(w);
  save_dvar_vector_position(z);
  save_identifier_string("aaaa");
  push_entry(dvdv_add);
  return z;
}

void dvdv_add() {
  verify_identifier_string("aaaa");
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position w = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("bbbb");
  // With v and w one vector, both contributions reach the same cells.
  double_and_int *dv = v.va, *dw = w.va;
  for_each_adjoint(z, [dv, dw](int i, double dz) {
    dv[i].x += dz;
    dw[i].x += dz;
  });
}

// ---- z = v - w --------------------------------------------------------------
// z_i = v_i - w_i
// dz_i/dv_i = 1, dz_i/dw_i = -1
dvar_vector operator-(const dvar_vector& v, const dvar_vector& w) {
  if (!same_range(v, w,
                  "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
                  "_CONST dvar_vector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int *a = v.va, *b = w.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, b](int i) { return a[i].x - b[i].x; });
  save_identifier_string("bbbb");
  save_dvar_vector_position(v);
  save_dvar_vector_position(w);
  save_dvar_vector_position(z);
  save_identifier_string("aaaa");
  push_entry(dvdv_sub);
  return z;
}

void dvdv_sub() {
  verify_identifier_string("aaaa");
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position w = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("bbbb");
  double_and_int *dv = v.va, *dw = w.va;
  for_each_adjoint(z, [dv, dw](int i, double dz) {
    dv[i].x += dz;
    dw[i].x += -dz;
  });
}

// ---- z = c + v, z = v + c, z = c - v, z = v - c (c constant) -----------------
// z_i = c_i + v_i (and the three others)
// dz_i/dv_i = 1, or -1 for c - v
dvar_vector operator+(const dvector& c, const dvar_vector& v) {
  if (!same_range(c, v,
                  "Incompatible bounds in dvar_vector operator + (_CONST dvector& v1,"
                  "_CONST dvar_vector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int* a = v.va;
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, k](int i) { return k[i] + a[i].x; });
  record_two_positions("bbbb", v, z, "aaaa", cvdv_add);
  return z;
}

void cvdv_add() { pass_adjoints_saved_operand_first("aaaa", "bbbb", 1.0); }

dvar_vector operator+(const dvar_vector& v, const dvector& c) {
  if (!same_range(v, c,
                  "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
                  "_CONST dvector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int* a = v.va;
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, k](int i) { return a[i].x + k[i]; });
  record_two_positions("bbbb", v, z, "aaaa", dvcv_add);
  return z;
}

void dvcv_add() { pass_adjoints_saved_operand_first("aaaa", "bbbb", 1.0); }

dvar_vector operator-(const dvector& c, const dvar_vector& v) {
  if (!same_range(c, v,
                  "Incompatible bounds in dvar_vector operator - (_CONST dvector& v1,"
                  "_CONST dvar_vector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int* a = v.va;
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, k](int i) { return k[i] - a[i].x; });
  record_two_positions("bbbb", v, z, "aaaa", cvdv_sub);
  return z;
}

void cvdv_sub() { pass_adjoints_saved_operand_first("aaaa", "bbbb", -1.0); }

dvar_vector operator-(const dvar_vector& v, const dvector& c) {
  if (!same_range(v, c,
                  "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
                  "_CONST dvector& v2)\n",
                  1)) {
    return dvar_vector();
  }
  const double_and_int* a = v.va;
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, k](int i) { return a[i].x - k[i]; });
  record_two_positions("bbbb", v, z, "aaaa", dvcv_sub);
  return z;
}

void dvcv_sub() { pass_adjoints_saved_operand_first("aaaa", "bbbb", 1.0); }

// ---- z = x + v, z = v + x (x a scalar variable) ------------------------------
// z_i = v_i + x
// dz_i/dv_i = 1, dz_i/dx = 1
dvar_vector operator+(const prevariable& x, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return a[i].x + s; });
  save_identifier_string("wcbf");
  save_prevariable_position(x);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("dduu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dble_dv_add);
  return z;
}

dvar_vector operator+(const dvar_vector& v, const prevariable& x) { return x + v; }

void DF_dble_dv_add() {
  verify_identifier_string("dduu");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const prevariable_position x = restore_prevariable_position();
  verify_identifier_string("wcbf");
  // x may be an element of v: its share is added once the loop is done.
  save_double_derivative(add_scaled_adjoints_summed(z, v, 1.0), x);
}

// ---- z = x - v ----------------------------------------------------------------
// z_i = x - v_i
// dz_i/dv_i = -1, dz_i/dx = 1
dvar_vector operator-(const prevariable& x, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return s - a[i].x; });
  save_identifier_string("wcbb");
  save_prevariable_position(x);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("dduu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dble_dv_diff);
  return z;
}

void DF_dble_dv_diff() {
  verify_identifier_string("dduu");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const prevariable_position x = restore_prevariable_position();
  verify_identifier_string("wcbb");
  save_double_derivative(add_scaled_adjoints_summed(z, v, -1.0), x);
}

// ---- z = v - x ----------------------------------------------------------------
// z_i = v_i - x
// dz_i/dv_i = 1, dz_i/dx = -1
dvar_vector operator-(const dvar_vector& v, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, s](int i) { return a[i].x - s; });
  save_identifier_string("zcbb");
  save_prevariable_position(x);
  save_dvar_vector_position(z);
  save_dvar_vector_position(v);
  save_identifier_string("dduu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_dv_dble_diff);
  return z;
}

void DF_dv_dble_diff() {
  verify_identifier_string("dduu");
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  const prevariable_position x = restore_prevariable_position();
  verify_identifier_string("zcbb");
  save_double_derivative(-add_scaled_adjoints_summed(z, v, 1.0), x);
}

// ---- z = c - x (c constant, x a scalar variable) -------------------------------
// z_i = c_i - x
// dz_i/dx = -1
dvar_vector operator-(const dvector& c, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double* k = c.get_v();
  dvar_vector z = computed_vector(c.indexmin(), c.indexmax(), [k, s](int i) { return k[i] - s; });
  save_identifier_string("zcb");
  save_prevariable_position(x);
  save_dvar_vector_position(z);
  save_identifier_string("ddu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_v_xdble_diff);
  return z;
}

void DF_v_xdble_diff() {
  verify_identifier_string("ddu");
  const dvar_vector_position z = restore_dvar_vector_position();
  const prevariable_position x = restore_prevariable_position();
  verify_identifier_string("zcb");
  double sum = 0.0;
  for_each_adjoint(z, [&sum](int, double dz) { sum += dz; });
  save_double_derivative(-sum, x);
}

// ---- z = d + v, z = v + d, z = d - v, z = v - d (d a double) --------------------
// z_i = d + v_i (and the two others)
// dz_i/dv_i = 1, or -1 for d - v
dvar_vector operator+(double d, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return d + a[i].x; });
  RETURN_ARRAYS_DECREMENT();
  record_two_positions("wctf", z, v, "ddtu", DF_cdble_dv_add);
  return z;
}

dvar_vector operator+(const dvar_vector& v, double d) { return d + v; }

void DF_cdble_dv_add() { pass_adjoints_saved_result_first("ddtu", "wctf", 1.0); }

dvar_vector operator-(double d, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return d - a[i].x; });
  RETURN_ARRAYS_DECREMENT();
  record_two_positions("ecbb", z, v, "druu", DF_cdble_dv_diff);
  return z;
}

void DF_cdble_dv_diff() { pass_adjoints_saved_result_first("druu", "ecbb", -1.0); }

dvar_vector operator-(const dvar_vector& v, double d) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return a[i].x - d; });
  RETURN_ARRAYS_DECREMENT();
  record_two_positions("ucbb", z, v, "dduu", DF_dv_cdble_diff);
  return z;
}

void DF_dv_cdble_diff() { pass_adjoints_saved_result_first("dduu", "ucbb", 1.0); }

// ---- z = -v ---------------------------------------------------------------------
// z_i = -v_i (a sign flip: 0.0 gives -0.0)
// dz_i/dv_i = -1
dvar_vector operator-(const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a](int i) { return -a[i].x; });
  RETURN_ARRAYS_DECREMENT();
  record_two_positions("vcbb", z, v, "tduu", DF_dv_minus);
  return z;
}

void DF_dv_minus() { pass_adjoints_saved_result_first("tduu", "vcbb", -1.0); }

// The member form records under markers of its own.
dvar_vector dvar_vector::operator-() {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = va;
  dvar_vector z = computed_vector(index_min, index_max, [a](int i) { return -a[i].x; });
  RETURN_ARRAYS_DECREMENT();
  record_two_positions("ec", z, *this, "d", DF_unary_diff);
  return z;
}

void DF_unary_diff() { pass_adjoints_saved_result_first("d", "ec", -1.0); }
