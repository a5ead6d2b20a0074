// Lower-triangular band matrices, constant and variable: the Cholesky factors
// of symmetric band matrices. The band is stored diagonal by diagonal (see
// banded_store.hpp); element (i, j) exists for 0 <= i - j < bandwidth() only,
// and the inline accessors, which test nothing, must not be given others.
#pragma once

#include "containers/banded_store.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

class dvar_matrix_position;

class banded_lower_triangular_dmatrix : public banded_store<dmatrix, dvector> {
 public:
  // No band: bandwidth -1 and no storage.
  banded_lower_triangular_dmatrix() {}
  // Indexes min..max, bw stored diagonals (the main one included), all zero.
  banded_lower_triangular_dmatrix(int min, int max, int bw);
  // Shaped like the saved variable band: its rows are the diagonals, their
  // bounds the saved ones, and the bandwidth is the number of saved rows.
  explicit banded_lower_triangular_dmatrix(const dvar_matrix_position& pos);
  // Copies share the diagonals.
  banded_lower_triangular_dmatrix(const banded_lower_triangular_dmatrix& x) = default;
  banded_lower_triangular_dmatrix& operator=(const banded_lower_triangular_dmatrix& x) {
    assign_band(x);
    return *this;
  }

  using banded_store::operator();
  double& operator()(int i, int j) { return d.elem(i - j, i); }
  const double& operator()(int i, int j) const { return d.elem(i - j, i); }

  // The full matrix over indexmin()..indexmax() in both directions, 0 above
  // the diagonal and below the band: dmatrix(L) or static_cast<dmatrix>(L).
  explicit operator dmatrix() const;

  // Adds the band into the adjoints of the variable band at pos, diagonal by
  // diagonal (recording/save_restore_bands.cpp).
  void save_dmatrix_derivatives(const dvar_matrix_position& pos) const;
};

class banded_lower_triangular_dvar_matrix : public banded_store<dvar_matrix, dvar_vector> {
 public:
  banded_lower_triangular_dvar_matrix() {}
  // Indexes min..max, bw stored diagonals, with the diagonal bounds of the
  // constant form; the values are left as allocated (initialize() zeroes
  // them, recorded).
  banded_lower_triangular_dvar_matrix(int min, int max, int bw) : banded_store(min, max, bw) {}
  // Copies share the diagonals; assignment copies values, recorded.
  banded_lower_triangular_dvar_matrix(const banded_lower_triangular_dvar_matrix& x) = default;
  banded_lower_triangular_dvar_matrix& operator=(const banded_lower_triangular_dvar_matrix& x) {
    assign_band(x);
    return *this;
  }

  using banded_store::operator();
  prevariable operator()(int i, int j) const { return d.elem(i - j, i); }
  // The value (double) of element (i, j).
  double& elem_value(int i, int j) const { return d.elem_value(i - j, i); }

  // Saves of the band for derivative routines (recording/save_restore_bands.cpp):
  // the values of each diagonal with its position, and the position of the
  // diagonals as a matrix position.
  void save_dvar_matrix_value() const;
  void save_dvar_matrix_position() const;
};
