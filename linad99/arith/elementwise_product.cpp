// Elementwise product and quotient of vectors, each recorded as one entry.
// The cells of every vector hold adjoints during the reverse sweep, so the
// operand values a routine needs are saved with the operands' positions; the
// routine zeroes the result's adjoints (its cells pass to later vectors) and
// adds, never stores, into the operands, which may feed other operations.
#include "arith/elementwise_product.hpp"

#include "engine/gradient_stack.hpp"
#include "engine/return_arrays.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_values.hpp"

namespace {

const char* const product_bounds_text =
    "Incompatible bounds in dvar_vector elem_prod(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";
const char* const quotient_bounds_text =
    "Incompatible bounds in dvar_vector elem_div(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";

// The shape test of every form: both operands over one range. Should the exit
// hook return after the report, the caller's ring level is left here and the
// caller returns an empty vector.
template <class A, class B>
bool same_range(const A& a, const B& b, const char* text) {
  if (a.indexmin() == b.indexmin() && a.indexmax() == b.indexmax()) return true;
  ad_fatal(text, 1);
  RETURN_ARRAYS_DECREMENT();
  return false;
}

void push_entry(void (*routine)()) { gradient_structure::GRAD_STACK1->set_gradient_stack(routine); }

// A constant computed for the operation and saved element by element has no
// storage; its position carries the range only (its pointer is never read).
void save_computed_constant_position(const dvar_vector& range) {
  save_dvector_position(dvector_position(range.indexmin(), range.indexmax(), nullptr));
}

}  // namespace

