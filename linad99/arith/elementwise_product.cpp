// Elementwise product and quotient of vectors, each recorded as one entry.
// The cells of every vector hold adjoints during the reverse sweep, so the
// operand values a routine needs are saved with the operands' positions; the
// routine adds, never stores, into the operands, which may feed other
// operations, then zeroes the result's adjoints (its cells pass to later
// vectors). The result's cells are its own, so its adjoints can be read in
// every pass before they are cleared.
#include "arith/elementwise_product.hpp"

#include "arith/dvar_vector_operation_steps.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

namespace {

const char* const product_bounds_text =
    "Incompatible bounds in dvar_vector elem_prod(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";
const char* const quotient_bounds_text =
    "Incompatible bounds in dvar_vector elem_div(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";

// A constant computed for the operation and saved element by element has no
// storage; its position carries the range only (its pointer is never read).
dvector_position computed_constant_range(const dvar_vector& range) {
  return dvector_position(range.indexmin(), range.indexmax(), nullptr);
}

// dv_i += dz_i s_i over v's range, dz_i read from z's cells.
void add_weighted_adjoints(const dvar_vector_position& v, const dvar_vector_position& z, const double* s) {
  for (int i = v.min; i <= v.max; ++i) v.va[i].x += z.va[i].x * s[i];
}

// The product with one constant factor: z_i = v_i c_i, computed as the
// operator's operands stand (constant first or variable first).
template <const auto& items, bool constant_first>
dvar_vector product_with_constant(const dvector& c, const dvar_vector& v, void (*routine)()) {
  if (!same_range(c, v, product_bounds_text, 1)) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  const double_and_int* a = v.va;
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.indexmin(), v.indexmax(),
                                  [a, k](int i) { return constant_first ? k[i] * a[i].x : a[i].x * k[i]; });
  if constexpr (constant_first) {
    items.save(c, c, v, z);
  } else {
    items.save(v, c, c, z);
  }
  record_entry(routine);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// Its routine: dv_i += dz_i c_i.
template <const auto& items, bool constant_first>
void product_with_constant_adjoints() {
  const auto [first, second, third, zpos] = items.restore();
  if constexpr (constant_first) {
    add_weighted_adjoints(third, zpos, first);
  } else {
    add_weighted_adjoints(first, zpos, second);
  }
  zero_dvar_vector_derivatives(zpos);
}

constexpr record constant_times_vector{"b", values, constant_position, vector_position, vector_position, "a"};
constexpr record vector_times_constant{"b", vector_position, values, constant_position, vector_position, "a"};

}  // namespace

// ---- z = x * y, both variable ------------------------------------------------
// z_i = x_i y_i
// dz_i/dx_i = y_i, dz_i/dy_i = x_i
namespace {
constexpr record product_record{"b", values, vector_position, values, vector_position, vector_position, "a"};
}  // namespace

