// The general derivative routines of scalar entries. Each reads its entry at
// the gradient stack's ptr: a = the adjoint in the result's slot, x and y the
// operand slots, m1 and m2 the partial derivatives. "Clearing" sets the
// result's slot to 0 after a is read, so an adjoint is consumed exactly once.
// The sweep runs the commonest of them in place (run_default_entry below)
// instead of calling through the entry; both run the same steps.
#pragma once

#include "engine/gradient_stack.hpp"

void default_evaluation();     // clear; x += a*m1; y += a*m2 unless m2 == 0
void default_evaluation0();    // clear
void default_evaluation1();    // clear; x += a
void default_evaluation1m();   // clear; x -= a
void default_evaluation2();    // clear; x += a*m1
void default_evaluation3();    // clear; x += a*m1; y += a*m2
void default_evaluation4();    // clear; x += a; y += a
void default_evaluation4m();   // clear; x += a; y -= a
void default_evaluation3ind(); // two-entry record of three operands
void default_evaluation4ind(); // two-entry record of four operands
void df_eq_pvdoub();           // clear (an assigned constant has no operands)
void df_plus_eq_pvpv();        // x += a; the result keeps its adjoint
void df_minus_eq_pvpv();       // x -= a; the result keeps its adjoint

// Tracing aid: prints how far ptr stands above the start of the window.
void grad_chk();

namespace default_steps {

// Reads the result's adjoint and clears it.
inline double take_adjoint(grad_stack_entry& e) {
  const double a = *e.dep_addr;
  *e.dep_addr = 0.0;
  return a;
}

inline void general(grad_stack_entry& e) {
  const double a = take_adjoint(e);
  if (!e.ind_addr1) return;
  *e.ind_addr1 += a * e.mult1;
  if (e.mult2 != 0) *e.ind_addr2 += a * e.mult2;
}
inline void copy(grad_stack_entry& e) { *e.ind_addr1 += take_adjoint(e); }
inline void negated_copy(grad_stack_entry& e) { *e.ind_addr1 -= take_adjoint(e); }
inline void scaled(grad_stack_entry& e) { *e.ind_addr1 += take_adjoint(e) * e.mult1; }
inline void two_scaled(grad_stack_entry& e) {
  const double a = take_adjoint(e);
  *e.ind_addr1 += a * e.mult1;
  *e.ind_addr2 += a * e.mult2;
}
inline void sum(grad_stack_entry& e) {
  const double a = take_adjoint(e);
  *e.ind_addr1 += a;
  *e.ind_addr2 += a;
}
inline void difference(grad_stack_entry& e) {
  const double a = take_adjoint(e);
  *e.ind_addr1 += a;
  *e.ind_addr2 -= a;
}
inline void pass_through(grad_stack_entry& e) { *e.ind_addr1 += *e.dep_addr; }

}  // namespace default_steps

// Runs e's routine in place when it is one of the general routines of scalar
// arithmetic and returns true; false for every other routine, which the
// caller calls through its pointer. Every entry not run in place pays for
// all the tests, and each one run in place for those before its own, so the
// routines come in the order of how often objectives record them: copies
// (assignments, a variable built from a result, a constant added), sums,
// scaled operands (constant factors, one-argument functions), products, and
// the accumulating +=, before the rarer ones.
inline bool run_default_entry(grad_stack_entry& e) {
  void (*const f)() = e.func;
  if (f == default_evaluation1) {
    default_steps::copy(e);
  } else if (f == default_evaluation4) {
    default_steps::sum(e);
  } else if (f == default_evaluation2) {
    default_steps::scaled(e);
  } else if (f == default_evaluation3) {
    default_steps::two_scaled(e);
  } else if (f == df_plus_eq_pvpv) {
    default_steps::pass_through(e);
  } else if (f == default_evaluation1m) {
    default_steps::negated_copy(e);
  } else if (f == default_evaluation4m) {
    default_steps::difference(e);
  } else if (f == default_evaluation) {
    default_steps::general(e);
  } else {
    return false;
  }
  return true;
}
