// Sums and differences of a variable vector with another vector, a constant
// vector, a scalar variable or a double, and the sign flips. A sum passes a
// result's adjoints through unchanged, so these records save positions only:
// no routine here needs a value. Each family is one template over the signs
// of its operands; the forms differ in markers, routine and message only.
#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_operation_steps.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

namespace {

// ---- z = v + w, z = v - w ------------------------------------------------------
// z_i = v_i + s w_i, s = +1 or -1
// dz_i/dv_i = 1, dz_i/dw_i = s
constexpr record two_vectors{"bbbb", vector_position, vector_position, vector_position, "aaaa"};

template <int s>
dvar_vector vector_sum(const dvar_vector& v, const dvar_vector& w, const char* text, void (*routine)()) {
  if (!same_range(v, w, text, 1)) return dvar_vector();
  const double_and_int *a = v.va, *b = w.va;
  dvar_vector z =
      computed_vector(v.index_min, v.index_max, [a, b](int i) { return signed_sum<s, 1>(b[i].x, a[i].x); });
  two_vectors.save(v, w, z);
  record_entry(routine);
  return z;
}

template <int s>
void vector_sum_adjoints() {
  const auto [v, w, z] = two_vectors.restore();
  // With v and w one vector, both contributions reach the same cells.
  double_and_int *dv = v.va, *dw = w.va;
  for_each_adjoint(z, [dv, dw](int i, double dz) {
    dv[i].x += dz;
    dw[i].x += s > 0 ? dz : -dz;
  });
}

// ---- z = c + v, v + c, c - v, v - c (c constant) ----------------------------------
// z_i = a c_i + b v_i, a and b = +1 or -1 (not both -1)
// dz_i/dv_i = b
constexpr record constant_and_vector{"bbbb", vector_position, vector_position, "aaaa"};

template <int a, int b>
dvar_vector constant_sum(const dvector& c, const dvar_vector& v, const char* text, void (*routine)()) {
  if (!same_range(c, v, text, 1)) return dvar_vector();
  const double_and_int* x = v.va;
  const double* k = c.get_v();
  dvar_vector z =
      computed_vector(v.index_min, v.index_max, [x, k](int i) { return signed_sum<a, b>(k[i], x[i].x); });
  constant_and_vector.save(v, z);
  record_entry(routine);
  return z;
}

template <int b>
void constant_sum_adjoints() {
  const auto [v, z] = constant_and_vector.restore();
  add_scaled_adjoints(z, v, b);
}

// ---- z = x + v, x - v, v - x (x a scalar variable) ------------------------------------
// z_i = a x + b v_i, a and b = +1 or -1 (not both -1)
// dz_i/dv_i = b, dz_i/dx = a
constexpr record x_plus_v{"wcbf", scalar_position, vector_position, vector_position, "dduu"};
constexpr record x_minus_v{"wcbb", scalar_position, vector_position, vector_position, "dduu"};
constexpr record v_minus_x{"zcbb", scalar_position, vector_position, vector_position, "dduu"};

template <const auto& items, int a, int b>
dvar_vector scalar_sum(const prevariable& x, const dvar_vector& v, void (*routine)()) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* y = v.va;
  dvar_vector z =
      computed_vector(v.index_min, v.index_max, [y, s](int i) { return signed_sum<a, b>(s, y[i].x); });
  items.save(x, z, v);
  RETURN_ARRAYS_DECREMENT();
  record_entry(routine);
  return z;
}

template <const auto& items, int a, int b>
void scalar_sum_adjoints() {
  const auto [x, z, v] = items.restore();
  // x may be an element of v: its share is added once the loop is done.
  const double sum = add_scaled_adjoints_summed(z, v, b);
  save_double_derivative(a > 0 ? sum : -sum, x);
}

// ---- z = d + v, d - v, v - d (d a double) and the sign flips ---------------------------
// z_i = value(v_i)
// dz_i/dv_i = b = +1 or -1
template <const auto& items, int b, class Value>
dvar_vector shifted(const dvar_vector& v, void (*routine)(), Value value) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* y = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [y, value](int i) { return value(y[i].x); });
  RETURN_ARRAYS_DECREMENT();
  items.save(z, v);
  record_entry(routine);
  return z;
}

template <const auto& items, int b>
void shifted_adjoints() {
  const auto [z, v] = items.restore();
  add_scaled_adjoints(z, v, b);
}

constexpr record d_plus_v{"wctf", vector_position, vector_position, "ddtu"};
constexpr record d_minus_v{"ecbb", vector_position, vector_position, "druu"};
constexpr record v_minus_d{"ucbb", vector_position, vector_position, "dduu"};
constexpr record minus_v{"vcbb", vector_position, vector_position, "tduu"};
// The member form records under markers of its own.
constexpr record member_minus_v{"ec", vector_position, vector_position, "d"};

}  // namespace

