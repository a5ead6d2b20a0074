// Matrix positions taken from matrices, and constant matrices rebuilt in the
// shape a position saved: rows row_min..row_max, row i with columns
// lb(i)..ub(i), laid out as their classes allocate them, values not set.
#include "recording/saved_matrix_positions.hpp"

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/imatrix.hpp"
#include "containers/lmatrix.hpp"
#include "engine/exit_hooks.hpp"

// ---- positions ------------------------------------------------------------

matrix_position::matrix_position(int min, int max)
    : row_min(min), row_max(max), lb(min, max), ub(min, max), ptr(min, max) {
  for (int i = min; i <= max; ++i) set_row(i, 0, -1, nullptr);
}

matrix_position::matrix_position(const matrix_position& p)
    : row_min(p.row_min), row_max(p.row_max), lb(p.row_min, p.row_max), ub(p.row_min, p.row_max),
      ptr(p.row_min, p.row_max) {
  for (int i = row_min; i <= row_max; ++i) set_row(i, p.lb.elem(i), p.ub.elem(i), p.ptr.elem(i));
}

bool matrix_position::bounds_cover_rows() const {
  return !ivector_check(lb, row_min, row_max) && !ivector_check(ub, row_min, row_max);
}

dvar_matrix_position::dvar_matrix_position(const dvar_matrix& m, int)
    : matrix_position(m.rowmin(), m.rowmax()) {
  if (!m) return;
  for (int i = row_min; i <= row_max; ++i) {
    const dvar_vector& row = m.elem(i);
    if (!!row) set_row(i, row.indexmin(), row.indexmax(), row.get_va());
  }
}

dmatrix_position::dmatrix_position(const dmatrix& m) : matrix_position(m.rowmin(), m.rowmax()) {
  if (!m.get_shape()) return;
  for (int i = row_min; i <= row_max; ++i) {
    const dvector& row = m.elem(i);
    set_row(i, row.indexmin(), row.indexmax(), row.get_v());
  }
}

imatrix_position::imatrix_position(const imatrix& m) : matrix_position(m.rowmin(), m.rowmax()) {
  if (!m.get_shape()) return;
  for (int i = row_min; i <= row_max; ++i) {
    const ivector& row = m.elem(i);
    set_row(i, row.indexmin(), row.indexmax(), row.get_v());
  }
}

void dvar_matrix_position::report_row_out_of_range() {
  ad_fatal("Index out of range in\n  dvar_vector_position dvar_matrix_position::operator () (int i)\n", 1);
}

void dmatrix_position::report_row_out_of_range() {
  ad_fatal("Index out of range in\n  dvector_position dmatrix_position::operator () (int i)\n", 1);
}

// ---- matrices of a saved shape ------------------------------------------------

namespace {

// A position without rows gives the class's unallocated state, as an empty
// row range does in every allocation (its index vectors cannot span an empty
// range, so they are not tested). Otherwise lb and ub must span the rows.
enum class saved_shape { no_rows, usable, refused };

saved_shape check_saved_shape(const matrix_position& p, const char* mismatch_text) {
  if (p.row_max < p.row_min) return saved_shape::no_rows;
  if (p.bounds_cover_rows()) return saved_shape::usable;
  ad_fatal(mismatch_text, 1);
  return saved_shape::refused;
}

const char* const dmatrix_mismatch =
    "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";

}  // namespace

dmatrix::dmatrix(const dmatrix_position& p) {
  if (check_saved_shape(p, dmatrix_mismatch) == saved_shape::usable)
    allocate(p.row_min, p.row_max, p.lb, p.ub);
}

dmatrix::dmatrix(const dvar_matrix_position& p) {
  if (check_saved_shape(p, dmatrix_mismatch) == saved_shape::usable)
    allocate(p.row_min, p.row_max, p.lb, p.ub);
}

imatrix::imatrix(const imatrix_position& p) {
  if (check_saved_shape(p, "Incompatible array bounds in imatrix(int nrl,int nrh,BOR_CONST ivector& ncl,"
                           "BOR_CONST ivector& nch)\n") == saved_shape::usable)
    allocate(p.row_min, p.row_max, p.lb, p.ub);
}

// An lmatrix keeps its bounds in its record, so a position without rows gives
// an allocated matrix without rows (and an empty column range) rather than an
// lmatrix whose bounds cannot be read.
lmatrix::lmatrix(const lmatrix_position& p) : lmatrix() {
  switch (check_saved_shape(p, "Incompatible array bounds in lmatrix(int nrl,int nrh,BOR_CONST ivector& "
                               "ncl,BOR_CONST ivector& nch)\n")) {
    case saved_shape::no_rows:
      allocate(p.row_min, p.row_max, 1, 0);
      break;
    case saved_shape::usable:
      allocate(p.row_min, p.row_max, p.lb, p.ub);
      break;
    case saved_shape::refused:
      break;
  }
}
