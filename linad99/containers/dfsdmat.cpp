// Allocation and release of the packed symmetric matrix store. The row
// pointers are one array apart from the block, each biased so that m[i][j]
// with indices from 1 reaches element (i, j). A borrowed buffer is tested for
// room before use: when it is too small the store allocates a block of its
// own, so a large order never writes past the engine's buffer.
#include "containers/dfsdmat.hpp"

#include <new>
#include <string>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/temp_file.hpp"

namespace {

std::size_t packed_count(int order) {
  return static_cast<std::size_t>(order) * (static_cast<std::size_t>(order) + 1) / 2;
}

// True when buffer exists and its bytes hold the packed matrix of order order.
bool borrowed_buffer_fits(const double* buffer, std::size_t bytes, int order) {
  return buffer && packed_count(order) <= bytes / sizeof(double);
}

// The gradient stack's buffer, which dfsdmat(int) borrows while the engine
// lends it for the Hessian.
bool gradient_stack_buffer_fits(int order) {
  const grad_stack* stack = gradient_structure::GRAD_STACK1;
  const std::size_t bytes =
      stack ? static_cast<std::size_t>(stack->true_length) * sizeof(grad_stack_entry) : 0;
  return borrowed_buffer_fits(gradient_structure::hessian_ptr, bytes, order);
}

bool array_memory_block_fits(int order) {
  return borrowed_buffer_fits(gradient_structure::get_ARRAY_MEMBLOCK_BASE(),
                              gradient_structure::ARRAY_MEMBLOCK_SIZE, order);
}

}  // namespace

dfsdmat::dfsdmat() : tmp_file(0), disk_save_flag(0) { allocate(); }

dfsdmat::dfsdmat(int order) : tmp_file(0), disk_save_flag(0) {
  allocate();
  allocate(order);
}

dfsdmat::dfsdmat(int order, const gradient_structure& gs) : tmp_file(0), disk_save_flag(1) {
  allocate();
  allocate(order, gs);
}

void dfsdmat::allocate() {
  shared_memory = 0;
  ptr = nullptr;
  m = nullptr;
  minp = nullptr;
  maxp = nullptr;
  n = 0;
}

void dfsdmat::allocate(int order) {
  tmp_file = 0;
  if (order < 0) {
    report_bad_order(order);
    return;
  }
  if (gradient_structure::USE_FOR_HESSIAN && gradient_stack_buffer_fits(order)) {
    disk_save_flag = 1;
    attach(order, gradient_structure::hessian_ptr, 1);
    return;
  }
  allocate_own(order);
}

void dfsdmat::allocate(int order, const gradient_structure& gs) {
  (void)gs;
  if (order < 0) {
    report_bad_order(order);
    return;
  }
  if (array_memory_block_fits(order)) {
    attach(order, gradient_structure::get_ARRAY_MEMBLOCK_BASE(), 1);
    return;
  }
  allocate_own(order);
}

// A block of the store's own: nobody else writes it, so it never needs to
// go to the temporary file.
void dfsdmat::allocate_own(int order) {
  double* block = new (std::nothrow) double[packed_count(order)];
  memory_allocate_error("dfsdmat", block);
  if (!block) return;
  disk_save_flag = 0;
  attach(order, block, 0);
}

void dfsdmat::attach(int order, double* block, int shared) {
  // Rows count from 1: slot 0 of the row-pointer array is never used.
  double** rows = new (std::nothrow) double*[static_cast<std::size_t>(order) + 1];
  memory_allocate_error("dfsdmat", rows);
  if (!rows) {
    if (!shared) delete[] block;
    return;
  }
  n = order;
  ptr = block;
  shared_memory = shared;
  minp = ptr;
  maxp = ptr + packed_count(order) - 1;
  m = rows;
  m[0] = nullptr;
  for (int i = 1; i <= n; ++i) m[i] = ptr + packed_count(i - 1) - 1;
}

void dfsdmat::deallocate() {
  if (ptr && !shared_memory) delete[] ptr;
  ptr = nullptr;
  delete[] m;
  m = nullptr;
  minp = nullptr;
  maxp = nullptr;
  n = 0;
  if (tmp_file) {
    close_temp_file(tmp_file);
    tmp_file = 0;
  }
}

void dfsdmat::report_bad_order(int order) {
  ad_fatal("Error -- the order of a dfsdmat must not be negative, it was " + std::to_string(order) +
               "\n",
           1);
}
