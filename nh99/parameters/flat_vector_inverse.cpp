// Model storage into the flat vector: at the start of each phase, and
// whenever the minimiser restarts from the model's current values, every
// active parameter object writes its values here through the inverse of its
// bound transform and its scale, so that set_value_inv followed by set_value
// gives the values back. Only values are read; nothing is recorded.
#include "engine/exit_hooks.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/flat_vector_transfer.hpp"

namespace {

// The overloads take the index as const int&, yet each put must move the caller's own counter, so
// the const is cast away here. Callers must pass a plain int variable: with a literal the advance
// would go to a temporary and be lost.
int& running(const int& ii) { return const_cast<int&>(ii); }

// y(ii) := v, then ii + 1.
void put(const dvector& y, const int& ii, double v) { const_cast<dvector&>(y)(running(ii)++) = v; }

// Tested before rowmin and rowmax are asked for, so a matrix without a shape puts nothing and
// leaves ii as it was.
bool has_rows(const dvar_matrix& x) { return x.get_shape() != nullptr; }
bool has_rows(const dmatrix& x) { return x.get_shape() != nullptr; }

// A partial transfer of more elements than a vector has would read outside
// its block in a build without index tests, so it ends the run here.
void check_partial_count(int elements, int n) {
  // Equal counts pass: with 5 elements, n = 5 is accepted and n = 6 ends the run. A zero or
  // negative n also passes, and the caller's loop then makes no turn.
  if (n <= elements) return;
  ad_fatal("index out of range in set_value_inv_partial: the vector has fewer elements than requested\n", 1);
}

// An unallocated vector counts as 0 elements without its size being asked, so a partial transfer
// of one or more elements from it is refused.
int element_count(const dvar_vector& x) { return !x ? 0 : x.size(); }
int element_count(const dvector& x) { return x.allocated() ? x.size() : 0; }

}  // namespace

// ---- Scalars ----

void set_value_inv(const prevariable& x, const dvector& y, const int& ii) { put(y, ii, value(x)); }

void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double s) {
  // The flat entry is s times the model value: 3 with s = 10 is put as 30, so reading it back must
  // divide by s.
  put(y, ii, s * value(x));
}

void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double fmin, double fmax) {
  // On the sine map with bounds 0 and 10, the value 5 gives 0 and the value 10 gives 1. A value of
  // 12 is first taken as 9.999, so the flat entry then stands for 9.999 while x itself keeps 12.
  put(y, ii, boundpin(x, fmin, fmax));
}

void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double fmin, double fmax,
                   double s) {
  // The scale multiplies the unbounded value, after the inverse map; the bounds stay in model
  // units. On the sine map, 10 within 0 to 10 and s = 100 puts 100.
  put(y, ii, boundpin(x, fmin, fmax, s));
}

void set_value_inv(const dvariable& x, const dvector& y, const int& ii, double fmin, double fmax) {
  // The prevariable form of boundpin also reduces to the double form, so both overloads put the
  // same number.
  put(y, ii, boundpin(value(x), fmin, fmax));
}

void set_value_inv(double x, const dvector& y, const int& ii) { put(y, ii, x); }

void set_value_inv(double x, const dvector& y, const int& ii, double fmin, double fmax) {
  put(y, ii, boundpin(x, fmin, fmax));
}

// ---- Vectors (an unallocated vector has the range 1..0 and puts nothing) ----

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii) {
  // The early return leaves ii unchanged, so the next object's entries follow directly on the
  // previous object's.
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, x.elem_value(i));
}

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double s) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, s * x.elem_value(i));
}

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!x) return;
  // Each element goes through the inverse map by itself, so one that lies out of bounds is moved
  // without affecting its neighbours.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, boundpin(x.elem_value(i), fmin, fmax));
}

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax,
                   double s) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, boundpin(x.elem_value(i), fmin, fmax) * s);
}

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax, double s,
                   const ivector& flags) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    // An element with flag 0 takes no place in y. With x(1..3), flags 1, 0, 1 and ii = 4, x(1)
    // goes to y(4), x(3) to y(5), and ii ends at 6. The flags are read with x's own index, so they
    // must cover its range, and the reading side must skip the same elements.
    if (flags(i) != 0) put(y, ii, boundpin(x.elem_value(i), fmin, fmax) * s);
  }
}