dvar_vector operator+(const dvar_vector& v, const dvar_vector& w) {
  return vector_sum<1>(v, w,
                       "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
                       "_CONST dvar_vector& v2)\n",
                       dvdv_add);
}
void dvdv_add() { vector_sum_adjoints<1>(); }

dvar_vector operator-(const dvar_vector& v, const dvar_vector& w) {
  return vector_sum<-1>(v, w,
                        "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
                        "_CONST dvar_vector& v2)\n",
                        dvdv_sub);
}
void dvdv_sub() { vector_sum_adjoints<-1>(); }

dvar_vector operator+(const dvector& c, const dvar_vector& v) {
  return constant_sum<1, 1>(c, v,
                            "Incompatible bounds in dvar_vector operator + (_CONST dvector& v1,"
                            "_CONST dvar_vector& v2)\n",
                            cvdv_add);
}
void cvdv_add() { constant_sum_adjoints<1>(); }

dvar_vector operator+(const dvar_vector& v, const dvector& c) {
  return constant_sum<1, 1>(c, v,
                            "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
                            "_CONST dvector& v2)\n",
                            dvcv_add);
}
void dvcv_add() { constant_sum_adjoints<1>(); }

dvar_vector operator-(const dvector& c, const dvar_vector& v) {
  return constant_sum<1, -1>(c, v,
                             "Incompatible bounds in dvar_vector operator - (_CONST dvector& v1,"
                             "_CONST dvar_vector& v2)\n",
                             cvdv_sub);
}
void cvdv_sub() { constant_sum_adjoints<-1>(); }

dvar_vector operator-(const dvar_vector& v, const dvector& c) {
  return constant_sum<-1, 1>(c, v,
                             "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
                             "_CONST dvector& v2)\n",
                             dvcv_sub);
}
void dvcv_sub() { constant_sum_adjoints<1>(); }

dvar_vector operator+(const prevariable& x, const dvar_vector& v) {
  return scalar_sum<x_plus_v, 1, 1>(x, v, DF_dble_dv_add);
}
dvar_vector operator+(const dvar_vector& v, const prevariable& x) { return x + v; }
void DF_dble_dv_add() { scalar_sum_adjoints<x_plus_v, 1, 1>(); }

dvar_vector operator-(const prevariable& x, const dvar_vector& v) {
  return scalar_sum<x_minus_v, 1, -1>(x, v, DF_dble_dv_diff);
}
void DF_dble_dv_diff() { scalar_sum_adjoints<x_minus_v, 1, -1>(); }

dvar_vector operator-(const dvar_vector& v, const prevariable& x) {
  return scalar_sum<v_minus_x, -1, 1>(x, v, DF_dv_dble_diff);
}
void DF_dv_dble_diff() { scalar_sum_adjoints<v_minus_x, -1, 1>(); }

// ---- z = c - x (c constant, x a scalar variable) -------------------------------
// z_i = c_i - x
// dz_i/dx = -1
namespace {
constexpr record c_minus_x{"zcb", scalar_position, vector_position, "ddu"};
}  // namespace

dvar_vector operator-(const dvector& c, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double* k = c.get_v();
  dvar_vector z = computed_vector(c.indexmin(), c.indexmax(), [k, s](int i) { return k[i] - s; });
  c_minus_x.save(x, z);
  RETURN_ARRAYS_DECREMENT();
  record_entry(DF_v_xdble_diff);
  return z;
}

void DF_v_xdble_diff() {
  const auto [x, z] = c_minus_x.restore();
  double sum = 0.0;
  for_each_adjoint(z, [&sum](int, double dz) { sum += dz; });
  save_double_derivative(-sum, x);
}

dvar_vector operator+(double d, const dvar_vector& v) {
  return shifted<d_plus_v, 1>(v, DF_cdble_dv_add, [d](double y) { return d + y; });
}
dvar_vector operator+(const dvar_vector& v, double d) { return d + v; }
void DF_cdble_dv_add() { shifted_adjoints<d_plus_v, 1>(); }

dvar_vector operator-(double d, const dvar_vector& v) {
  return shifted<d_minus_v, -1>(v, DF_cdble_dv_diff, [d](double y) { return d - y; });
}
void DF_cdble_dv_diff() { shifted_adjoints<d_minus_v, -1>(); }

dvar_vector operator-(const dvar_vector& v, double d) {
  return shifted<v_minus_d, 1>(v, DF_dv_cdble_diff, [d](double y) { return y - d; });
}
void DF_dv_cdble_diff() { shifted_adjoints<v_minus_d, 1>(); }

// A sign flip: 0.0 gives -0.0.
dvar_vector operator-(const dvar_vector& v) {
  return shifted<minus_v, -1>(v, DF_dv_minus, [](double y) { return -y; });
}
void DF_dv_minus() { shifted_adjoints<minus_v, -1>(); }

dvar_vector dvar_vector::operator-() {
  return shifted<member_minus_v, -1>(*this, DF_unary_diff, [](double y) { return -y; });
}
void DF_unary_diff() { shifted_adjoints<member_minus_v, -1>(); }
