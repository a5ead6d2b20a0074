// Roots and powers of variable vectors, each recorded as one entry. Every
// routine recomputes the powers it needs from the saved arguments. With a
// variable exponent the exponent also receives an adjoint, a sum over the
// elements formed in a double from the lowest index up.
#include <cmath>

#include "arith/dvar_vector_function_record.hpp"
#include "arith/dvar_vector_functions.hpp"

using namespace vector_function_record;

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
// the routine they name: val(v), e, pos(v), pos(z).
dvar_vector record_constant_power(const dvar_vector& v, double e, void (*routine)()) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = power(v.va[i].x, e);
  save_identifier_string("ddf");
  save_dvar_vector_value(v);
  save_double_value(e);
  save_dvar_vector_position(v);
  save_dvar_vector_position(z);
  save_identifier_string("eef");
  push_entry(routine);
  return z;
}

void reverse_constant_power() {
  verify_identifier_string("eef");
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  const double e = restore_double_value();
  for (int i = v.max; i >= v.min; --i) {
    const double x = pop_double();
    z.va[i].x = e * z.va[i].x * power(x, e - 1.0);
  }
  verify_identifier_string("ddf");
  move_parked_contributions(v, z);
}

}  // namespace

dvar_vector pow(const dvar_vector& v, int n) {
  return record_constant_power(v, static_cast<double>(n), DF_dvcpow);
}
void DF_dvcpow() { reverse_constant_power(); }

dvar_vector pow(const dvar_vector& v, double e) { return record_constant_power(v, e, DF_dvpow); }
void DF_dvpow() { reverse_constant_power(); }

// ---- z = pow(v, x), x a variable ---------------------------------------------------
// z_i = v_i^x
// dz_i/dv_i = x v_i^(x-1), dz_i/dx = v_i v_i^(x-1) log(v_i)
dvar_vector pow(const dvar_vector& v, const prevariable& x) {
  const double e = x.v->x;
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = std::pow(v.va[i].x, e);
  save_identifier_string("ddg");
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_dvar_vector_value_and_position(v);
  save_dvar_vector_position(z);
  save_identifier_string("eeg");
  push_entry(DF_dvdvpow);
  return z;
}

void DF_dvdvpow() {
  verify_identifier_string("eeg");
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  // The exponent comes off the stack after the arguments, so they wait here.
  double* const saved_v = scratch(v.max - v.min + 1);
  for (int i = v.max; i >= v.min; --i) saved_v[i - v.min] = pop_double();
  const prevariable_position xpos = restore_prevariable_position();
  const double e = restore_prevariable_value();
  verify_identifier_string("ddg");
  double dx = 0.0;
  for (int i = v.min; i <= v.max; ++i) {
    const double vi = saved_v[i - v.min];
    const double dz = z.va[i].x;
    const double p = std::pow(vi, e - 1.0);
    z.va[i].x = e * dz * p;
    dx += vi * dz * p * std::log(vi);
  }
  move_parked_contributions(v, z);
  save_double_derivative(dx, xpos);
}

// ---- z = pow(c, x), c constant, x a variable ------------------------------------------
// z_i = c_i^x
// dz_i/dx = c_i^x log(c_i)
dvar_vector pow(const dvector& c, const prevariable& x) {
  const double e = x.v->x;
  dvar_vector z(c.indexmin(), c.indexmax());
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = std::pow(c.elem(i), e);
  save_identifier_string("eddg");
  save_prevariable_value(x);
  save_prevariable_position(x);
  save_dvector_value_and_position(c);
  save_dvar_vector_position(z);
  save_identifier_string("feeg");
  push_entry(DF_cdvpow);
  return z;
}

void DF_cdvpow() {
  verify_identifier_string("feeg");
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvector_position c = restore_dvector_position();
  double* const saved_c = scratch(c.max - c.min + 1);
  for (int i = c.max; i >= c.min; --i) saved_c[i - c.min] = pop_double();
  const prevariable_position xpos = restore_prevariable_position();
  const double e = restore_prevariable_value();
  verify_identifier_string("eddg");
  double dx = 0.0;
  for (int i = c.min; i <= c.max; ++i) {
    const double ci = saved_c[i - c.min];
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    dx += std::pow(ci, e) * dz * std::log(ci);
  }
  save_double_derivative(dx, xpos);
}
