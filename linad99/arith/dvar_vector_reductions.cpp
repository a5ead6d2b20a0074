// Sums, norms, extremes, signs and the positivity floor of variable vectors.
// The vector sum is one entry whose routine adds the result's adjoint into
// every cell of the vector; the rest are written with recorded operations, so
// their slopes come from the records those operations leave, and the ones
// that compute through scalar temporaries keep a ring level of their own.
#include "arith/dvar_vector_reductions.hpp"

#include <limits>

#include "arith/dvar_vector_products.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "arith/smooth_penalties.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {

constexpr record sum_record{"bbbb", vector_position, scalar_position, "aaaa"};

// q = sum_i v_i on values, recorded as one entry. q is the one named result,
// built in place, so no copy of it (which would record an assignment) is made.
dvariable recorded_sum(const dvar_vector& v) {
  double s = 0.0;
  const double_and_int* a = v.va;
  for (int i = v.index_min; i <= v.index_max; ++i) s += a[i].x;
  dvariable q = nograd_assign(s);
  sum_record.save(v, q);
  // The entry names q's slot, so a sweep whose last entry this is seeds q.
  record_entry(X_dv_sum, &q.v->x);
  return q;
}

// The result is assigned v's first element, then every later element that
// replaces(result, v_i) says wins; each assignment records itself, moving the
// result's adjoint to the element assigned last.
template <class Replaces>
dvariable scan_extreme(const dvar_vector& v, Replaces replaces) {
  dvariable result;
  result = v.elem(v.index_min);
  for (int i = v.index_min + 1; i <= v.index_max; ++i) {
    if (replaces(value(result), v.va[i].x)) result = v.elem(i);
  }
  return result;
}

// An empty vector has no first element to read.
dvariable no_extreme(const char* text) {
  ad_fatal(text, 1);
  return nograd_assign(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

// ---- q = sum(v) ---------------------------------------------------------------
// q = sum_i v_i
// dq/dv_i = 1
dvariable sum(const dvar_vector& v) {
  if (!v) return dvariable(0.0);
  return recorded_sum(v);
}

void X_dv_sum() {
  const auto [v, q] = sum_record.restore();
  const double dq = restore_prevariable_derivative(q);
  double_and_int* const cells = v.va;
  for (int i = v.min; i <= v.max; ++i) cells[i].x += dq;
}

// z = sum_i sum(m_i), by recorded compound addition of the row sums
// dz/dm_ij = 1
dvariable sum(const dvar_matrix& m) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) z += sum(m.elem(i));
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// ---- norms --------------------------------------------------------------------
// norm2(v) = v . v
// d/dv_i = 2 v_i
dvariable norm2(const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  dvariable t;
  t = v * v;
  RETURN_ARRAYS_DECREMENT();
  return t;
}

// norm(v) = (v . v)^0.5 when v . v > 0, else v . v
// d/dv_i = v_i / norm(v), respectively 2 v_i (0 for a zero vector)
dvariable norm(const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  dvariable t;
  t = v * v;
  if (value(t) > 0.0) t = pow(t, 0.5);
  RETURN_ARRAYS_DECREMENT();
  return t;
}

// ---- extremes -----------------------------------------------------------------
// min(v) = v_k, k the lowest index of the smallest value
// d/dv_k = 1, 0 for every other element
dvariable min(const dvar_vector& v) {
  if (v.size() <= 0) return no_extreme("Error -- vector has no elements in min(_CONST dvar_vector&)\n");
  return scan_extreme(v, [](double result, double x) { return result > x; });
}

// max(v) = v_k, k the lowest index of the largest value
// d/dv_k = 1, 0 for every other element
dvariable max(const dvar_vector& v) {
  if (v.size() <= 0) return no_extreme("Error -- vector has no elements in max(_CONST dvar_vector&)\n");
  return scan_extreme(v, [](double result, double x) { return result < x; });
}

// ---- signs and the positivity floor ---------------------------------------------

ivector sgn(const dvar_vector& v) {
  ivector s(v.indexmin(), v.indexmax());
  for (int i = v.index_min; i <= v.index_max; ++i) s.elem(i) = v.va[i].x > 0.0 ? 1 : -1;
  return s;
}

// z_i = posfun(x_i, eps, pen), pen growing by each element's penalty
// dz_i/dx_i and the penalty's slopes as the scalar posfun records them
dvar_vector posfun(const dvar_vector& x, double eps, const prevariable& pen) {
  dvar_vector z(x.indexmin(), x.indexmax());
  for (int i = x.index_min; i <= x.index_max; ++i) {
    const dvariable xi = x.elem(i);
    z.elem(i) = posfun(xi, eps, pen);
  }
  return z;
}
