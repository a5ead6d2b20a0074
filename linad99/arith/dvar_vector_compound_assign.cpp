// Compound assignments of variable vectors. The vector keeps its cells, so
// the adjoints on them after the operation belong to the new values; a
// member records only what changes them: the adjoints passed on to another
// variable operand, or rescaled by a division. Adding or subtracting
// constants leaves the adjoints as they are and records nothing.
#include "arith/dvar_vector_arithmetic.hpp"

#include <cstdint>

#include "arith/dvar_vector_recording.hpp"
#include "engine/return_arrays.hpp"

using namespace vector_record;

namespace {

const char* const add_constant_bounds_text =
    "Incompatible bounds in dvar_vector& dvar_vector::operator += (_CONST dvector& v1)\n";
const char* const subtract_constant_bounds_text =
    "Incompatible bounds in dvar_vector& dvar_vector::operator -= (_CONST dvector& v1)\n";
const char* const add_vector_bounds_text =
    "Incompatible bounds in dvar_vector& dvar_vector::operator += (_CONST dvar_vector& v1)\n";
const char* const subtract_vector_bounds_text =
    "Incompatible bounds in dvar_vector& dvar_vector::operator -= (_CONST dvar_vector& v1)\n";

// True when the cell of x is one of v's, so that changing v changes x.
bool is_element_of(const prevariable& x, const dvar_vector& v) {
  if (v.index_min > v.index_max) return false;
  const auto p = reinterpret_cast<std::uintptr_t>(x.get_v());
  return p >= reinterpret_cast<std::uintptr_t>(v.va + v.index_min) &&
         p <= reinterpret_cast<std::uintptr_t>(v.va + v.index_max);
}

}  // namespace

// ---- v += d, v -= d, v += c, v -= c: nothing recorded --------------------------
// v_i := v_i + d (and the others)
// dv_i/dv_i(old) = 1: the adjoints pass through unchanged
dvar_vector& dvar_vector::operator+=(double d) {
  for (int i = index_min; i <= index_max; ++i) va[i].x += d;
  return *this;
}

dvar_vector& dvar_vector::operator-=(double d) {
  for (int i = index_min; i <= index_max; ++i) va[i].x -= d;
  return *this;
}

dvar_vector& dvar_vector::operator+=(const dvector& c) {
  if (!same_range(*this, c, add_constant_bounds_text, 21)) return *this;
  const double* k = c.get_v();
  for (int i = index_min; i <= index_max; ++i) va[i].x += k[i];
  return *this;
}

dvar_vector& dvar_vector::operator-=(const dvector& c) {
  if (!same_range(*this, c, subtract_constant_bounds_text, 21)) return *this;
  const double* k = c.get_v();
  for (int i = index_min; i <= index_max; ++i) va[i].x -= k[i];
  return *this;
}

// ---- v += w, v -= w ----------------------------------------------------------------
// v_i := v_i + w_i (v_i - w_i)
// dv_i/dv_i(old) = 1, dv_i/dw_i = 1 (-1)
dvar_vector& dvar_vector::operator+=(const dvar_vector& w) {
  if (!same_range(*this, w, add_vector_bounds_text, 21)) return *this;
  const double_and_int* b = w.va;
  for (int i = index_min; i <= index_max; ++i) va[i].x += b[i].x;
  save_identifier_string("uuvv");
  save_dvar_vector_position(*this);
  save_dvar_vector_position(w);
  save_identifier_string("wwxx");
  push_entry(dv_pluseq);
  return *this;
}

// v's adjoints stay for v's old values; with w = v they are thus doubled,
// and v -= v clears them, as the derivatives 2 and 0 require.
void dv_pluseq() {
  verify_identifier_string("wwxx");
  const dvar_vector_position w = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("uuvv");
  double_and_int *dv = v.va, *dw = w.va;
  for (int i = v.max; i >= v.min; --i) dw[i].x += dv[i].x;
}

dvar_vector& dvar_vector::operator-=(const dvar_vector& w) {
  if (!same_range(*this, w, subtract_vector_bounds_text, 21)) return *this;
  const double_and_int* b = w.va;
  for (int i = index_min; i <= index_max; ++i) va[i].x -= b[i].x;
  save_identifier_string("uuvv");
  save_dvar_vector_position(*this);
  save_dvar_vector_position(w);
  save_identifier_string("wwxx");
  push_entry(dv_minuseq);
  return *this;
}

void dv_minuseq() {
  verify_identifier_string("wwxx");
  const dvar_vector_position w = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("uuvv");
  double_and_int *dv = v.va, *dw = w.va;
  for (int i = v.max; i >= v.min; --i) dw[i].x += -dv[i].x;
}

