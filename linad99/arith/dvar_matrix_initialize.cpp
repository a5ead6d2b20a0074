// Recorded zeroing of a variable matrix. The forward step sets every value of
// the allocated rows to 0 and saves the matrix position between two markers;
// its routine clears the adjoints of those cells in the reverse sweep, since
// the overwritten values reach nothing.
#include <cstdio>

#include "containers/dvar_matrix.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {
constexpr record initialize_record{"p", variable_matrix_position, "q"};
}  // namespace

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
  initialize_record.save(*this);
  record_entry(dfmatinit, nullptr);
}

// Storing a zero matrix of the saved shape into the saved cells, done on the
// cells directly: every adjoint of the matrix's allocated rows becomes 0.
void dfmatinit() {
  const auto [pos] = initialize_record.restore();
  for (int i = pos.row_min; i <= pos.row_max; ++i) {
    double_and_int* cells = static_cast<double_and_int*>(pos.ptr.elem(i));
    for (int j = pos.lb.elem(i); j <= pos.ub.elem(i); ++j) cells[j].x = 0.0;
  }
}