// ---- z = x * y, both variable ------------------------------------------------
// z_i = x_i y_i
// dz_i/dx_i = y_i, dz_i/dy_i = x_i
dvar_vector elem_prod(const dvar_vector& x, const dvar_vector& y) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(x, y, product_bounds_text)) return dvar_vector();
  dvar_vector z(x.indexmin(), x.indexmax());
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = x.va[i].x * y.va[i].x;
  save_identifier_string("b");
  save_dvar_vector_value_and_position(x);
  save_dvar_vector_value_and_position(y);
  save_dvar_vector_position(z);
  save_identifier_string("a");
  push_entry(dvdv_elem_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdv_elem_prod() {
  verify_identifier_string("a");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  dvar_vector_position ypos, xpos;
  const dvector y = restore_dvar_vector_value_and_position(ypos);
  const dvector x = restore_dvar_vector_value_and_position(xpos);
  verify_identifier_string("b");
  // Two passes, so that with x and y one vector both contributions arrive.
  for (int i = xpos.min; i <= xpos.max; ++i) xpos.va[i].x += dz.elem(i) * y.elem(i);
  for (int i = ypos.min; i <= ypos.max; ++i) ypos.va[i].x += dz.elem(i) * x.elem(i);
}

// ---- z = c * v, c constant ----------------------------------------------------
// z_i = c_i v_i
// dz_i/dv_i = c_i
dvar_vector elem_prod(const dvector& c, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(c, v, product_bounds_text)) return dvar_vector();
  dvar_vector z(v.indexmin(), v.indexmax());
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = c.elem(i) * v.va[i].x;
  save_identifier_string("b");
  save_dvector_value_and_position(c);
  save_dvar_vector_position(v);
  save_dvar_vector_position(z);
  save_identifier_string("a");
  push_entry(cvdv_elem_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void cvdv_elem_prod() {
  verify_identifier_string("a");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  const dvar_vector_position vpos = restore_dvar_vector_position();
  const dvector c = restore_dvector_value_and_position();
  verify_identifier_string("b");
  for (int i = vpos.min; i <= vpos.max; ++i) vpos.va[i].x += dz.elem(i) * c.elem(i);
}

// ---- z = v * c, c constant ----------------------------------------------------
// z_i = v_i c_i
// dz_i/dv_i = c_i
dvar_vector elem_prod(const dvar_vector& v, const dvector& c) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(v, c, product_bounds_text)) return dvar_vector();
  dvar_vector z(v.indexmin(), v.indexmax());
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = v.va[i].x * c.elem(i);
  save_identifier_string("b");
  save_dvar_vector_position(v);
  save_dvector_value_and_position(c);
  save_dvar_vector_position(z);
  save_identifier_string("a");
  push_entry(dvcv_elem_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvcv_elem_prod() {
  verify_identifier_string("a");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  const dvector c = restore_dvector_value_and_position();
  const dvar_vector_position vpos = restore_dvar_vector_position();
  verify_identifier_string("b");
  for (int i = vpos.min; i <= vpos.max; ++i) vpos.va[i].x += dz.elem(i) * c.elem(i);
}

// ---- z = x / y, both variable ------------------------------------------------
// z_i = x_i r_i with r_i = 1/y_i
// dz_i/dx_i = r_i, dz_i/dy_i = -x_i r_i^2
dvar_vector elem_div(const dvar_vector& x, const dvar_vector& y) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(x, y, quotient_bounds_text)) return dvar_vector();
  dvar_vector z(x.indexmin(), x.indexmax());
  // z's cells hold r while r is saved, then become the quotients.
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = 1.0 / y.va[i].x;
  save_identifier_string("bbbb");
  save_dvar_vector_value_and_position(x);
  save_identifier_string("wwww");
  save_dvar_vector_value(z);
  save_computed_constant_position(z);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = x.va[i].x * z.va[i].x;
  save_identifier_string("vvvv");
  save_dvar_vector_position(y);
  save_identifier_string("uuuu");
  save_dvar_vector_position(z);
  save_identifier_string("aaaa");
  push_entry(dvdv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdv_elem_div() {
  verify_identifier_string("aaaa");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  verify_identifier_string("uuuu");
  const dvar_vector_position ypos = restore_dvar_vector_position();
  verify_identifier_string("vvvv");
  const dvector r = restore_dvector_value_and_position();
  verify_identifier_string("wwww");
  dvar_vector_position xpos;
  const dvector x = restore_dvar_vector_value_and_position(xpos);
  verify_identifier_string("bbbb");
  for (int i = xpos.min; i <= xpos.max; ++i) xpos.va[i].x += dz.elem(i) * r.elem(i);
  for (int i = ypos.min; i <= ypos.max; ++i) {
    ypos.va[i].x += r.elem(i) * (-dz.elem(i) * x.elem(i) * r.elem(i));
  }
}

// ---- z = c / v, c constant ----------------------------------------------------
// z_i = c_i q_i with q_i = 1/v_i
// dz_i/dv_i = t_i = -z_i q_i
dvar_vector elem_div(const dvector& c, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(c, v, quotient_bounds_text)) return dvar_vector();
  dvar_vector z(v.indexmin(), v.indexmax());
  save_identifier_string("bbbb");
  // t is pushed as it is computed, element by element like any saved vector.
  for (int i = z.index_min; i <= z.index_max; ++i) {
    const double q = 1.0 / v.va[i].x;
    z.va[i].x = c.elem(i) * q;
    save_double_value(-z.va[i].x * q);
  }
  save_computed_constant_position(z);
  save_identifier_string("vvvv");
  save_dvar_vector_position(v);
  save_identifier_string("uuuu");
  save_dvar_vector_position(z);
  save_identifier_string("aaaa");
  push_entry(cvdv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void cvdv_elem_div() {
  verify_identifier_string("aaaa");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  verify_identifier_string("uuuu");
  const dvar_vector_position vpos = restore_dvar_vector_position();
  verify_identifier_string("vvvv");
  const dvector t = restore_dvector_value_and_position();
  verify_identifier_string("bbbb");
  for (int i = vpos.min; i <= vpos.max; ++i) vpos.va[i].x += dz.elem(i) * t.elem(i);
}

// ---- z = v / c, c constant ----------------------------------------------------
// z_i = v_i r_i with r_i = 1/c_i
// dz_i/dv_i = r_i
dvar_vector elem_div(const dvar_vector& v, const dvector& c) {
  RETURN_ARRAYS_INCREMENT();
  if (!same_range(v, c, quotient_bounds_text)) return dvar_vector();
  dvar_vector z(v.indexmin(), v.indexmax());
  // z's cells hold r while r is saved, then become the quotients.
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = 1.0 / c.elem(i);
  save_identifier_string("bbbb");
  save_dvar_vector_value_and_position(v);
  save_identifier_string("wwww");
  save_dvar_vector_value(z);
  save_computed_constant_position(z);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = v.va[i].x * z.va[i].x;
  save_identifier_string("vvvv");
  save_dvar_vector_position(z);
  save_identifier_string("aaaa");
  push_entry(dvcv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvcv_elem_div() {
  verify_identifier_string("aaaa");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvector dz = restore_dvar_vector_derivatives(zpos);
  verify_identifier_string("vvvv");
  const dvector r = restore_dvector_value_and_position();
  verify_identifier_string("wwww");
  // v's values are saved with its position but not needed here.
  const dvar_vector_position vpos = restore_dvar_vector_position();
  drop_dvar_vector_value(vpos);
  verify_identifier_string("bbbb");
  for (int i = vpos.min; i <= vpos.max; ++i) vpos.va[i].x += dz.elem(i) * r.elem(i);
}