dvar_vector elem_prod(const dvar_vector& x, const dvar_vector& y) {
  if (!same_range(x, y, product_bounds_text, 1)) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  const double_and_int *a = x.va, *b = y.va;
  dvar_vector z = computed_vector(x.indexmin(), x.indexmax(), [a, b](int i) { return a[i].x * b[i].x; });
  product_record.save(x, x, y, y, z);
  record_entry(dvdv_elem_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdv_elem_prod() {
  const auto [x, xpos, y, ypos, zpos] = product_record.restore();
  // Two passes, so that with x and y one vector both contributions arrive.
  add_weighted_adjoints(xpos, zpos, y);
  add_weighted_adjoints(ypos, zpos, x);
  zero_dvar_vector_derivatives(zpos);
}

// ---- z = c * v, z = v * c, c constant ------------------------------------------
// z_i = c_i v_i
// dz_i/dv_i = c_i
dvar_vector elem_prod(const dvector& c, const dvar_vector& v) {
  return product_with_constant<constant_times_vector, true>(c, v, cvdv_elem_prod);
}
void cvdv_elem_prod() { product_with_constant_adjoints<constant_times_vector, true>(); }

dvar_vector elem_prod(const dvar_vector& v, const dvector& c) {
  return product_with_constant<vector_times_constant, false>(c, v, dvcv_elem_prod);
}
void dvcv_elem_prod() { product_with_constant_adjoints<vector_times_constant, false>(); }

// ---- z = x / y, both variable ------------------------------------------------
// z_i = x_i r_i with r_i = 1/y_i
// dz_i/dx_i = r_i, dz_i/dy_i = -x_i r_i^2
namespace {
constexpr record quotient_record{
    "bbbb", values, vector_position, "wwww", values, constant_position, "vvvv", vector_position, "uuuu",
    vector_position, "aaaa"};
}  // namespace

dvar_vector elem_div(const dvar_vector& x, const dvar_vector& y) {
  if (!same_range(x, y, quotient_bounds_text, 1)) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  // z's cells hold r while r is saved, then become the quotients.
  const double_and_int* b = y.va;
  dvar_vector z = computed_vector(x.indexmin(), x.indexmax(), [b](int i) { return 1.0 / b[i].x; });
  quotient_record.save(x, x, z, computed_constant_range(z), y, z);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = x.va[i].x * z.va[i].x;
  record_entry(dvdv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdv_elem_div() {
  const auto [x, xpos, r, r_range, ypos, zpos] = quotient_record.restore();
  (void)r_range;  // r's range is z's
  add_weighted_adjoints(xpos, zpos, r);
  for (int i = ypos.min; i <= ypos.max; ++i) {
    ypos.va[i].x += r[i] * (-zpos.va[i].x * x[i] * r[i]);
  }
  zero_dvar_vector_derivatives(zpos);
}

// ---- z = c / v, c constant ----------------------------------------------------
// z_i = c_i q_i with q_i = 1/v_i
// dz_i/dv_i = t_i = -z_i q_i
namespace {
constexpr record constant_quotient_record{
    "bbbb", values, constant_position, "vvvv", vector_position, "uuuu", vector_position, "aaaa"};
}  // namespace

dvar_vector elem_div(const dvector& c, const dvar_vector& v) {
  if (!same_range(c, v, quotient_bounds_text, 1)) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  dvar_vector z(v.indexmin(), v.indexmax());
  // t is pushed as z is computed, element by element like any saved vector.
  const auto quotients_and_slopes = [&] {
    for (int i = z.index_min; i <= z.index_max; ++i) {
      const double q = 1.0 / v.va[i].x;
      z.va[i].x = c.elem(i) * q;
      save_double_value(-z.va[i].x * q);
    }
  };
  constant_quotient_record.save(pushed_by(quotients_and_slopes), computed_constant_range(z), v, z);
  record_entry(cvdv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void cvdv_elem_div() {
  const auto [t, t_range, vpos, zpos] = constant_quotient_record.restore();
  (void)t_range;  // t's range is z's
  add_weighted_adjoints(vpos, zpos, t);
  zero_dvar_vector_derivatives(zpos);
}

// ---- z = v / c, c constant ----------------------------------------------------
// z_i = v_i r_i with r_i = 1/c_i
// dz_i/dv_i = r_i
namespace {
constexpr record quotient_by_constant_record{
    "bbbb", values, vector_position, "wwww", values, constant_position, "vvvv", vector_position, "aaaa"};
}  // namespace

dvar_vector elem_div(const dvar_vector& v, const dvector& c) {
  if (!same_range(v, c, quotient_bounds_text, 1)) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  // z's cells hold r while r is saved, then become the quotients.
  const double* k = c.get_v();
  dvar_vector z = computed_vector(v.indexmin(), v.indexmax(), [k](int i) { return 1.0 / k[i]; });
  quotient_by_constant_record.save(v, v, z, computed_constant_range(z), z);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = v.va[i].x * z.va[i].x;
  record_entry(dvcv_elem_div);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvcv_elem_div() {
  // v's values are saved with its position but not needed here.
  const auto [v_values, vpos, r, r_range, zpos] = quotient_by_constant_record.restore();
  (void)v_values;
  (void)r_range;  // r's range is z's
  add_weighted_adjoints(vpos, zpos, r);
  zero_dvar_vector_derivatives(zpos);
}
