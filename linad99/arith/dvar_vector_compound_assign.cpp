// Compound assignments of variable vectors. The vector keeps its cells, so
// the adjoints on them after the operation belong to the new values; a
// member records only what changes them: the adjoints passed on to another
// variable operand, or rescaled by a division. Adding or subtracting
// constants leaves the adjoints as they are and records nothing.
#include "arith/dvar_vector_arithmetic.hpp"

#include <cstdint>

#include "arith/dvar_vector_operation_steps.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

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
namespace {

constexpr record vector_into_vector{"uuvv", vector_position, vector_position, "wwxx"};

// v_i := v_i + s w_i
template <int s>
dvar_vector& add_vector(dvar_vector& v, const dvar_vector& w, const char* text, void (*routine)()) {
  if (!same_range(v, w, text, 21)) return v;
  double_and_int* const a = v.va;
  const double_and_int* const b = w.va;
  for (int i = v.index_min; i <= v.index_max; ++i) a[i].x = signed_sum<s, 1>(b[i].x, a[i].x);
  vector_into_vector.save(v, w);
  record_entry(routine);
  return v;
}

// v's adjoints stay for v's old values; with w = v they are thus doubled,
// and v -= v clears them, as the derivatives 2 and 0 require.
template <int s>
void add_vector_adjoints() {
  const auto [v, w] = vector_into_vector.restore();
  double_and_int *dv = v.va, *dw = w.va;
  for (int i = v.max; i >= v.min; --i) dw[i].x += s > 0 ? dv[i].x : -dv[i].x;
}

}  // namespace

dvar_vector& dvar_vector::operator+=(const dvar_vector& w) {
  return add_vector<1>(*this, w, add_vector_bounds_text, dv_pluseq);
}
void dv_pluseq() { add_vector_adjoints<1>(); }

dvar_vector& dvar_vector::operator-=(const dvar_vector& w) {
  return add_vector<-1>(*this, w, subtract_vector_bounds_text, dv_minuseq);
}
void dv_minuseq() { add_vector_adjoints<-1>(); }

// ---- v += x, v -= x (x a scalar variable) ------------------------------------------
// v_i := v_i + x (v_i - x)
// dv_i/dv_i(old) = 1, dv_i/dx = 1 (-1)
// x is read once, so an x that is an element of v adds its old value throughout.
namespace {

constexpr record x_into_vector{"Qvv", vector_position, scalar_position, "Qxx"};
constexpr record x_out_of_vector{"Pvv", vector_position, scalar_position, "Pxx"};

// v_i := v_i + s x
template <const auto& items, int s>
dvar_vector& add_scalar(dvar_vector& v, const prevariable& x, void (*routine)()) {
  const double d = x.xval();
  double_and_int* const a = v.va;
  for (int i = v.index_min; i <= v.index_max; ++i) a[i].x = signed_sum<s, 1>(d, a[i].x);
  items.save(v, x);
  record_entry(routine);
  return v;
}

// x may be one of v's elements: the sum of v's adjoints, which stay in place
// (highest index first), is formed before x's cell changes.
template <const auto& items, int s>
void add_scalar_adjoints() {
  const auto [v, x] = items.restore();
  const double_and_int* const cells = v.va;
  double sum = 0.0;
  for (int i = v.max; i >= v.min; --i) sum += cells[i].x;
  save_double_derivative(s > 0 ? sum : -sum, x);
}

}  // namespace

dvar_vector& dvar_vector::operator+=(const prevariable& x) {
  return add_scalar<x_into_vector, 1>(*this, x, dv_xpluseq);
}
void dv_xpluseq() { add_scalar_adjoints<x_into_vector, 1>(); }

dvar_vector& dvar_vector::operator-=(const prevariable& x) {
  return add_scalar<x_out_of_vector, -1>(*this, x, dv_xminuseq);
}
void dv_xminuseq() { add_scalar_adjoints<x_out_of_vector, -1>(); }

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
namespace {
constexpr record divided_by_double{"wctf", vector_position, number, "cmtu"};
}  // namespace

dvar_vector& dvar_vector::operator/=(double d) {
  RETURN_ARRAYS_INCREMENT();
  const double r = 1.0 / d;
  for (int i = index_min; i <= index_max; ++i) va[i].x *= r;
  divided_by_double.save(*this, d);
  RETURN_ARRAYS_DECREMENT();
  record_entry(DF_cdble_dv_diveq);
  return *this;
}

void DF_cdble_dv_diveq() {
  const auto [v, d] = divided_by_double.restore();
  const double r = 1.0 / d;
  double_and_int* const cells = v.va;
  for (int i = v.max; i >= v.min; --i) cells[i].x *= r;
}

// ---- v /= x (x a scalar variable) --------------------------------------------------
// v_i := v_i t with t = 1/x; v' the new values
// dv_i/dv_i(old) = t, dv_i/dx = -t v'_i
namespace {
constexpr record divided_by_variable{"wctg", values, vector_position, number, scalar_position, "cmtu"};
}  // namespace

dvar_vector& dvar_vector::operator/=(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  // Read once: x may be an element of this vector.
  const double xv = x.xval();
  const double t = 1.0 / xv;
  for (int i = index_min; i <= index_max; ++i) va[i].x *= t;
  // x's value as read: its cell now holds 1 when x is one of v's elements.
  divided_by_variable.save(*this, *this, xv, x);
  RETURN_ARRAYS_DECREMENT();
  record_entry(DF_vdble_dv_diveq);
  return *this;
}

void DF_vdble_dv_diveq() {
  const auto [new_values, v, xv, x] = divided_by_variable.restore();
  const double t = 1.0 / xv;
  // Each adjoint a_i is replaced by t a_i, so v's cells are cleared and
  // refilled in one pass; x's share is added after, as x may be one of them.
  double a_dot_v = 0.0;
  double_and_int* const cells = v.va;
  for_each_adjoint(v, [&a_dot_v, cells, t, vi = new_values](int i, double a) {
    a_dot_v += a * vi[i];
    cells[i].x += t * a;
  });
  save_double_derivative(-t * a_dot_v, x);
}
