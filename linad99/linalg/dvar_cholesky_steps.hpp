// What the recorded Cholesky routines of variable matrices share: the shape
// test, the cells of a variable matrix as rows for the factorisation, the
// smooth floor of the floored form, and the reverse side, which recomputes
// the factor from the saved values of the input and runs the adjoint of the
// factorisation into the input's cells. Private to linalg/.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "engine/gradient_structure.hpp"
#include "recording/record.hpp"
#include "recording/saved_matrix_positions.hpp"

namespace dvar_cholesky {

extern const char* const not_square_text;
extern const char* const not_positive_text;

// Nothing reads a routine's items unless its entry is pushed, which happens
// only while derivatives are recorded, so the items are pushed only then
// too: the derivative-information stack stays balanced whether or not
// derivatives are recorded.
inline bool recording_derivatives() { return gradient_structure::no_derivatives == 0; }

// The order of m, 0 without rows. A first row whose column count differs
// from the row count, or a row that does not hold the first row's columns
// (it would be read past its end), writes "Error in chol_decomp. Matrix not
// square" and ends with status 1.
int checked_order(const dvar_matrix& m);

// The cells of a variable matrix from row r0 and column c0 on, as rows
// numbered from 0 (the values outside a sweep).
struct cell_rows {
  const dvar_matrix& a;
  int r0, c0;
  double* operator()(int i) const { return reinterpret_cast<double*>(a.elem(r0 + i).get_va() + c0); }
};

// Sets every cell of the matrix at p to 0.
void clear_cells(const dvar_matrix_position& p);

// The pivot rule of the floored form: p becomes posfun(p, eps, pen), so a
// pivot below eps is replaced by a smaller positive one and pen charged.
struct smooth_floor {
  double eps;
  double* pen;
  bool accept(int, double& p) const;
  bool stops(double) const { return false; }
};

// The floored form in the reverse: eps, and the adjoint of its penalty.
struct floor_adjoint {
  double eps;
  double dpen;
};

// The factor of a matrix recomputed from its saved values m, for the
// derivative routine that runs now; it lives in storage that only grows and
// is overwritten by the next routine.
class recomputed_factor {
 public:
  // The matrix at mpos: the square test of the forward step again (its
  // message and status), then the factor under the forward step's pivot
  // rule, plain (a pivot <= 0 ends the run with "Error matrix not positive
  // definite in choleski_decomp") or floored.
  recomputed_factor(const recording::saved_rows<double>& m, const dvar_matrix_position& mpos,
                    const floor_adjoint* floor);
  int order() const { return n_; }
  double diagonal(int i) const { return l_[static_cast<long>(i) * n_ + i]; }

  // dl(i)[j], rows numbered from 0, holds the factor's adjoints on and below
  // the diagonal; the adjoint of the factorisation adds what they carry into
  // the cells of the matrix at mpos, below and on the diagonal only. dl is
  // used as work space and left in no particular state.
  void add_adjoint(double* const* dl) const;

  // n rows of cells of the matrix at p from its first row and column on.
  static double* const* rows_of(const dvar_matrix_position& p, int n);
  // n rows of n zeros.
  static double* const* zero_rows(int n);

 private:
  int n_;
  const double* l_;  // n x n: L on and below the diagonal, t(i, j) at (j, i)
  const double* p_;  // the pivots, before any floor; p(0) = M(0, 0)
  const double* const* m_;
  double* const* dm_;
  const floor_adjoint* floor_;
};

}  // namespace dvar_cholesky
