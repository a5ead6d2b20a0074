// Mean, variance, standard deviation, first differences and the regression
// criterion of variable vectors. All but the first differences are written
// with recorded scalar and vector operations; the first differences save two
// positions between markers and leave one entry, whose routine takes the
// result's adjoints (clearing them) and adds each one, with both signs, into
// the two elements it came from.
#include "arith/dvar_vector_statistics.hpp"

#include <cmath>

#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_operation_steps.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "containers/size_count.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

// ---- means and spreads ------------------------------------------------------------
// mean(v) = (1/n) sum_i v_i
// d/dv_i = 1/n
dvariable mean(const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  dvariable t = sum(v) / static_cast<double>(v.size());
  RETURN_ARRAYS_DECREMENT();
  return t;
}

// var(v) = s^2 - m^2 with s = norm(v)/sqrt(n), m = mean(v)
// d/dv_i = 2 v_i / n - 2 m / n
dvariable var(const dvar_vector& v) {
  const double root_n = std::sqrt(static_cast<double>(v.size()));
  RETURN_ARRAYS_INCREMENT();
  dvariable s = norm(v) / root_n;
  dvariable m = mean(v);
  // The difference goes to the caller's level, so the ring level closes first.
  RETURN_ARRAYS_DECREMENT();
  return s * s - m * m;
}

// std_dev(v) = sqrt(s^2 - m^2), s and m as for var
// d/dv_i = (v_i - m) / (n std_dev(v))
dvariable std_dev(const dvar_vector& v) {
  const double root_n = std::sqrt(static_cast<double>(v.size()));
  RETURN_ARRAYS_INCREMENT();
  dvariable s = norm(v) / root_n;
  dvariable m = mean(v);
  RETURN_ARRAYS_DECREMENT();
  return sqrt(s * s - m * m);
}

// ---- z = first differences of v -----------------------------------------------------
// z_i = v_(i+1) - v_i, i = first..last-1
// dz_i/dv_(i+1) = 1, dz_i/dv_i = -1
namespace {
constexpr record difference_record{"CE4", vector_position, vector_position, "CE1"};
}  // namespace

dvar_vector first_difference(const dvar_vector& v) {
  if (v.size() < 2) {
    ad_fatal("Error -- vector size too small in first_difference(_CONST dvar_vector&)\n", 1);
    return dvar_vector();
  }
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  dvar_vector z = computed_vector(v.index_min, v.index_max - 1,
                                  [a](int i) { return a[i + 1].x - a[i].x; });
  difference_record.save(v, z);
  record_entry(DF_first_diference);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// g_k = dz_(k-1) - dz_k over v's range (a term is absent where z has no such
// element), g formed from 0 as the downward pass over z builds it, then
// added into v's cells.
void DF_first_diference() {
  const auto [v, z] = difference_record.restore();
  double_and_int* const dz = z.va;
  double_and_int* const cells = v.va;
  // dz_k is read at k + 1 and again, then cleared, at k.
  for (int k = v.max; k >= v.min; --k) {
    double g = 0.0;
    if (k <= z.max) {
      g -= dz[k].x;
      dz[k].x = 0.0;
    }
    if (k - 1 >= z.min) g += dz[k - 1].x;
    cells[k].x += g;
  }
}

// ---- regression criterion -----------------------------------------------------------
// f = (n/2) log(s/n), s = sum_i (obs_i - pred_i)^2
// df/dpred_i = -n (obs_i - pred_i) / s
dvariable regression(const dvector& obs, const dvar_vector& pred) {
  const double n = size_count(obs);
  dvar_vector r = obs - pred;
  dvariable s = norm2(r);
  s /= n;
  return (0.5 * n) * log(s);
}
