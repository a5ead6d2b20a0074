// Roots and powers of variable vectors, each recorded as one entry. Every
// routine recomputes the powers it needs from the saved arguments. With a
// variable exponent the exponent also receives an adjoint, a sum over the
// elements formed in a double from the lowest index up.
#include <cmath>

#include "arith/dvar_vector_functions.hpp"
#include "arith/elementwise_function.hpp"

using namespace elementwise_function;
using namespace recording;

namespace {

// z_i = sqrt(v_i) (sqr is the same function)
// dz_i/dv_i = 1/(2 sqrt(v_i)), the root recomputed from the saved v_i
struct sqrt_of {
  static constexpr const char* open = "ddd";
  static constexpr const char* close = "eve";
  static constexpr void (*routine)() = DF_dvsqrt;
  static double value(double x) { return std::sqrt(x); }
  static double adjoint(double x, double dz) { return dz / (2.0 * std::sqrt(x)); }
};

// z_i = v_i^2
// dz_i/dv_i = 2 v_i
struct square_of {
  static constexpr const char* open = "sddd";
  static constexpr const char* close = "eee";
  static constexpr void (*routine)() = DF_dvsquare;
  static double value(double x) { return x * x; }
  static double adjoint(double x, double dz) { return dz * 2.0 * x; }
};

// z_i = v_i^3
// dz_i/dv_i = 3 v_i^2
struct cube_of {
  static constexpr const char* open = "sssd";
  static constexpr const char* close = "tee";
  static constexpr void (*routine)() = DF_dvcube;
  static double value(double x) { return x * x * x; }
  static double adjoint(double x, double dz) { return 3.0 * dz * x * x; }
};

// z_i = (v_i^2)^2
// dz_i/dv_i = 4 v_i^3
struct fourth_of {
  static constexpr const char* open = "ssf";
  static constexpr const char* close = "gee";
  static constexpr void (*routine)() = DF_dvfourth;
  static double value(double x) { return (x * x) * (x * x); }
  static double adjoint(double x, double dz) { return 4.0 * dz * x * x * x; }
};

}  // namespace

dvar_vector sqrt(const dvar_vector& v) { return record_by_argument<sqrt_of>(v); }
dvar_vector sqr(const dvar_vector& v) { return record_by_argument<sqrt_of>(v); }
void DF_dvsqrt() { reverse_by_argument<sqrt_of>(); }

dvar_vector square(const dvar_vector& v) { return record_by_argument<square_of>(v); }
void DF_dvsquare() { reverse_by_argument<square_of>(); }

dvar_vector cube(const dvar_vector& v) { return record_by_argument<cube_of>(v); }
void DF_dvcube() { reverse_by_argument<cube_of>(); }

dvar_vector fourth(const dvar_vector& v) { return record_by_argument<fourth_of>(v); }
void DF_dvfourth() { reverse_by_argument<fourth_of>(); }

// ---- z = pow(v, e), e a constant ----------------------------------------------------
// z_i = v_i^e
// dz_i/dv_i = e v_i^(e-1)
namespace {

// x^e; the exponents 0, 1 and 2 of every likelihood's squares are computed
// directly, which gives the library power's correctly rounded result at a
// fraction of its cost.
inline double power(double x, double e) {
  if (e == 2.0) return x * x;
  if (e == 1.0) return x;
  if (e == 0.0) return 1.0;
  return std::pow(x, e);
}

// The integer and double exponents save the same items and differ only in
// the routine they name.
constexpr record constant_power_record{"ddf", values, number, vector_position, vector_position, "eef"};

dvar_vector record_constant_power(const dvar_vector& v, double e, void (*routine)()) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = power(v.va[i].x, e);
  constant_power_record.save(v, e, v, z);
  record_entry(routine);
  return z;
}

void reverse_constant_power() {
  const auto [x, e, v, z] = constant_power_record.restore();
  for (int i = v.min; i <= v.max; ++i) {
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    v.va[i].x += e * dz * power(x[i], e - 1.0);
  }
}

}  // namespace

dvar_vector pow(const dvar_vector& v, int n) {
  return record_constant_power(v, static_cast<double>(n), DF_dvcpow);
}
void DF_dvcpow() { reverse_constant_power(); }

dvar_vector pow(const dvar_vector& v, double e) { return record_constant_power(v, e, DF_dvpow); }
void DF_dvpow() { reverse_constant_power(); }

// ---- z = pow(v, x) and z = pow(c, x), x a variable ------------------------------------
// z_i = b_i^x with b = v variable or c constant
// dz_i/dv_i = x v_i^(x-1), dz_i/dx = b_i^(x-1) b_i log(b_i) (v), b_i^x log(b_i) (c)
namespace {

// Both save x's value and position, the base's values and position, z's position.
constexpr record variable_power_record{
    "ddg", number, scalar_position, values, vector_position, vector_position, "eeg"};
constexpr record constant_base_record{
    "eddg", number, scalar_position, values, constant_position, vector_position, "feeg"};

inline double element(const dvar_vector& v, int i) { return v.va[i].x; }
inline double element(const dvector& c, int i) { return c.elem(i); }

template <const auto& items, class Base>
dvar_vector power_with_variable_exponent(const Base& b, const prevariable& x, void (*routine)()) {
  const double e = x.v->x;
  dvar_vector z(b.indexmin(), b.indexmax());
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = std::pow(element(b, i), e);
  items.save(x, x, b, b, z);
  record_entry(routine);
  return z;
}

}  // namespace

dvar_vector pow(const dvar_vector& v, const prevariable& x) {
  return power_with_variable_exponent<variable_power_record>(v, x, DF_dvdvpow);
}

// x may be an element of v: its share is added after v's.
void DF_dvdvpow() {
  const auto [e, xpos, vv, v, z] = variable_power_record.restore();
  double dx = 0.0;
  for (int i = v.min; i <= v.max; ++i) {
    const double vi = vv[i];
    const double dz = z.va[i].x;
    const double p = std::pow(vi, e - 1.0);
    z.va[i].x = 0.0;
    v.va[i].x += e * dz * p;
    dx += vi * dz * p * std::log(vi);
  }
  save_double_derivative(dx, xpos);
}

dvar_vector pow(const dvector& c, const prevariable& x) {
  return power_with_variable_exponent<constant_base_record>(c, x, DF_cdvpow);
}

void DF_cdvpow() {
  const auto [e, xpos, cv, c, z] = constant_base_record.restore();
  double dx = 0.0;
  for (int i = c.min; i <= c.max; ++i) {
    const double ci = cv[i];
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    dx += std::pow(ci, e) * dz * std::log(ci);
  }
  save_double_derivative(dx, xpos);
}
