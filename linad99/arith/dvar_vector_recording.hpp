// The steps every recorded whole-vector operation of the vector arithmetic
// shares: the bound test, the result computed on values, the one
// gradient-stack entry, and on the reverse side the loops that take a
// result's adjoints (leaving its cells at 0 for the vector that used them
// before) while adding the contributions straight into the operands' cells,
// with no vector built in between. Private to arith/dvar_vector_*.cpp.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_stack.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_values.hpp"

namespace vector_record {

// True when a and b have the same bounds; otherwise the run ends with text
// and status. Should the exit hook return, the caller returns an empty result.
template <class A, class B>
inline bool same_range(const A& a, const B& b, const char* text, int status) {
  if (a.indexmin() == b.indexmin() && a.indexmax() == b.indexmax()) return true;
  ad_fatal(text, status);
  return false;
}

// A new variable vector over lb..ub holding value(i); nothing is recorded.
template <class Value>
inline dvar_vector computed_vector(int lb, int ub, Value value) {
  dvar_vector z(lb, ub);
  double_and_int* const cells = z.va;
  for (int i = lb; i <= ub; ++i) cells[i].x = value(i);
  return z;
}

// The operation's single entry: its routine reads everything else from the
// derivative-information stack. Nothing is pushed while recording is off.
inline void push_entry(void (*routine)()) {
  gradient_structure::GRAD_STACK1->set_gradient_stack(routine);
}

// Calls f(i, dz_i) for every element of z from the highest index down, dz_i
// being z's adjoint, which is set to 0 as it is taken. Sums formed in f thus
// accumulate from the highest index down.
template <class F>
inline void for_each_adjoint(const dvar_vector_position& z, F f) {
  double_and_int* const cells = z.va;
  for (int i = z.max; i >= z.min; --i) {
    const double dz = cells[i].x;
    cells[i].x = 0.0;
    f(i, dz);
  }
}

// As for_each_adjoint, also popping one saved value per element: the block
// was pushed from the lowest index up, so the walk down meets each value at
// its own index.
template <class F>
inline void for_each_adjoint_and_value(const dvar_vector_position& z, F f) {
  DF_FILE& stack = *gradient_structure::fp;
  double_and_int* const cells = z.va;
  for (int i = z.max; i >= z.min; --i) {
    double saved;
    stack.fread(saved);
    const double dz = cells[i].x;
    cells[i].x = 0.0;
    f(i, dz, saved);
  }
}

// Pops one saved value s_i per element of z (from the highest index down) and
// returns the sum of dz_i * s_i, leaving z's adjoints in place for a second
// pass once the items saved below the values are known.
inline double dot_adjoints_with_saved_values(const dvar_vector_position& z) {
  DF_FILE& stack = *gradient_structure::fp;
  const double_and_int* const cells = z.va;
  double sum = 0.0;
  for (int i = z.max; i >= z.min; --i) {
    double saved;
    stack.fread(saved);
    sum += cells[i].x * saved;
  }
  return sum;
}

// Takes z's adjoints and adds factor * dz_i into v's cells (factor -1 flips
// the sign exactly, 0.0 giving -0.0).
inline void add_scaled_adjoints(const dvar_vector_position& z, const dvar_vector_position& v,
                                double factor) {
  double_and_int* const target = v.va;
  for_each_adjoint(z, [target, factor](int i, double dz) { target[i].x += factor * dz; });
}

// The same, returning the sum of z's adjoints (highest index first).
inline double add_scaled_adjoints_summed(const dvar_vector_position& z,
                                         const dvar_vector_position& v, double factor) {
  double_and_int* const target = v.va;
  double sum = 0.0;
  for_each_adjoint(z, [target, factor, &sum](int i, double dz) {
    sum += dz;
    target[i].x += factor * dz;
  });
  return sum;
}

// The record of an operation whose routine needs only the positions of its
// result and one variable operand, saved in the order given.
inline void record_two_positions(const char* opening, const dvar_vector& first,
                                 const dvar_vector& second, const char* closing,
                                 void (*routine)()) {
  save_identifier_string(opening);
  save_dvar_vector_position(first);
  save_dvar_vector_position(second);
  save_identifier_string(closing);
  push_entry(routine);
}

// The reverse of record_two_positions(opening, z, v, closing): adds
// factor * dz_i into v's cells.
inline void pass_adjoints_saved_result_first(const char* closing, const char* opening,
                                             double factor) {
  verify_identifier_string(closing);
  const dvar_vector_position v = restore_dvar_vector_position();
  const dvar_vector_position z = restore_dvar_vector_position();
  verify_identifier_string(opening);
  add_scaled_adjoints(z, v, factor);
}

// The reverse of record_two_positions(opening, v, z, closing).
inline void pass_adjoints_saved_operand_first(const char* closing, const char* opening,
                                              double factor) {
  verify_identifier_string(closing);
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  verify_identifier_string(opening);
  add_scaled_adjoints(z, v, factor);
}

}  // namespace vector_record