void set_value_inv(const dvector& x, const dvector& y, const int& ii) {
  if (!x.allocated()) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, x.elem(i));
}

void set_value_inv(const dvector& x, const dvector& y, const int& ii, double s) {
  if (!x.allocated()) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, s * x.elem(i));
}

void set_value_inv(const dvector& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!x.allocated()) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) put(y, ii, boundpin(x(i), fmin, fmax));
}

void set_value_inv_partial(const dvar_vector& x, const dvector& y, const int& ii, int n) {
  check_partial_count(element_count(x), n);
  // Counting starts at the vector's own lower index: for a range 0..4 and n = 3, elements 0, 1 and
  // 2 are put.
  const int lb = x.indexmin();
  for (int i = lb; i < lb + n; ++i) put(y, ii, x.elem_value(i));
}

void set_value_inv_partial(const dvector& x, const dvector& y, const int& ii, int n) {
  check_partial_count(element_count(x), n);
  const int lb = x.indexmin();
  for (int i = lb; i < lb + n; ++i) put(y, ii, x.elem(i));
}

void set_value_inv_partial(const dvar_vector& x, const dvector& y, const int& ii, int n, double fmin,
                           double fmax) {
  check_partial_count(element_count(x), n);
  const int lb = x.indexmin();
  // The bounds are applied only to the first n elements; the rest are neither mapped nor checked
  // against them.
  for (int i = lb; i < lb + n; ++i) put(y, ii, boundpin(x.elem_value(i), fmin, fmax));
}

void set_value_inv_partial(const dvector& x, const dvector& y, const int& ii, int n, double fmin,
                           double fmax) {
  check_partial_count(element_count(x), n);
  const int lb = x.indexmin();
  for (int i = lb; i < lb + n; ++i) put(y, ii, boundpin(x(i), fmin, fmax));
}

// ---- Matrices: rows in order, each by the vector form ----

void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii) {
  if (!has_rows(x)) return;
  // The same ii is handed to every row, so each row continues where the last ended: two rows of 3
  // from ii = 1 fill places 1..3 and 4..6 and leave ii at 7. The column range is taken from each
  // row, so rows may differ in length.
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii);
}

void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double s) {
  if (!has_rows(x)) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii, s);
}

void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!has_rows(x)) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii, fmin, fmax);
}

void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double fmin, double fmax,
                   double s) {
  if (!has_rows(x)) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii, fmin, fmax, s);
}

void set_value_inv_partial(const dvar_matrix& x, const dvector& y, const int& ii, int n) {
  if (!has_rows(x)) return;
  // The count n applies to each row, not to the whole matrix, and is checked row by row. A row
  // that is too short ends the run after the rows before it have already been written to y.
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv_partial(x(i), y, ii, n);
}

void set_value_inv(const dmatrix& x, const dvector& y, const int& ii) {
  if (!has_rows(x)) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii);
}

void set_value_inv(const dmatrix& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!has_rows(x)) return;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) set_value_inv(x(i), y, ii, fmin, fmax);
}

// ---- 3-dimensional arrays: slices in order, each by the matrix form ----

void set_value_inv(const dvar3_array& x, const dvector& y, const int& ii) {
  if (!x) return;
  // The last index runs fastest: two slices of 2 by 3 from ii = 1 place the second slice at 7..12
  // and leave ii at 13.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) set_value_inv(x(i), y, ii);
}

void set_value_inv(const dvar3_array& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) set_value_inv(x(i), y, ii, fmin, fmax);
}

void set_value_inv(const d3_array& x, const dvector& y, const int& ii) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) set_value_inv(x(i), y, ii);
}

void set_value_inv(const d3_array& x, const dvector& y, const int& ii, double fmin, double fmax) {
  if (!x) return;
  // One pair of bounds serves every element, and a slice without a shape is passed over by the
  // matrix form's own test.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) set_value_inv(x(i), y, ii, fmin, fmax);
}
