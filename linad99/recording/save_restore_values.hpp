// Saving and restoring what derivative routines need: scalar and vector
// values, positions and adjoints. Saves push on the derivative-information
// stack during the forward evaluation; restores pop in the reverse order. A
// vector is saved values first (lowest index up), position last, so its
// restore pops the position, then the values from the highest index down.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "engine/derivative_info_stack.hpp"
#include "recording/saved_positions.hpp"

namespace save_restore_detail {
inline DF_FILE& stack() { return *gradient_structure::fp; }
// Vector saves skip their element loop at once while recording is off; the
// stack would ignore every push anyway.
inline bool recording() { return gradient_structure::no_derivatives == 0; }
}  // namespace save_restore_detail

// ---- Scalars -----------------------------------------------------------

inline void save_int_value(int i) { save_restore_detail::stack().fwrite(i); }
inline int restore_int_value() {
  int i = 0;  // stays 0 only when the pop failed and the run did not end
  save_restore_detail::stack().fread(i);
  return i;
}
inline void save_double_value(double x) { save_restore_detail::stack().fwrite(x); }
inline double restore_double_value() {
  double x = 0.0;
  save_restore_detail::stack().fread(x);
  return x;
}
inline void save_prevariable_value(const prevariable& x) { save_double_value(x.xval()); }
inline double restore_prevariable_value() { return restore_double_value(); }

inline void save_prevariable_position(const prevariable& x) {
  const prevariable_position p(x);
  save_restore_detail::stack().fwrite(&p, sizeof p);
}
inline prevariable_position restore_prevariable_position() {
  prevariable_position p(nullptr);
  save_restore_detail::stack().fread(&p, sizeof p);
  return p;
}
inline void save_ad_pointer(void* p) { save_restore_detail::stack().fwrite(&p, sizeof p); }
inline void* restore_ad_pointer() {
  void* p = nullptr;
  save_restore_detail::stack().fread(&p, sizeof p);
  return p;
}

// p's adjoint; the cell is set to 0, so the adjoint is consumed once.
inline double restore_prevariable_derivative(const prevariable_position& p) {
  const double d = p.v->x;
  p.v->x = 0.0;
  return d;
}
// Pops a position and takes its adjoint as above.
inline double restore_prevariable_derivative() {
  return restore_prevariable_derivative(restore_prevariable_position());
}
// Adds x into p's adjoint.
inline void save_double_derivative(double x, const prevariable_position& p) { p.v->x += x; }

// ---- Vector values and positions ----------------------------------------

inline void save_dvar_vector_value(const dvar_vector& v) {
  if (!save_restore_detail::recording() || v.size() <= 0) return;
  save_restore_detail::stack().fwrite_items(&v.va[v.index_min].x, sizeof(double), v.size());
}
inline void save_dvector_value(const dvector& t) {
  if (!save_restore_detail::recording() || t.size() <= 0) return;
  save_restore_detail::stack().fwrite_items(&t.elem(t.indexmin()), sizeof(double), t.size());
}
inline void save_ivector_value(const ivector& t) {
  if (!save_restore_detail::recording()) return;
  DF_FILE& s = save_restore_detail::stack();
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) s.fwrite(t.elem(i));
}

inline void save_dvar_vector_position(const dvar_vector& v) {
  const dvar_vector_position p(v);
  save_restore_detail::stack().fwrite(&p, sizeof p);
}
inline void save_dvector_position(const dvector& t) {
  const dvector_position p(t);
  save_restore_detail::stack().fwrite(&p, sizeof p);
}
inline void save_dvector_position(const dvector_position& p) {
  save_restore_detail::stack().fwrite(&p, sizeof p);
}
inline void save_ivector_position(const ivector& t) {
  const ivector_position p(t);
  save_restore_detail::stack().fwrite(&p, sizeof p);
}

inline dvar_vector_position restore_dvar_vector_position() {
  dvar_vector_position p;
  save_restore_detail::stack().fread(&p, sizeof p);
  return p;
}
inline dvector_position restore_dvector_position() {
  dvector_position p;
  save_restore_detail::stack().fread(&p, sizeof p);
  return p;
}
inline ivector_position restore_ivector_position() {
  ivector_position p;
  save_restore_detail::stack().fread(&p, sizeof p);
  return p;
}

// New vectors over p's range holding the saved values.
dvector restore_dvar_vector_value(const dvar_vector_position& p);
dvector restore_dvector_value(const dvector_position& p);
ivector restore_ivector_value(const ivector_position& p);
// Pops the saved values of p's range when the routine does not need them.
inline void drop_dvar_vector_value(const dvar_vector_position& p) {
  DF_FILE& s = save_restore_detail::stack();
  double x;
  for (int i = p.max; i >= p.min; --i) s.fread(x);
}

// The pair every vector operation saves for a variable operand: its values,
// then its position; and for a constant operand, likewise.
inline void save_dvar_vector_value_and_position(const dvar_vector& v) {
  save_dvar_vector_value(v);
  save_dvar_vector_position(v);
}
inline void save_dvector_value_and_position(const dvector& t) {
  save_dvector_value(t);
  save_dvector_position(t);
}
// Pops the position into pos and returns the values over its range.
inline dvector restore_dvar_vector_value_and_position(dvar_vector_position& pos) {
  pos = restore_dvar_vector_position();
  return restore_dvar_vector_value(pos);
}
// The values of a saved constant, over its saved range.
inline dvector restore_dvector_value_and_position() {
  return restore_dvector_value(restore_dvector_position());
}

// ---- Vector adjoints ----------------------------------------------------

// The adjoints of p's cells as a new vector; each cell is set to 0.
dvector restore_dvar_vector_derivatives(const dvar_vector_position& p);
// The same without zeroing the cells.
dvector restore_dvar_vector_der_nozero(const dvar_vector_position& p);
// Sets every adjoint cell of p to 0, what storing a zero vector does.
inline void zero_dvar_vector_derivatives(const dvar_vector_position& p) {
  for (int i = p.min; i <= p.max; ++i) p.va[i].x = 0.0;
}
// Adds element i of t into cell i of p; t must have p's bounds.
void save_dvector_derivatives(const dvector& t, const dvar_vector_position& p);
// Stores element i of t into cell i of p, replacing the adjoint.
void save_dvector_derivatives_na(const dvector& t, const dvar_vector_position& p);
