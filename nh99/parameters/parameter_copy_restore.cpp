// The untransformed copies, restores and counts of parameter_copy_restore.hpp.
// Every element of y is reached through dvector's bounds-tested accessor, so
// a vector too short for the walk stops the program in the safe build.
#include "parameters/parameter_copy_restore.hpp"

#include "parameters/initial_params.hpp"

namespace {

// The running index and the target vector are declared const but written through.
int& running(const int& ii) { return const_cast<int&>(ii); }
// Post-increment: the entry at the current ii is used and ii is left on the next free place.
// Starting from ii = 1, three values go to y(1), y(2), y(3) and ii ends at 4. The caller must pass
// an int variable of its own; a literal would bind to a temporary and the advance would be lost.
double& out_entry(const dvector& y, const int& ii) { return const_cast<dvector&>(y)(running(ii)++); }
double in_entry(const dvector& y, const int& ii) { return y(running(ii)++); }
// Pre-increment: ii names the last entry used, so a start of 0 reads y(1) first and three reads
// leave ii at 3. The two conventions must not share one running index: after out_entry has left ii
// at 4, this would go to y(5) and skip y(4).
double& pre_entry(const dvector& y, const int& ii) { return const_cast<dvector&>(y)(++running(ii)); }

bool has_cells(const dvar_vector& x) { return !!x; }

}  // namespace

// ---- out ----

void copy_value_to_vector(const prevariable& x, const dvector& y, const int& ii) { out_entry(y, ii) = value(x); }

void copy_value_to_vector(const dvar_vector& x, const dvector& y, const int& ii) {
  if (!has_cells(x)) return;
  for (int j = x.indexmin(); j <= x.indexmax(); ++j) out_entry(y, ii) = x.elem_value(j);
}

// Rows go out in increasing order and a row without cells leaves no gap in y. The restore below
// skips by the same test, so the rows must be allocated alike in both calls for the entries to
// line up.
void copy_value_to_vector(const dvar_matrix& x, const dvector& y, const int& ii) {
  if (!x) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) copy_value_to_vector(x.elem(i), y, ii);
}

void copy_value_to_vector(const dvar3_array& x, const dvector& y, const int& ii) {
  if (!x) return;
  for (int k = x.slicemin(); k <= x.slicemax(); ++k) copy_value_to_vector(x.elem(k), y, ii);
}

// ---- back ----

void restore_value_from_vector(const prevariable& x, const dvector& y, const int& ii) {
  // x is a constant reference, so the assignment goes through a copy of the handle, which refers
  // to the same variable as x.
  prevariable target = x;
  target = in_entry(y, ii);
}

void restore_value_from_vector(const dvar_vector& x, const dvector& y, const int& ii) {
  if (!has_cells(x)) return;
  // Each element goes through the scalar overload, so each gets a recorded assignment of its own,
  // whereas the copy out reads plain numbers with elem_value.
  for (int j = x.indexmin(); j <= x.indexmax(); ++j) restore_value_from_vector(x.elem(j), y, ii);
}

void restore_value_from_vector(const dvar_matrix& x, const dvector& y, const int& ii) {
  if (!x) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) restore_value_from_vector(x.elem(i), y, ii);
}

void restore_value_from_vector(dvar3_array& x, const dvector& y, const int& ii) {
  if (!x) return;
  for (int k = x.slicemin(); k <= x.slicemax(); ++k) restore_value_from_vector(x.elem(k), y, ii);
}

// ---- constant storage in ----

void copy_value_from_vector(const double& x, const dvector& y, const int& ii) {
  const_cast<double&>(x) = pre_entry(y, ii);
}

void copy_value_from_vector(const dvector& x, const dvector& y, const int& ii) {
  dvector& target = const_cast<dvector&>(x);
  for (int j = x.indexmin(); j <= x.indexmax(); ++j) target(j) = pre_entry(y, ii);
}

// An unallocated matrix or row has the empty range 1..0, so no test is needed.
void copy_value_from_vector(const dmatrix& x, const dvector& y, const int& ii) {
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) copy_value_from_vector(x.elem(i), y, ii);
}

// ---- counts ----

int size_count_partial(const dvar_vector& x, int n) { return has_cells(x) ? n : 0; }

// Three rows of which one is unallocated, with n = 2, give 2 + 0 + 2 = 4. The length of a row is
// not compared with n: an allocated row shorter than n still counts n places.
int size_count_partial(const dvar_matrix& x, int n) {
  if (!x) return 0;
  int count = 0;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) count += size_count_partial(x.elem(i), n);
  return count;
}

int size_count_partial(const dvar3_array& x, int n) {
  if (!x) return 0;
  int count = 0;
  for (int k = x.slicemin(); k <= x.slicemax(); ++k) count += size_count_partial(x.elem(k), n);
  return count;
}

int size_count_partial(const dvector&, int n) { return n; }

int size_count_partial(const dmatrix& x, int n) { return n * (x.rowmax() - x.rowmin() + 1); }

int size_count_partial(const d3_array& x, int n) {
  int count = 0;
  for (int k = x.slicemin(); k <= x.slicemax(); ++k) count += size_count_partial(x.elem(k), n);
  return count;
}

// ---- registry ----

void initial_params::copy_all_values(const dvector& y, const int& ii) {
  // Parameters follow one another in registry order, and one that is inactive in the current phase
  // takes no places. ii is not reset here, so the caller sets the starting entry.
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->copy_value_to_vector(y, ii);
  }
}

// Reads the layout that copy_all_values wrote, so it needs the same registry, the same active
// phase and the same starting ii; otherwise values land in the wrong parameters.
void initial_params::restore_all_values(const dvector& y, const int& ii) {
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->restore_value_from_vector(y, ii);
  }
}
