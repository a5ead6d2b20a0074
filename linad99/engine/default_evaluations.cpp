// General derivative routines of the scalar operations.
#include "engine/default_evaluations.hpp"

#include <iostream>

#include "engine/gradient_stack.hpp"

namespace {

using default_steps::take_adjoint;

inline grad_stack_entry& current_entry() { return *gradient_structure::GRAD_STACK1->ptr; }

// Steps from the upper half of a two-entry record down onto its lower half.
// When the upper half opened the window, the lower half is the newest entry
// of the block below: the previous block on file or, once the files are used
// up, the newest of the entries that stayed resident below the window.
grad_stack_entry& lower_half() {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr != stack->ptr_first) return *--stack->ptr;
  stack->step_to_previous_block();
  return *stack->ptr;
}

}  // namespace

void default_evaluation() { default_steps::general(current_entry()); }
void default_evaluation0() { take_adjoint(current_entry()); }
void default_evaluation1() { default_steps::copy(current_entry()); }
void default_evaluation1m() { default_steps::negated_copy(current_entry()); }
void default_evaluation2() { default_steps::scaled(current_entry()); }
void default_evaluation3() { default_steps::two_scaled(current_entry()); }
void default_evaluation4() { default_steps::sum(current_entry()); }
void default_evaluation4m() { default_steps::difference(current_entry()); }

void default_evaluation3ind() {
  grad_stack_entry& upper = current_entry();
  double* z = upper.ind_addr1;
  double m3 = upper.mult1;
  grad_stack_entry& lower = lower_half();
  double a = take_adjoint(lower);
  *lower.ind_addr1 += a * lower.mult1;
  *lower.ind_addr2 += a * lower.mult2;
  *z += m3 * a;
}

void default_evaluation4ind() {
  grad_stack_entry& upper = current_entry();
  double* z = upper.ind_addr1;
  double m3 = upper.mult1;
  double* w = upper.ind_addr2;
  double m4 = upper.mult2;
  grad_stack_entry& lower = lower_half();
  double a = take_adjoint(lower);
  *lower.ind_addr1 += a * lower.mult1;
  *lower.ind_addr2 += a * lower.mult2;
  *z += m3 * a;
  *w += a * m4;
}

void df_eq_pvdoub() { take_adjoint(current_entry()); }

void df_plus_eq_pvpv() { default_steps::pass_through(current_entry()); }

void df_minus_eq_pvpv() {
  grad_stack_entry& e = current_entry();
  *e.ind_addr1 -= *e.dep_addr;
}

void grad_chk() {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr > stack->ptr_first) {
    std::cout << (reinterpret_cast<char*>(stack->ptr) - reinterpret_cast<char*>(stack->ptr_first))
              << " offset in gradstack " << std::endl;
  } else {
    std::cout << " 0 offset in gradstack " << std::endl;
  }
}