// ---- v += x, v -= x (x a scalar variable) ------------------------------------------
// v_i := v_i + x (v_i - x)
// dv_i/dv_i(old) = 1, dv_i/dx = 1 (-1)
// x is read once, so an x that is an element of v adds its old value throughout.
dvar_vector& dvar_vector::operator+=(const prevariable& x) {
  const double s = x.xval();
  for (int i = index_min; i <= index_max; ++i) va[i].x += s;
  save_identifier_string("Qvv");
  save_dvar_vector_position(*this);
  save_prevariable_position(x);
  save_identifier_string("Qxx");
  push_entry(dv_xpluseq);
  return *this;
}

namespace {

// The sum of v's adjoints, which stay in place (highest index first).
double sum_of_adjoints(const dvar_vector_position& v) {
  const double_and_int* cells = v.va;
  double sum = 0.0;
  for (int i = v.max; i >= v.min; --i) sum += cells[i].x;
  return sum;
}

}  // namespace

// x may be one of v's elements: the sum is formed before x's cell changes.
void dv_xpluseq() {
  verify_identifier_string("Qxx");
  const prevariable_position x = restore_prevariable_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("Qvv");
  save_double_derivative(sum_of_adjoints(v), x);
}

dvar_vector& dvar_vector::operator-=(const prevariable& x) {
  const double s = x.xval();
  for (int i = index_min; i <= index_max; ++i) va[i].x -= s;
  save_identifier_string("Pvv");
  save_dvar_vector_position(*this);
  save_prevariable_position(x);
  save_identifier_string("Pxx");
  push_entry(dv_xminuseq);
  return *this;
}

void dv_xminuseq() {
  verify_identifier_string("Pxx");
  const prevariable_position x = restore_prevariable_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("Pvv");
  save_double_derivative(-sum_of_adjoints(v), x);
}

// ---- v *= d, v *= x: one scalar record per element ------------------------------
// v_i := v_i d (v_i x)
// dv_i/dv_i(old) = d (x), dv_i/dx = v_i(old)
dvar_vector& dvar_vector::operator*=(double d) {
  for (int i = index_min; i <= index_max; ++i) elem(i) *= d;
  return *this;
}

dvar_vector& dvar_vector::operator*=(const prevariable& x) {
  if (is_element_of(x, *this)) {
    // Multiplying element by element would change x part way through the
    // loop; a copy keeps the old value (and its adjoint reaches x).
    const dvariable copy = x;
    for (int i = index_min; i <= index_max; ++i) elem(i) *= copy;
    return *this;
  }
  for (int i = index_min; i <= index_max; ++i) elem(i) *= x;
  return *this;
}

// ---- v /= d ----------------------------------------------------------------------
// v_i := v_i (1/d), multiplying by the reciprocal
// dv_i/dv_i(old) = 1/d
dvar_vector& dvar_vector::operator/=(double d) {
  RETURN_ARRAYS_INCREMENT();
  const double r = 1.0 / d;
  for (int i = index_min; i <= index_max; ++i) va[i].x *= r;
  save_identifier_string("wctf");
  save_dvar_vector_position(*this);
  save_double_value(d);
  save_identifier_string("cmtu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_cdble_dv_diveq);
  return *this;
}

void DF_cdble_dv_diveq() {
  verify_identifier_string("cmtu");
  const double r = 1.0 / restore_double_value();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string("wctf");
  double_and_int* const cells = v.va;
  for (int i = v.max; i >= v.min; --i) cells[i].x *= r;
}

// ---- v /= x (x a scalar variable) --------------------------------------------------
// v_i := v_i t with t = 1/x; v' the new values
// dv_i/dv_i(old) = t, dv_i/dx = -t v'_i
dvar_vector& dvar_vector::operator/=(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  // Read once: x may be an element of this vector.
  const double xv = x.xval();
  const double t = 1.0 / xv;
  for (int i = index_min; i <= index_max; ++i) va[i].x *= t;
  save_identifier_string("wctg");
  save_dvar_vector_value(*this);
  save_dvar_vector_position(*this);
  // x's value as read: its cell now holds 1 when x is one of v's elements.
  save_double_value(xv);
  save_prevariable_position(x);
  save_identifier_string("cmtu");
  RETURN_ARRAYS_DECREMENT();
  push_entry(DF_vdble_dv_diveq);
  return *this;
}

void DF_vdble_dv_diveq() {
  verify_identifier_string("cmtu");
  const prevariable_position x = restore_prevariable_position();
  const double t = 1.0 / restore_prevariable_value();
  const dvar_vector_position v = restore_dvar_vector_position();
  // Each adjoint a_i is replaced by t a_i, so v's cells are cleared and
  // refilled in one pass; x's share is added after, as x may be one of them.
  double a_dot_v = 0.0;
  for_each_adjoint_and_value(v, [&a_dot_v, cells = v.va, t](int i, double a, double vi) {
    a_dot_v += a * vi;
    cells[i].x += t * a;
  });
  verify_identifier_string("wctg");
  save_double_derivative(-t * a_dot_v, x);
}
