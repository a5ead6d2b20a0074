// The reverse side of the recorded band Cholesky routines: the band factor
// recomputed from the saved values of the input, the factor's adjoints taken
// where they lie, and the adjoint of the band factorisation run into the
// input's cells. Everything is held in row-packed buffers (see
// banded_cholesky_steps.hpp) that only grow: routines never nest, so one set
// serves every routine of a sweep. Private to linalg/.
#pragma once

#include "linalg/dvar_cholesky_steps.hpp"
#include "recording/record.hpp"
#include "recording/saved_matrix_positions.hpp"

namespace dvar_banded_cholesky {

// The factor of the band saved at spos (rows = diagonals) with values s,
// for the derivative routine that runs now.
class recomputed_band_factor {
 public:
  // Recomputed under the forward step's pivot rule: plain (the forward step
  // records only factorisations that succeeded) or floored.
  recomputed_band_factor(const recording::saved_rows<double>& s, const dvar_matrix_position& spos,
                         const dvar_cholesky::floor_adjoint* floor);
  int order() const { return n_; }
  int width() const { return w_; }
  double diagonal(int i) const { return l_[static_cast<long>(i) * w_ + w_ - 1]; }

  // The factor's adjoints in packed rows (row i, slot w - 1 - (i - j)):
  // taken from the band at lpos, whose cells are cleared, or all zero.
  double* take_adjoints(const dvar_matrix_position& lpos) const;
  double* zero_adjoints() const;

  // Adds what the factor's adjoints dl carry into the cells of the band at
  // spos; dl is used as work space and left in no particular state.
  void add_adjoint(double* dl) const;

 private:
  const dvar_matrix_position& spos_;
  int m0_, n_, w_;
  const double* l_;  // the factor, packed rows
  const double* t_;  // the numerators of its off-diagonal entries, packed likewise
  const double* p_;  // the pivots, before any floor
  const dvar_cholesky::floor_adjoint* floor_;
};

// The index range and bandwidth of a saved band: rows are diagonals, the
// main one first.
int first_index(const dvar_matrix_position& p);
int saved_order(const dvar_matrix_position& p);

}  // namespace dvar_banded_cholesky
