// General derivative routines of the scalar operations.
#include "engine/default_evaluations.hpp"

#include <iostream>
#include <unistd.h>

#include "engine/gradient_stack.hpp"

namespace {

inline grad_stack_entry& current_entry() { return *gradient_structure::GRAD_STACK1->ptr; }

// Reads the result's adjoint and clears it.
inline double take_adjoint(grad_stack_entry& e) {
  double a = *e.dep_addr;
  *e.dep_addr = 0.0;
  return a;
}

// Steps from the upper half of a two-entry record down onto its lower half.
// When the upper half opened the window, the lower half is the newest entry
// of the previous block on file, or, once the files are used up, the newest
// of the entries that stayed resident below the window: the read-back then
// only widens the window, and the lower half is the entry just below.
grad_stack_entry& lower_half() {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr != stack->ptr_first) return *--stack->ptr;
  const grad_stack_entry* window = stack->ptr_first;
  long pos = ::lseek(stack->_GRADFILE_PTR, -stack->window_bytes(), SEEK_CUR);
  stack->read_grad_stack_buffer(pos);
  if (stack->ptr_first != window) --stack->ptr;
  return *stack->ptr;
}

}  // namespace

void default_evaluation() {
  grad_stack_entry& e = current_entry();
  double a = take_adjoint(e);
  if (!e.ind_addr1) return;
  *e.ind_addr1 += a * e.mult1;
  if (e.mult2 != 0) *e.ind_addr2 += a * e.mult2;
}

void default_evaluation0() { take_adjoint(current_entry()); }

void default_evaluation1() {
  grad_stack_entry& e = current_entry();
  *e.ind_addr1 += take_adjoint(e);
}

void default_evaluation1m() {
  grad_stack_entry& e = current_entry();
  *e.ind_addr1 -= take_adjoint(e);
}

void default_evaluation2() {
  grad_stack_entry& e = current_entry();
  *e.ind_addr1 += take_adjoint(e) * e.mult1;
}

void default_evaluation3() {
  grad_stack_entry& e = current_entry();
  double a = take_adjoint(e);
  *e.ind_addr1 += a * e.mult1;
  *e.ind_addr2 += a * e.mult2;
}

void default_evaluation4() {
  grad_stack_entry& e = current_entry();
  double a = take_adjoint(e);
  *e.ind_addr1 += a;
  *e.ind_addr2 += a;
}

void default_evaluation4m() {
  grad_stack_entry& e = current_entry();
  double a = take_adjoint(e);
  *e.ind_addr1 += a;
  *e.ind_addr2 -= a;
}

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

void df_plus_eq_pvpv() {
  grad_stack_entry& e = current_entry();
  *e.ind_addr1 += *e.dep_addr;
}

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
