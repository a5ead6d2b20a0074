// The recording shared by the elementwise functions of a variable vector:
// values computed on doubles, the argument's values and both positions saved
// between two markers, one gradient-stack entry; the routine parks each
// element's contribution in the result's cells, then moves it into the
// argument's cells and leaves the result's at 0. Internal to arith/.
#pragma once

#include <cstddef>
#include <vector>

#include "containers/dvar_vector.hpp"
#include "engine/gradient_stack.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_values.hpp"

namespace vector_function_record {

inline void push_entry(void (*routine)()) {
  gradient_structure::GRAD_STACK1->set_gradient_stack(routine);
}

inline DF_FILE& stack() { return *gradient_structure::fp; }

inline double pop_double() {
  double x = 0.0;
  stack().fread(x);
  return x;
}

// z's cells hold the contributions for v: add them in and clear z's cells,
// which pass to other vectors and must be left at 0.
inline void move_parked_contributions(const dvar_vector_position& v,
                                      const dvar_vector_position& z) {
  for (int i = v.min; i <= v.max; ++i) {
    v.va[i].x += z.va[i].x;
    z.va[i].x = 0.0;
  }
}

// Room for the saved values of one routine whose other items come off the
// stack after them. Routines do not nest, and the buffer only grows, so the
// sweep allocates only when a longer vector than before comes along.
inline double* scratch(int n) {
  static std::vector<double> buffer;
  const std::size_t want = n > 0 ? static_cast<std::size_t>(n) : 1;
  if (buffer.size() < want) buffer.resize(want);
  return buffer.data();
}

// A function whose derivative needs only the argument. F gives the markers
// (open, close), the routine, value(x) and adjoint(x, dz): what element i
// adds to v's adjoint, dz(i) times dz(i)/dv(i), in the order its formula has.
// Saved: open, val(v), pos(v), pos(z), close.
template <class F>
dvar_vector record_by_argument(const dvar_vector& v) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = F::value(v.va[i].x);
  save_identifier_string(F::open);
  save_dvar_vector_value_and_position(v);
  save_dvar_vector_position(z);
  save_identifier_string(F::close);
  push_entry(F::routine);
  return z;
}

template <class F>
void reverse_by_argument() {
  verify_identifier_string(F::close);
  const dvar_vector_position z = restore_dvar_vector_position();
  const dvar_vector_position v = restore_dvar_vector_position();
  DF_FILE& s = stack();
  for (int i = v.max; i >= v.min; --i) {
    double x;
    s.fread(x);
    z.va[i].x = F::adjoint(x, z.va[i].x);
  }
  verify_identifier_string(F::open);
  move_parked_contributions(v, z);
}

}  // namespace vector_function_record
