// The gradient stack: one entry per differentiable operation, in evaluation
// order, naming the derivative routine the reverse sweep calls and the slots
// and partial derivatives it uses. The newest entries live in a memory buffer;
// older ones spill to temporary files in whole blocks and are read back from
// the top during the sweep. Every recording operation pushes through the
// inline push family below, so a push is a test, a few stores and an increment.
#pragma once

#include <string>

#include "engine/gradient_structure.hpp"

// A recorded operation. A null func marks the lower half of a two-entry record
// (three or four operands), which the upper half's routine consumes.
struct grad_stack_entry {
  void (*func)();
  double* dep_addr;
  double* ind_addr1;
  double mult1;
  double* ind_addr2;
  double mult2;
};

class grad_stack {
 public:
  grad_stack_entry* true_ptr_first;
  grad_stack_entry* ptr_first;
  grad_stack_entry* ptr_last;
  long length;
  long true_length;
  grad_stack_entry* ptr;
  int _GRADFILE_PTR = -1;
  int _GRADFILE_PTR1 = -1;
  int _GRADFILE_PTR2 = -1;
  int _VARSSAV_PTR = -1;
  std::string gradfile_name;
  std::string gradfile_name1;
  std::string gradfile_name2;
  std::string var_store_file_name;
  long end_pos;
  long end_pos1;

  grad_stack();
  ~grad_stack();
  grad_stack(const grad_stack&) = delete;
  grad_stack& operator=(const grad_stack&) = delete;

  // Routines that take everything they need from the derivative-information stack.
  void set_gradient_stack(void (*func)()) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = nullptr;
      e->ind_addr2 = nullptr;
      e->mult2 = 0;
    }
  }
  void set_gradient_stack0(void (*func)(), double* dep_addr) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
    }
  }
  void set_gradient_stack1(void (*func)(), double* dep_addr, double* ind_addr1) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr1;
    }
  }
  void set_gradient_stack2(void (*func)(), double* dep_addr, double* ind_addr1, double mult1) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr1;
      e->mult1 = mult1;
    }
  }
  void set_gradient_stack4(void (*func)(), double* dep_addr, double* ind_addr1,
                           double* ind_addr2) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr1;
      e->ind_addr2 = ind_addr2;
    }
  }
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1,
                          double* ind_addr2) {
    set_gradient_stack4(func, dep_addr, ind_addr1, ind_addr2);
  }
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2) {
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr1;
      e->mult1 = mult1;
      e->ind_addr2 = ind_addr2;
      e->mult2 = mult2;
    }
  }
  // Three operands: the lower half {null, d, x, a, y, b}, then {f, d, z, c, -, -}.
  // The upper half repeats the result's slot, so a sweep seeded on it seeds
  // the right result.
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2, double* ind_addr3, double mult3) {
    set_gradient_stack(nullptr, dep_addr, ind_addr1, mult1, ind_addr2, mult2);
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr3;
      e->mult1 = mult3;
    }
  }
  // Four operands: the lower half {null, d, x, a, y, b}, then {f, d, z, c, w, e}.
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2, double* ind_addr3, double mult3,
                          double* ind_addr4, double mult4) {
    set_gradient_stack(nullptr, dep_addr, ind_addr1, mult1, ind_addr2, mult2);
    if (grad_stack_entry* e = next_entry()) {
      e->func = func;
      e->dep_addr = dep_addr;
      e->ind_addr1 = ind_addr3;
      e->mult1 = mult3;
      e->ind_addr2 = ind_addr4;
      e->mult2 = mult4;
    }
  }

  // Spills the current window to the current gradient file.
  void write_grad_stack_buffer();
  // Reads the previous block back into the window; 1 while there is more to
  // replay, 0 once the bottom of the stack has been reached.
  int read_grad_stack_buffer(long& pos);
  // The window rule alone: a buffer above 10000 entries keeps its oldest
  // entries resident and spills only a window of its newest 5000.
  void set_gbuffer_pointers();
  // Calls the routine of every entry from the newest down to the oldest: the
  // window, then the blocks of the second file and of the first from their
  // ends, then the entries resident below the window. Starts with ptr on the
  // newest entry; a routine may move ptr itself to consume a lower half.
  // Leaves the stack empty, its window the whole buffer.
  void replay();
  // The same replay stopped at the newest entry whose routine is start, which
  // is not called: ptr is left on that entry, so the next push takes its
  // place, and the window and file position are those of its block. True
  // when such an entry was found; otherwise (always for a null start)
  // everything was replayed as above.
  bool replay_down_to(void (*start)());
  void increment_current_gradfile_ptr();
  int decrement_current_gradfile_ptr();
  int& gradfile_handle() { return _GRADFILE_PTR; }
  const char* get_gradfile_name() const { return gradfile_name.c_str(); }
  void create_gradfile();

  // Bytes of one block of the current window.
  long window_bytes() const { return length * static_cast<long>(sizeof(grad_stack_entry)); }

 private:
  grad_stack_entry* next_entry() {
    if (gradient_structure::no_derivatives) return nullptr;
    if (ptr > ptr_last) write_grad_stack_buffer();
    return ptr++;
  }
  void switch_to_second_file();
  void write_window_to_second_file();
};

// Hooks for memory debugging; they do nothing.
void KLUDGEX(void*);
void test_the_pointer();
