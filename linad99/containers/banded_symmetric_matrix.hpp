// Symmetric band matrices, constant and variable: only the lower band is
// stored, diagonal by diagonal (see banded_store.hpp), and element (i, j) with
// i < j is element (j, i), so both orders reach one storage place. They hold
// the banded Hessians of random-effects models and feed the banded Cholesky
// factorisations of the linear algebra. Accessors are inline and test nothing.
#pragma once

#include <iosfwd>

#include "containers/banded_store.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

class dvar_matrix_position;

class banded_symmetric_dmatrix : public banded_store<dmatrix, dvector> {
 public:
  // No band: bandwidth -1 and no storage.
  banded_symmetric_dmatrix() {}
  // Indexes lb..ub, bw stored diagonals (the main one included), all zero.
  banded_symmetric_dmatrix(int lb, int ub, int bw);
  // Shaped like the saved variable band: its rows are the diagonals, their
  // bounds the saved ones, and the bandwidth is the number of saved rows.
  explicit banded_symmetric_dmatrix(const dvar_matrix_position& pos);
  // Copies share the diagonals.
  banded_symmetric_dmatrix(const banded_symmetric_dmatrix& x) = default;
  banded_symmetric_dmatrix& operator=(const banded_symmetric_dmatrix& x) {
    assign_band(x);
    return *this;
  }

  using banded_store::operator();
  double& operator()(int i, int j) { return i >= j ? d.elem(i - j, i) : d.elem(j - i, j); }
  const double& operator()(int i, int j) const {
    return i >= j ? d.elem(i - j, i) : d.elem(j - i, j);
  }

  dmatrix& get_dmatrix() { return d; }
  const dmatrix& get_dmatrix() const { return d; }

  // The full symmetric matrix over indexmin()..indexmax() in both directions,
  // 0 outside the band: dmatrix(S) or static_cast<dmatrix>(S).
  explicit operator dmatrix() const;

  // The values of each diagonal with its position, and the addition of the
  // band into the adjoints of the variable band at pos, diagonal by diagonal
  // (recording/save_restore_bands.cpp).
  void save_dmatrix_value() const;
  void save_dmatrix_derivatives(const dvar_matrix_position& pos) const;
};

class banded_symmetric_dvar_matrix : public banded_store<dvar_matrix, dvar_vector> {
 public:
  banded_symmetric_dvar_matrix() {}
  // Indexes lb..ub, bw stored diagonals; the values are left as allocated
  // (initialize() zeroes them, recorded).
  banded_symmetric_dvar_matrix(int lb, int ub, int bw) : banded_store(lb, ub, bw) {}
  // Copies share the diagonals; assignment copies values, recorded.
  banded_symmetric_dvar_matrix(const banded_symmetric_dvar_matrix& x) = default;
  banded_symmetric_dvar_matrix& operator=(const banded_symmetric_dvar_matrix& x) {
    assign_band(x);
    return *this;
  }

  using banded_store::operator();
  prevariable operator()(int i, int j) const { return i >= j ? d.elem(i - j, i) : d.elem(j - i, j); }
  // The value (double) of element (i, j), read in either order.
  double& elem_value(int i, int j) const {
    return i >= j ? d.elem_value(i - j, i) : d.elem_value(j - i, j);
  }

  // Saves of the band for derivative routines (recording/save_restore_bands.cpp):
  // the values of each diagonal with its position, and the position of the
  // diagonals as a matrix position.
  void save_dvar_matrix_value() const;
  void save_dvar_matrix_position() const;
};

// Writes the full symmetric matrix: for each row, every column as a double
// with the width the stream had on entry, each followed by one blank (0.0
// outside the band), then a line end. A matrix without storage writes nothing.
std::ostream& operator<<(std::ostream& s, const banded_symmetric_dmatrix& m);
