// Dot products of a variable vector with a constant vector. The result is a
// new scalar variable whose value is set without recording; the one entry's
// routine takes that scalar's adjoint and spreads it over the vector with
// the constant's saved values as weights.
#include "arith/dvar_vector_arithmetic.hpp"

#include "arith/dvar_vector_recording.hpp"

using namespace vector_record;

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
// routine. The result is built in place (one named object, so no copy of the
// variable, which would record an assignment, is made on return).
dvariable recorded_dot(const dvector& c, const dvar_vector& v, const char* text,
                       const char* opening, const char* closing, void (*routine)()) {
  const bool same = same_range(c, v, text, 1);
  dvariable r = nograd_assign(same ? forward_dot(c, v) : 0.0);
  if (!same) return r;
  save_identifier_string(opening);
  save_dvector_value(c);
  save_dvector_position(c);
  save_dvar_vector_position(v);
  save_prevariable_position(r);
  save_identifier_string(closing);
  // The entry names the result's slot (its routine does not read it), so a
  // sweep whose last entry this is seeds that result instead of nothing.
  gradient_structure::GRAD_STACK1->set_gradient_stack(routine, &r.v->x, nullptr, 0.0, nullptr,
                                                      0.0);
  return r;
}

// The reverse of recorded_dot: dv_i += r c_i, r the result's adjoint.
void spread_dot_adjoint(const char* closing, const char* opening) {
  verify_identifier_string(closing);
  const double r = restore_prevariable_derivative();
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvector_position c = restore_dvector_position();
  DF_FILE& stack = *gradient_structure::fp;
  double_and_int* const cells = v.va;
  for (int i = c.max; i >= c.min; --i) {
    double ci;
    stack.fread(ci);
    cells[i].x += r * ci;
  }
  verify_identifier_string(opening);
}

}  // namespace

// ---- r = c . v ----------------------------------------------------------------
// r = sum_i c_i v_i
// dr/dv_i = c_i
dvariable operator*(const dvector& c, const dvar_vector& v) {
  return recorded_dot(c, v,
                      "Incompatible bounds in dvariable operator * (_CONST dvector& v1,"
                      "_CONST dvar_vector& v2)\n",
                      "bbbb", "aaaa", cvdv_dot);
}

void cvdv_dot() { spread_dot_adjoint("aaaa", "bbbb"); }

// ---- r = v . c ----------------------------------------------------------------
// r = sum_i v_i c_i
// dr/dv_i = c_i
dvariable operator*(const dvar_vector& v, const dvector& c) {
  return recorded_dot(c, v,
                      "Incompatible bounds in dvariable operator * (_CONST dvar_vector& v1,"
                      "_CONST dvector& v2)\n",
                      "yyyy", "uuuu", dvcv_dot);
}

void dvcv_dot() { spread_dot_adjoint("uuuu", "yyyy"); }
