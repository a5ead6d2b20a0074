// Exponentials and the logarithm of variable vectors, each recorded as one
// entry. The exponentials save their results and reuse them as slopes, since
// exp(v) is its own derivative, so they declare records of their own; the
// logarithm saves its argument, like the roots and the trigonometric
// functions, through the argument template. The capped mfexp shares exp's
// record and routine.
#include <cmath>
#include <iostream>

#include "arith/dvar_vector_functions.hpp"
#include "arith/elementwise_function.hpp"

using namespace elementwise_function;
using namespace recording;

namespace {

// Where mfexp's exponential gives way to its rational continuation.
const double mfexp_cut = 60.0;

// Saved by exp and by the capped mfexp alike: pos(v), val(z), pos(z).
constexpr record exponential_record{"ddd", vector_position, values, vector_position, "hee"};

void save_exponential_record(const dvar_vector& v, const dvar_vector& z) {
  exponential_record.save(v, z, z);
  record_entry(DF_dvexp);
}

}  // namespace

// ---- z = exp(v) ------------------------------------------------------------------
// z_i = exp(v_i)
// dz_i/dv_i = z_i (the saved result)
dvar_vector exp(const dvar_vector& v) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = std::exp(v.va[i].x);
  save_exponential_record(v, z);
  return z;
}

void DF_dvexp() {
  const auto [v, zv, z] = exponential_record.restore();
  for (int i = v.min; i <= v.max; ++i) {
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    v.va[i].x += dz * zv[i];
  }
}

// ---- z = mfexp(v, b), capped at exp(b) -------------------------------------------
// z_i = exp(v_i) while b > v_i, else exp(b)
// dz_i/dv_i is taken as z_i for every element, the capped ones included (DF_dvexp)
dvar_vector mfexp(const dvar_vector& v, double b) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) {
    const double x = v.va[i].x;
    if (b > x) {
      z.va[i].x = std::exp(x);
    } else {
      z.va[i].x = std::exp(b);
      std::cout << "In mfexp d =" << b << " mfexp(x) = " << z.elem(i) << std::endl;
    }
  }
  save_exponential_record(v, z);
  return z;
}

// ---- z = mfexp(v), continued from 60 on ---------------------------------------------
// z_i = exp(v_i) for v_i < 60, else exp(60)(1 + 2t)/(1 + t) with t = v_i - 60
// dz_i/dv_i = z_i for v_i < 60, else exp(60)/(1 + t)^2
namespace {
constexpr record continued_exponential_record{"ddt", values, vector_position, values, vector_position, "see"};
}  // namespace

dvar_vector mfexp(const dvar_vector& v) {
  const double top = std::exp(mfexp_cut);
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) {
    const double x = v.va[i].x;
    if (x < mfexp_cut) {
      z.va[i].x = std::exp(x);
    } else {
      const double t = x - mfexp_cut;
      z.va[i].x = top * (1.0 + 2.0 * t) / (1.0 + t);
    }
  }
  continued_exponential_record.save(v, v, z, z);
  record_entry(DF_dvmfexp);
  return z;
}

void DF_dvmfexp() {
  const double top = std::exp(mfexp_cut);
  const auto [x, v, zv, z] = continued_exponential_record.restore();
  for (int i = v.min; i <= v.max; ++i) {
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    if (x[i] < mfexp_cut) {
      v.va[i].x += dz * zv[i];
    } else {
      const double t = x[i] - mfexp_cut;
      v.va[i].x += top * dz / ((1.0 + t) * (1.0 + t));
    }
  }
}

// ---- z = log(v) ------------------------------------------------------------------
namespace {
// z_i = log(v_i)
// dz_i/dv_i = 1/v_i
struct log_of {
  static constexpr const char* open = "cdd";
  static constexpr const char* close = "eee";
  static constexpr void (*routine)() = DF_dvlog;
  static double value(double x) { return std::log(x); }
  static double adjoint(double x, double dz) { return dz / x; }
};
}  // namespace

dvar_vector log(const dvar_vector& v) { return record_by_argument<log_of>(v); }
void DF_dvlog() { reverse_by_argument<log_of>(); }
