// Products and quotients of a vector with a scalar variable or a double. The
// routines need the saved values of operands or results; they come back from
// the record whole, so each routine passes over its vectors at most twice
// (once for the scalar's share, once for the vector's) and builds no vector.
#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_operation_steps.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

namespace {

// What v * x, v / x and x / v save: x's value and position, the values of v
// (v * x, x / v) or of z (v / x), then z's and v's positions.
constexpr record v_times_x{"ccbb", number, scalar_position, values, vector_position, vector_position, "DDaa"};
constexpr record v_over_x{"ccbb", number, scalar_position, values, vector_position, vector_position, "ddaa"};
constexpr record x_over_v{"ceeb", number, scalar_position, values, vector_position, vector_position, "deea"};

// z_i = value(v_i, s) with s = x's value, recorded as items lists them; the
// values saved are z's when result_values, else v's.
template <const auto& items, bool result_values, class Value>
dvar_vector scalar_variable_form(const dvar_vector& v, const prevariable& x, void (*routine)(), Value value) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double_and_int* a = v.va;
  dvar_vector z =
      computed_vector(v.index_min, v.index_max, [a, s, value](int i) { return value(a[i].x, s); });
  items.save(x, x, result_values ? z : v, z, v);
  RETURN_ARRAYS_DECREMENT();
  record_entry(routine);
  return z;
}

// What v * d and v / d save: d, then z's and v's positions.
constexpr record v_times_d{"ccbb", number, vector_position, vector_position, "DDaa"};
constexpr record v_over_d{"ccxb", number, vector_position, vector_position, "ddba"};

template <const auto& items, class Value>
dvar_vector double_form(const dvar_vector& v, double d, void (*routine)(), Value value) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z =
      computed_vector(v.index_min, v.index_max, [a, d, value](int i) { return value(a[i].x, d); });
  items.save(d, z, v);
  RETURN_ARRAYS_DECREMENT();
  record_entry(routine);
  return z;
}

}  // namespace

// ---- z = v * x, z = x * v (x a scalar variable) ---------------------------------
// z_i = v_i x
// dz_i/dv_i = x, dz_i/dx = v_i
dvar_vector operator*(const dvar_vector& v, const prevariable& x) {
  return scalar_variable_form<v_times_x, false>(v, x, DF_dv_dble_prod,
                                                [](double vi, double s) { return vi * s; });
}

dvar_vector operator*(const prevariable& x, const dvar_vector& v) { return v * x; }

void DF_dv_dble_prod() {
  const auto [xv, x, vv, z, v] = v_times_x.restore();
  const double dx = add_scaled_adjoints_dotted(z, v, xv, vv);
  save_double_derivative(dx, x);
}

// ---- z = d * v, z = v * d (d a double) ----------------------------------------
// z_i = d v_i
// dz_i/dv_i = d
dvar_vector operator*(const dvar_vector& v, double d) {
  return double_form<v_times_d>(v, d, DF_dv_double_prod, [](double vi, double e) { return e * vi; });
}

dvar_vector operator*(double d, const dvar_vector& v) { return v * d; }

void DF_dv_double_prod() {
  const auto [d, z, v] = v_times_d.restore();
  add_scaled_adjoints(z, v, d);
}

// ---- z = x * c, z = c * x (c constant, x a scalar variable) -----------------------
// z_i = c_i x
// dz_i/dx = c_i
namespace {
constexpr record x_times_c{"xc", scalar_position, values, vector_position, constant_position, "Da"};
}  // namespace

dvar_vector operator*(const prevariable& x, const dvector& c) {
  RETURN_ARRAYS_INCREMENT();
  const double s = x.xval();
  const double* k = c.get_v();
  dvar_vector z = computed_vector(c.indexmin(), c.indexmax(), [k, s](int i) { return k[i] * s; });
  x_times_c.save(x, c, z, c);
  RETURN_ARRAYS_DECREMENT();
  record_entry(DF_ccv_dble_prod);
  return z;
}

dvar_vector operator*(const dvector& c, const prevariable& x) { return x * c; }

void DF_ccv_dble_prod() {
  const auto [x, c, z, c_range] = x_times_c.restore();
  (void)c_range;  // c's range is z's
  double dx = 0.0;
  for_each_adjoint(z, [&dx, c = c](int i, double dz) { dx += dz * c[i]; });
  save_double_derivative(dx, x);
}

// ---- z = v / x (x a scalar variable) ---------------------------------------------
// z_i = v_i / x
// dz_i/dv_i = t, dz_i/dx = -z_i t, with t = 1/x
dvar_vector operator/(const dvar_vector& v, const prevariable& x) {
  return scalar_variable_form<v_over_x, true>(v, x, DF_dv_dble_div,
                                              [](double vi, double s) { return vi / s; });
}

void DF_dv_dble_div() {
  const auto [xv, x, zv, z, v] = v_over_x.restore();
  const double t = 1.0 / xv;
  const double dz_dot_z = add_scaled_adjoints_dotted(z, v, t, zv);
  save_double_derivative(-dz_dot_z * t, x);
}

// ---- z = x / v (x a scalar variable) ---------------------------------------------
// z_i = x / v_i
// dz_i/dv_i = -x / v_i^2, dz_i/dx = 1 / v_i
dvar_vector operator/(const prevariable& x, const dvar_vector& v) {
  return scalar_variable_form<x_over_v, false>(v, x, DF_dble_dv_div,
                                               [](double vi, double s) { return s / vi; });
}

void DF_dble_dv_div() {
  const auto [xv, x, vv, z, v] = x_over_v.restore();
  // z's own cells keep dz_i / v_i^2 until the second pass clears them.
  double_and_int* const cells = z.va;
  double dx = 0.0;
  for (int i = z.max; i >= z.min; --i) {
    const double q = cells[i].x / vv[i];
    dx += q;
    cells[i].x = q / vv[i];
  }
  add_scaled_adjoints(z, v, -xv);
  save_double_derivative(dx, x);
}

// ---- z = d / v (d a double) ------------------------------------------------------
// z_i = d / v_i
// dz_i/dv_i = -d / v_i^2
namespace {
constexpr record d_over_v{"cffb", number, values, vector_position, vector_position, "dffa"};
}  // namespace

dvar_vector operator/(double d, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max, [a, d](int i) { return d / a[i].x; });
  d_over_v.save(d, v, z, v);
  RETURN_ARRAYS_DECREMENT();
  record_entry(DF_cdble_dv_div);
  return z;
}

void DF_cdble_dv_div() {
  const auto [d, vv, z, v] = d_over_v.restore();
  // As in DF_dble_dv_div: z's cells hold dz_i / v_i^2 before they pass on.
  double_and_int* const cells = z.va;
  for (int i = z.max; i >= z.min; --i) cells[i].x /= vv[i] * vv[i];
  add_scaled_adjoints(z, v, -d);
}

// ---- z = v / d (d a double) ------------------------------------------------------
// z_i = v_i / d
// dz_i/dv_i = 1/d
dvar_vector operator/(const dvar_vector& v, double d) {
  return double_form<v_over_d>(v, d, DF_dv_cdble_div, [](double vi, double e) { return vi / e; });
}

void DF_dv_cdble_div() {
  const auto [d, z, v] = v_over_d.restore();
  add_scaled_adjoints(z, v, 1.0 / d);
}
