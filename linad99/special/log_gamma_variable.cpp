// log Gamma of variables by the nine-term Lanczos series. The series gives its
// value and its exact derivative together, so a scalar costs one entry and a
// vector one record; below 0.5 the reflection formula
// log Gamma(z) = log pi - log(sin(pi z)) - log Gamma(1 - z) brings the
// argument into the series' range.
#include "special/log_gamma.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"
#include "special/log_gamma_series.hpp"

using namespace log_gamma_series;
using namespace recording;

namespace {

struct value_and_slope {
  double value;
  double slope;
};

// With x = z - 1, t = x + 7.5, r_k = 1/(x + k):
//   C = c_0 + sum_k c_k r_k,  E = -sum_k c_k r_k^2 (= dC/dz),
//   value = (x + 0.5) log t + log(2 pi)/2 - t + log C,
//   slope = log t + (x + 0.5)/t - 1 + E/C.
value_and_slope nine_term_series(double z) {
  const double x = z - 1.0;
  const double t = x + 7.5;
  double c = nine_term[0];
  double e = 0.0;
  for (int k = 1; k <= 8; ++k) {
    const double r = 1.0 / (x + k);
    c += nine_term[k] * r;
    e -= nine_term[k] * r * r;
  }
  const double log_t = std::log(t);
  return {(x + 0.5) * log_t + half_log_two_pi - t + std::log(c), log_t + (x + 0.5) / t - 1.0 + e / c};
}

// gammln of a value with its slope. Below 0.5 the value is formed in the
// order the scalar form records it, so both forms give the same number:
//   value = log pi - log(sin(pi z)) - G(1 - z),
//   slope = -pi cos(pi z)/sin(pi z) + G'(1 - z).
value_and_slope log_gamma(double z) {
  if (!(z < 0.5)) return nine_term_series(z);
  const value_and_slope reflected = nine_term_series(1.0 - z);
  const double angle = pi * z;
  const double sine = std::sin(angle);
  return {log_pi - std::log(sine) - reflected.value, -pi * std::cos(angle) / sine + reflected.slope};
}

}  // namespace

// y = G(z), the nine-term series
// dy/dz = log t + (x + 0.5)/t - 1 + E/C
dvariable gammlnguts(const prevariable& z) {
  const value_and_slope g = nine_term_series(value(z));
  dvariable result;
  value(result) = g.value;
  scalar_record::stack()->set_gradient_stack(default_evaluation, &value(result), &value(z), g.slope,
                                             nullptr, 0.0);
  return result;
}

dvariable gammln(const prevariable& z) {
  if (!(value(z) < 0.5)) return gammlnguts(z);
  RETURN_ARRAYS_INCREMENT();
  dvariable reflected = gammlnguts(1.0 - z);
  dvariable result(log_pi - log(sin(pi * z)) - reflected);
  RETURN_ARRAYS_DECREMENT();
  return result;
}

dvariable factln(const prevariable& n) {
  RETURN_ARRAYS_INCREMENT();
  dvariable result = gammln(n + 1.0);
  RETURN_ARRAYS_DECREMENT();
  return result;
}

// ---- z = gammln(v + shift), shift 0 or 1 ---------------------------------------
// z_i = log Gamma(v_i + shift)
// dz_i/dv_i = s_i, the slope of log_gamma at v_i + shift, saved as z is computed
namespace {

constexpr record log_gamma_record{"lgs", values, constant_position, vector_position, vector_position, "lgz"};

void dv_gammln() {
  const auto [s, s_range, vpos, zpos] = log_gamma_record.restore();
  (void)s_range;  // s's range is z's
  for (int i = vpos.min; i <= vpos.max; ++i) vpos.va[i].x += zpos.va[i].x * s[i];
  zero_dvar_vector_derivatives(zpos);
}

dvar_vector shifted_log_gamma(const dvar_vector& v, double shift) {
  dvar_vector z(v.indexmin(), v.indexmax());
  const auto values_and_slopes = [&] {
    for (int i = z.index_min; i <= z.index_max; ++i) {
      const value_and_slope g = log_gamma(v.va[i].x + shift);
      z.va[i].x = g.value;
      save_double_value(g.slope);
    }
  };
  log_gamma_record.save(pushed_by(values_and_slopes), dvector_position(z.index_min, z.index_max, nullptr), v,
                        z);
  record_entry(dv_gammln);
  return z;
}

}  // namespace

dvar_vector gammln(const dvar_vector& v) { return shifted_log_gamma(v, 0.0); }

dvar_vector factln(const dvar_vector& v) { return shifted_log_gamma(v, 1.0); }
