// The reverse sweep. Slots hold values during an evaluation and adjoints
// during the sweep, so the sweep first zeroes every slot and the used part of
// the array memory block, seeds the last result with 1 and replays the
// gradient stack from its top. Values survive only when saving is switched on.
#include "engine/reverse_sweep.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <unistd.h>

#include "engine/array_memory_block.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/independent_variables.hpp"
#include "engine/slot_pool.hpp"

namespace {

std::size_t saved_array_bytes() {
  return std::min(static_cast<std::size_t>(gradient_structure::ARR_LIST1->last_offset + 1),
                  static_cast<std::size_t>(gradient_structure::ARRAY_MEMBLOCK_SIZE));
}

// Writes or reads the used array block through the save file; a failure
// would restore garbage into every cell, so it ends the run. One call moves at
// most about 2 GiB, so larger blocks take several.
void transfer_save_file(bool write, std::size_t nbytes) {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  char* block = gradient_structure::ARRAY_MEMBLOCK_BASE;
  std::size_t moved = 0;
  if (::lseek(stack->_VARSSAV_PTR, 0, SEEK_SET) == 0) {
    while (moved < nbytes) {
      const ssize_t done = write ? ::write(stack->_VARSSAV_PTR, block + moved, nbytes - moved)
                                 : ::read(stack->_VARSSAV_PTR, block + moved, nbytes - moved);
      if (done <= 0) break;
      moved += static_cast<std::size_t>(done);
    }
  }
  if (moved != nbytes) {
    ad_fatal(std::string("Error ") + (write ? "writing" : "reading") +
                 " the array memory block save file " + stack->var_store_file_name + "\n",
             1);
  }
}

}  // namespace

void gradient_structure::save_variables() {
  variables_save = new (std::nothrow) double[MAX_DLINKS];
  if (!variables_save) {
    ad_fatal("insufficient memory to allocate space for dvariables save buffer \n", 1);
    return;
  }
  for (unsigned int k = 0; k < GRAD_LIST->nlinks; ++k) {
    variables_save[k] = GRAD_LIST->dlink_addresses[k]->di.x;
  }
}

void gradient_structure::restore_variables() {
  for (unsigned int k = 0; k < GRAD_LIST->nlinks; ++k) {
    GRAD_LIST->dlink_addresses[k]->di.x = variables_save[k];
  }
  delete[] variables_save;
  variables_save = nullptr;
}

void gradient_structure::save_arrays() {
  const std::size_t nbytes = saved_array_bytes();
  save_var_file_flag = 0;
  void* copy = std::malloc(nbytes);
  if (!copy) {
    save_var_file_flag = 1;
    std::cerr << "insufficient memory to allocate space for ARRAY_MEMBLOCK save buffer \n";
    transfer_save_file(true, nbytes);
    return;
  }
  ARRAY_MEMBLOCK_SAVE = copy;
  std::memcpy(copy, ARRAY_MEMBLOCK_BASE, nbytes);
}

void gradient_structure::restore_arrays() {
  const std::size_t nbytes = saved_array_bytes();
  if (save_var_file_flag) {
    transfer_save_file(false, nbytes);
    return;
  }
  std::memcpy(ARRAY_MEMBLOCK_BASE, ARRAY_MEMBLOCK_SAVE, nbytes);
  ARRAY_MEMBLOCK_SAVE.free();
}

namespace {

void clear_adjoints() {
  dlist* slots = gradient_structure::GRAD_LIST;
  for (unsigned int k = 0; k < slots->nlinks; ++k) slots->dlink_addresses[k]->di.x = 0.0;
  double* cells = gradient_structure::ARRAY_MEMBLOCK_BASE;
  const unsigned long ncells = gradient_structure::ARR_LIST1->max_last_offset / sizeof(double);
  std::memset(cells, 0, ncells * sizeof(double));
}

// Runs a sweep, which overwrites values with adjoints, between saving the
// values and putting them back when saving is switched on.
template <class Sweep>
void with_values_kept(Sweep sweep) {
  const bool save_values = gradient_structure::save_var_flag;
  if (save_values) {
    gradient_structure::save_arrays();
    gradient_structure::save_variables();
  }
  sweep();
  if (save_values) {
    gradient_structure::restore_arrays();
    gradient_structure::restore_variables();
  }
}

}  // namespace

void sweep_from_current_entry() {
  clear_adjoints();
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  // A whole-vector entry names no result slot; a recording that ends with one
  // has no scalar result to seed.
  if (double* result = stack->ptr->dep_addr) *result = 1.0;
  stack->replay();
}

void copy_independent_adjoints(int nvar, const dvector& g_const) {
  dvector& g = const_cast<dvector&>(g_const);
  for (int i = 0; i < nvar; ++i) {
    g.elem(g.indexmin() + i) = *gradient_structure::INDVAR_LIST->address[i];
  }
}

void gradcalc(int nvar, const dvector& g_const) {
  dvector& g = const_cast<dvector&>(g_const);
  if (nvar != 0 && nvar != gradient_structure::NVAR) {
    ad_fatal("nvar != NVAR in gradcalc\n", 1);
    return;
  }
  gradient_structure::TOTAL_BYTES = 0;
  gradient_structure::PREVIOUS_TOTAL_BYTES = 0;
  if (gradient_structure::instances == 0) {
    g.initialize();
    return;
  }
  if (nvar > g.size()) {
    ad_fatal("gradient vector size is less than the number of variables\n", 1);
    return;
  }
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr <= stack->ptr_first) {
    g.initialize();
    return;
  }
  with_values_kept([&] {
    --stack->ptr;
    sweep_from_current_entry();
    copy_independent_adjoints(nvar, g);
  });
}

void reset_gradient_stack() {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  stack->restart_in_buffer();
  stack->decrement_current_gradfile_ptr();
  ::lseek(stack->_GRADFILE_PTR1, 0, SEEK_SET);
  ::lseek(stack->_GRADFILE_PTR2, 0, SEEK_SET);
}

void slave_gradcalc() {
  if (gradient_structure::no_derivatives) {
    reset_gradient_stack();
    return;
  }
  gradient_structure::TOTAL_BYTES = 0;
  gradient_structure::PREVIOUS_TOTAL_BYTES = 0;
  if (gradient_structure::instances == 0) return;
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr <= stack->ptr_first) return;
  with_values_kept([&] {
    --stack->ptr;
    // No seed: the last entry recorded received the adjoint of this process's
    // part from the master and adds it when it is replayed first.
    clear_adjoints();
    stack->replay();
  });
}
