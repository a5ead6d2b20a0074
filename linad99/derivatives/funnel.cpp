// Funnel collapse and its derivative routine. The collapse is a reverse sweep
// of the funnel's stretch alone, seeded on the funnel's value, with every
// value saved around it; what the sweep leaves in the cells are the partials
// of the funnel's value. The array memory block is mostly untouched by a
// funnel, so its partials are kept as non-zero values and run lengths; the
// scalar slots are few, so theirs are kept whole.
//
// Record on the derivative-information stack, in the order written:
//   "ue", the non-zero array partials in address order, their count, the run
//   lengths (zeros, non-zeros, zeros, ...; the final run not recorded), their
//   count, the partials of every scalar slot (values, then position), the
//   address of the funnel's value, "ae".
#include "derivatives/funnel.hpp"

#include <cstring>
#include <iostream>
#include <vector>

#include "engine/array_memory_block.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_values.hpp"

namespace {

// Cells of the array memory block that a sweep clears: up to the high-water
// mark, so that a block freed inside the funnel keeps its partials too.
unsigned long swept_array_cells() {
  return gradient_structure::ARR_LIST1->max_last_offset / sizeof(double);
}

// Pushes the non-zero adjoints of the array memory block with their runs.
void save_array_partials() {
  const double* cells = gradient_structure::ARRAY_MEMBLOCK_BASE;
  const unsigned long n = swept_array_cells();
  std::vector<double> nonzero;
  std::vector<int> runs;
  bool in_nonzero_run = false;
  int run = 0;
  for (unsigned long i = 0; i < n; ++i) {
    const bool nz = cells[i] != 0.0;
    if (nz != in_nonzero_run) {
      runs.push_back(run);
      run = 0;
      in_nonzero_run = nz;
    }
    if (nz) nonzero.push_back(cells[i]);
    ++run;
  }
  DF_FILE& stack = *gradient_structure::fp;
  if (!nonzero.empty()) stack.fwrite_items(nonzero.data(), sizeof(double), nonzero.size());
  save_int_value(static_cast<int>(nonzero.size()));
  for (int length : runs) save_int_value(length);
  save_int_value(static_cast<int>(runs.size()));
}

// Pops what save_array_partials pushed and adds d times each partial into
// its cell.
void apply_array_partials(double d) {
  const int nruns = restore_int_value();
  std::vector<int> runs(nruns);
  for (int r = nruns - 1; r >= 0; --r) runs[r] = restore_int_value();
  const int nvalues = restore_int_value();
  std::vector<double> nonzero(nvalues);
  if (nvalues > 0) {
    gradient_structure::fp->fread_items(nonzero.data(), sizeof(double), nonzero.size());
  }
  double* cells = gradient_structure::ARRAY_MEMBLOCK_BASE;
  unsigned long at = 0;
  int k = 0;
  for (int r = 0; r < nruns && k < nvalues; r += 2) {
    at += runs[r];
    // A non-zero run that ends the block has no recorded length.
    int length = r + 1 < nruns ? runs[r + 1] : nvalues - k;
    for (; length > 0; --length) cells[at++] += d * nonzero[k++];
  }
}

void save_slot_partials() {
  const dlist& slots = *gradient_structure::GRAD_LIST;
  dvector partials(0, static_cast<int>(slots.nlinks) - 1);
  for (unsigned int k = 0; k < slots.nlinks; ++k) partials.elem(k) = slots.dlink_addresses[k]->di.x;
  save_dvector_value_and_position(partials);
}

void apply_slot_partials(const dvector& partials, double d) {
  const dlist& slots = *gradient_structure::GRAD_LIST;
  for (int k = partials.indexmin(); k <= partials.indexmax(); ++k) {
    if (partials.elem(k) != 0.0) slots.dlink_addresses[k]->di.x += d * partials.elem(k);
  }
}

// Zeroes every slot and the swept part of the array memory block, so that
// the cells hold adjoints of the funnel's sweep alone.
void clear_adjoints() {
  const dlist& slots = *gradient_structure::GRAD_LIST;
  for (unsigned int k = 0; k < slots.nlinks; ++k) slots.dlink_addresses[k]->di.x = 0.0;
  std::memset(gradient_structure::ARRAY_MEMBLOCK_BASE, 0, swept_array_cells() * sizeof(double));
}

}  // namespace

void funnel_start() {}

void ad_begin_funnel() { gradient_structure::GRAD_STACK1->set_gradient_stack(funnel_start); }

void funnel_gradcalc() {
  if (gradient_structure::no_derivatives) return;
  gradient_structure::TOTAL_BYTES = 0;
  gradient_structure::PREVIOUS_TOTAL_BYTES = 0;
  if (gradient_structure::instances == 0) return;
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  if (stack->ptr <= stack->ptr_first) {
    std::cerr << "warning -- calling funnel_gradcalc when no calculations generating\n"
                 "derivative information have occurred\n";
    return;
  }
  double* result = (stack->ptr - 1)->dep_addr;
  if (!result) {
    ad_fatal("funnel_gradcalc: the last recorded operation has no scalar result\n", 1);
    return;
  }
  gradient_structure::save_arrays();
  gradient_structure::save_variables();
  clear_adjoints();
  *result = 1.0;
  --stack->ptr;
  stack->replay_down_to(funnel_start);

  save_identifier_string("ue");
  save_array_partials();
  save_slot_partials();
  save_ad_pointer(result);
  save_identifier_string("ae");
  // The entry names the funnel's value as its result, so a sweep of a
  // recording that ends with the funnel seeds it.
  stack->set_gradient_stack(funnel_derivatives, result, nullptr, 0.0, nullptr, 0.0);
  gradient_structure::restore_arrays();
  gradient_structure::restore_variables();
}

void funnel_derivatives() {
  verify_identifier_string("ae");
  double* result = static_cast<double*>(restore_ad_pointer());
  const dvector slot_partials = restore_dvector_value_and_position();
  // The funnel's adjoint is taken (and cleared) first: a funnel that read its
  // variable's earlier value has a partial for that same slot.
  const double d = *result;
  *result = 0.0;
  apply_slot_partials(slot_partials, d);
  apply_array_partials(d);
  verify_identifier_string("ue");
}

funnel_dvariable& funnel_dvariable::operator=(const prevariable& y) {
  dvariable::operator=(y);
  funnel_gradcalc();
  return *this;
}
