// Dot products of a variable vector with a constant vector. The result is a
// new scalar variable whose value is set without recording; the one entry's
// routine takes that scalar's adjoint and spreads it over the vector with
// the constant's saved values as weights.
#include "arith/dvar_vector_arithmetic.hpp"

#include "arith/dvar_vector_operation_steps.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

namespace {

// sum_i c_i v_i from the lowest index up; 0 for empty vectors.
double forward_dot(const dvector& c, const dvar_vector& v) {
  const double* k = c.get_v();
  const double_and_int* a = v.va;
  double sum = 0.0;
  for (int i = v.index_min; i <= v.index_max; ++i) sum += k[i] * a[i].x;
  return sum;
}

// Both forms save the same items and differ only in their markers and
// routine: c's values and position, v's position, the result's slot.
constexpr record c_dot_v{"bbbb", values, constant_position, vector_position, scalar_position, "aaaa"};
constexpr record v_dot_c{"yyyy", values, constant_position, vector_position, scalar_position, "uuuu"};

// The result is built in place (one named object, so no copy of the
// variable, which would record an assignment, is made on return).
template <const auto& items>
dvariable recorded_dot(const dvector& c, const dvar_vector& v, const char* text, void (*routine)()) {
  const bool same = same_range(c, v, text, 1);
  dvariable r = nograd_assign(same ? forward_dot(c, v) : 0.0);
  if (!same) return r;
  items.save(c, c, v, r);
  // The entry names the result's slot (its routine does not read it), so a
  // sweep whose last entry this is seeds that result instead of nothing.
  record_entry(routine, &r.v->x);
  return r;
}

// The reverse of recorded_dot: dv_i += r c_i, r the result's adjoint.
template <const auto& items>
void spread_dot_adjoint() {
  const auto [c, c_range, v, r] = items.restore();
  const double dr = restore_prevariable_derivative(r);
  double_and_int* const cells = v.va;
  for (int i = c_range.max; i >= c_range.min; --i) cells[i].x += dr * c[i];
}

}  // namespace

// ---- r = c . v ----------------------------------------------------------------
// r = sum_i c_i v_i
// dr/dv_i = c_i
dvariable operator*(const dvector& c, const dvar_vector& v) {
  return recorded_dot<c_dot_v>(c, v,
                               "Incompatible bounds in dvariable operator * (_CONST dvector& v1,"
                               "_CONST dvar_vector& v2)\n",
                               cvdv_dot);
}

void cvdv_dot() { spread_dot_adjoint<c_dot_v>(); }

// ---- r = v . c ----------------------------------------------------------------
// r = sum_i v_i c_i
// dr/dv_i = c_i
dvariable operator*(const dvar_vector& v, const dvector& c) {
  return recorded_dot<v_dot_c>(c, v,
                               "Incompatible bounds in dvariable operator * (_CONST dvar_vector& v1,"
                               "_CONST dvector& v2)\n",
                               dvcv_dot);
}

void dvcv_dot() { spread_dot_adjoint<v_dot_c>(); }
