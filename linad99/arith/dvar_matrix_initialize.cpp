// Recorded zeroing of a variable matrix. The forward step sets every value of
// the allocated rows to 0 and saves the matrix position between two markers;
// its routine clears the adjoints of those cells in the reverse sweep, since
// the overwritten values reach nothing.
#include <cstdio>

#include "containers/dvar_matrix.hpp"
#include "engine/gradient_stack.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_matrices.hpp"

// ---- z := 0 -------------------------------------------------------------------
// z_ij = 0
// dz_ij/d(old z_ij) = 0: the adjoint is cleared
void dvar_matrix::initialize() {
  if (!shape) return;
  if (index_max < index_min) {
    // An allocated matrix without rows has nothing to zero; the record is
    // made all the same.
    std::fputs("error\n", stdout);
  } else {
    for (int i = index_min; i <= index_max; ++i) {
      dvar_vector& row = m[i];
      if (!row) continue;
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) row.elem_value(j) = 0.0;
    }
  }
  save_identifier_string("p");
  save_dvar_matrix_position();
  gradient_structure::GRAD_STACK1->set_gradient_stack(dfmatinit, nullptr, nullptr, 0.0, nullptr, 0.0);
  save_identifier_string("q");
}

// Storing a zero matrix of the saved shape into the saved cells, done on the
// cells directly: every adjoint of the matrix's allocated rows becomes 0.
void dfmatinit() {
  verify_identifier_string("q");
  const dvar_matrix_position pos = restore_dvar_matrix_position();
  verify_identifier_string("p");
  for (int i = pos.row_min; i <= pos.row_max; ++i) {
    double_and_int* cells = static_cast<double_and_int*>(pos.ptr.elem(i));
    for (int j = pos.lb.elem(i); j <= pos.ub.elem(i); ++j) cells[j].x = 0.0;
  }
}
