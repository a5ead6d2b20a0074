// Trigonometric functions of variable vectors, each recorded as one entry
// that saves the argument's values; the routines recompute the sines and
// cosines they need from those values instead of saving them.
#include <cmath>

#include "arith/dvar_vector_functions.hpp"
#include "arith/elementwise_function.hpp"

using namespace elementwise_function;

namespace {

// z_i = sin(v_i)
// dz_i/dv_i = cos(v_i)
struct sin_of {
  static constexpr const char* open = "ddd";
  static constexpr const char* close = "eee";
  static constexpr void (*routine)() = DF_dvsin;
  static double value(double x) { return std::sin(x); }
  static double adjoint(double x, double dz) { return std::cos(x) * dz; }
};

// z_i = cos(v_i)
// dz_i/dv_i = -sin(v_i)
struct cos_of {
  static constexpr const char* open = "ddd";
  static constexpr const char* close = "cee";
  static constexpr void (*routine)() = DF_dvcos;
  static double value(double x) { return std::cos(x); }
  static double adjoint(double x, double dz) { return -dz * std::sin(x); }
};

// z_i = tan(v_i)
// dz_i/dv_i = 1/cos(v_i)^2
struct tan_of {
  static constexpr const char* open = "ddd";
  static constexpr const char* close = "xee";
  static constexpr void (*routine)() = DF_dvtan;
  static double value(double x) { return std::tan(x); }
  static double adjoint(double x, double dz) {
    const double c = std::cos(x);
    return dz / (c * c);
  }
};

// z_i = atan(v_i)
// dz_i/dv_i = 1/(v_i^2 + 1)
struct atan_of {
  static constexpr const char* open = "udd";
  static constexpr const char* close = "eee";
  static constexpr void (*routine)() = DF_dvatan;
  static double value(double x) { return std::atan(x); }
  static double adjoint(double x, double dz) { return dz / (x * x + 1.0); }
};

}  // namespace

dvar_vector sin(const dvar_vector& v) { return record_by_argument<sin_of>(v); }
void DF_dvsin() { reverse_by_argument<sin_of>(); }

dvar_vector cos(const dvar_vector& v) { return record_by_argument<cos_of>(v); }
void DF_dvcos() { reverse_by_argument<cos_of>(); }

dvar_vector tan(const dvar_vector& v) { return record_by_argument<tan_of>(v); }
void DF_dvtan() { reverse_by_argument<tan_of>(); }

dvar_vector atan(const dvar_vector& v) { return record_by_argument<atan_of>(v); }
void DF_dvatan() { reverse_by_argument<atan_of>(); }
