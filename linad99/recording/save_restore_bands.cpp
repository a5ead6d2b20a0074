// The band saves, restores and adjoint transfers, through the matrix ones
// applied to the store of diagonals.
#include "recording/save_restore_bands.hpp"

#include <iostream>

#include "arith/min_max.hpp"
#include "recording/save_restore_matrices.hpp"
#include "recording/save_restore_values.hpp"

namespace {

// A band of p's shape holding the diagonals of m, which has p's shape too.
template <class Band>
Band band_of(const dvar_matrix_position& p, const dmatrix& m) {
  Band b(p);
  if (!m.get_shape()) return b;
  for (int k = p.row_min; k <= p.row_max; ++k) {
    dvector diagonal = b(k);
    if (!!diagonal) diagonal = m.elem(k);
  }
  return b;
}

// Adds each diagonal into the adjoints of the same diagonal at p. Other
// diagonal numbers are reported and the run goes on with the diagonals both
// have, since the cells beside a position belong to other variables.
void add_diagonals(const dmatrix& d, const dvar_matrix_position& p) {
  if (!d.get_shape()) return;
  if (d.rowmin() != p.row_min || d.rowmax() != p.row_max) {
    std::cerr << "Incompatible array sizes in "
              << "void dmatrix::save_dmatrix__derivatives(BOR_CONST dvar_matrix_position& pos)" << std::endl;
  }
  const int first = max(d.rowmin(), p.row_min), last = min(d.rowmax(), p.row_max);
  for (int k = first; k <= last; ++k) {
    const dvector diagonal = d.elem(k);
    save_dvector_derivatives(diagonal, p(k));
  }
}

}  // namespace

void banded_symmetric_dvar_matrix::save_dvar_matrix_value() const { d.save_dvar_matrix_value(); }
void banded_symmetric_dvar_matrix::save_dvar_matrix_position() const { d.save_dvar_matrix_position(); }
void banded_lower_triangular_dvar_matrix::save_dvar_matrix_value() const { d.save_dvar_matrix_value(); }
void banded_lower_triangular_dvar_matrix::save_dvar_matrix_position() const { d.save_dvar_matrix_position(); }
void banded_symmetric_dmatrix::save_dmatrix_value() const { d.save_dmatrix_value(); }

void banded_symmetric_dmatrix::save_dmatrix_derivatives(const dvar_matrix_position& p) const {
  add_diagonals(d, p);
}
void banded_lower_triangular_dmatrix::save_dmatrix_derivatives(const dvar_matrix_position& p) const {
  add_diagonals(d, p);
}

banded_symmetric_dmatrix restore_banded_symmetric_dvar_matrix_value(const dvar_matrix_position& p) {
  return band_of<banded_symmetric_dmatrix>(p, restore_dvar_matrix_value(p));
}
banded_lower_triangular_dmatrix restore_banded_lower_triangular_dvar_matrix_value(
    const dvar_matrix_position& p) {
  return band_of<banded_lower_triangular_dmatrix>(p, restore_dvar_matrix_value(p));
}
banded_symmetric_dmatrix restore_bounded_symmetric_dvar_matrix_derivatives(const dvar_matrix_position& p) {
  return band_of<banded_symmetric_dmatrix>(p, restore_dvar_matrix_derivatives(p));
}
banded_lower_triangular_dmatrix restore_banded_lower_triangular_dvar_matrix_derivatives(
    const dvar_matrix_position& p) {
  return band_of<banded_lower_triangular_dmatrix>(p, restore_dvar_matrix_derivatives(p));
}
