// The vector restores and adjoint transfers; each builds or walks a constant
// vector over a saved position.
#include "recording/save_restore_values.hpp"

#include <string>

#include "engine/exit_hooks.hpp"

namespace {
// Pops the values of a vector over min..max, saved lowest index first.
dvector restore_double_values(int min, int max) {
  dvector t(min, max);
  if (max >= min) {
    save_restore_detail::stack().fread_items(&t.elem(min), sizeof(double),
                                             static_cast<std::size_t>(max - min + 1));
  }
  return t;
}
}  // namespace

dvector restore_dvar_vector_value(const dvar_vector_position& p) {
  return restore_double_values(p.min, p.max);
}

dvector restore_dvector_value(const dvector_position& p) { return restore_double_values(p.min, p.max); }

ivector restore_ivector_value(const ivector_position& p) {
  ivector t(p.min, p.max);
  DF_FILE& s = save_restore_detail::stack();
  for (int i = p.max; i >= p.min; --i) s.fread(t.elem(i));
  return t;
}

dvector restore_dvar_vector_derivatives(const dvar_vector_position& p) {
  dvector t(p.min, p.max);
  for (int i = p.min; i <= p.max; ++i) {
    t.elem(i) = p.va[i].x;
    p.va[i].x = 0.0;
  }
  return t;
}

dvector restore_dvar_vector_der_nozero(const dvar_vector_position& p) {
  dvector t(p.min, p.max);
  for (int i = p.min; i <= p.max; ++i) t.elem(i) = p.va[i].x;
  return t;
}

namespace {

// Cells outside the position belong to other variables; a transfer with other
// bounds would write into them, so it ends the run after the message.
bool same_bounds(const dvector& t, const dvar_vector_position& p, const char* routine) {
  if (t.indexmin() == p.min && t.indexmax() == p.max) return true;
  ad_fatal(std::string("Incompatible array sizes in ") + routine + "\n", 1);
  return false;
}

}  // namespace

void save_dvector_derivatives(const dvector& t, const dvar_vector_position& p) {
  if (!same_bounds(t, p, "void dvector::save_dvector_derivatives(BOR_CONST dvar_vector_position& pos)"))
    return;
  for (int i = p.min; i <= p.max; ++i) p.va[i].x += t.elem(i);
}

void save_dvector_derivatives_na(const dvector& t, const dvar_vector_position& p) {
  if (!same_bounds(t, p,
                   "void dvector::save_dvector_derivatives_na(BOR_CONST dvar_vector_position& pos)"))
    return;
  for (int i = p.min; i <= p.max; ++i) p.va[i].x = t.elem(i);
}
