// Seven entry points over the one Cholesky algorithm of cholesky_steps.hpp,
// which subtracts each sum from its matrix element term by term in
// increasing k, so every form gives bit-identical factors where it succeeds.
#include "linalg/cholesky.hpp"

#include <cstddef>

#include "engine/exit_hooks.hpp"
#include "linalg/cholesky_steps.hpp"
#include "linalg/square_shape.hpp"

namespace {

using namespace cholesky_steps;

// Re-bases m to origin 1 in both directions and returns its old row origin
// and first-row column origin. The re-basing is part of the routines'
// contract: the caller's matrix object keeps the new numbering.
void rebase_to_one(const dmatrix& m, int& r0, int& c0) {
  dmatrix& target = const_cast<dmatrix&>(m);
  r0 = target.rowmin();
  c0 = target.colmin();
  target.rowshift(1);
  target.colshift(1);
}

// Rows of a matrix numbered from 1, as pointers numbered from 0.
struct rows_from_one {
  const dmatrix& a;
  double* operator()(int i) const { return const_cast<double*>(&a.elem(i + 1).elem(1)); }
};

// Rows of an n x n block stored by rows.
struct rows_of_block {
  double* first;
  int n;
  double* operator()(int i) const { return first + static_cast<std::ptrdiff_t>(i) * n; }
};

// A row without the first row's columns would be read past its end.
void check_square(const dmatrix& m) {
  if (!has_square_size(m) || !rows_cover_first_row(m)) {
    ad_fatal("Error in chol_decomp. Matrix not square\n", 1);
  }
}

const fatal_pivot fatal{"Error matrix not positive definite in choleski_decomp\n",
                        "Error matrix not positive definite in choleski_decomp\n"};

// Fills l (rows and columns 1..n, zeroed) with the factor of sign*M under the
// pivot rule; ierr = 1 when a pivot was refused, leaving l as far as computed.
template <class Factor, class Pivot>
void factor_into(const dmatrix& m, Factor& l, double sign, const Pivot& pivot, int& ierr) {
  const int n = m.rowmax();
  if (factor(n, rows_from_one{m}, rows_from_one{l}, sign, pivot) < n) ierr = 1;
}

template <class Pivot>
dmatrix full_factor(const dmatrix& m, double sign, const Pivot& pivot, int& ierr) {
  ierr = 0;
  check_square(m);
  if (has_no_rows(m)) return dmatrix();
  int r0, c0;
  rebase_to_one(m, r0, c0);
  const int n = m.rowmax();
  dmatrix l(1, n, 1, n);
  l.initialize();
  factor_into(m, l, sign, pivot, ierr);
  l.rowshift(r0);
  l.colshift(c0);
  return l;
}

}  // namespace

dmatrix choleski_decomp(const dmatrix& m) {
  int ierr;
  return full_factor(m, 1.0, fatal, ierr);
}

dmatrix choleski_decomp_error(const dmatrix& m, int& ierr) {
  return full_factor(m, 1.0, refused_pivot{}, ierr);
}

dmatrix choleski_decomp_positive(const dmatrix& m, int& ierr) {
  return full_factor(m, 1.0, refused_pivot{}, ierr);
}

dmatrix choleski_decomp_neghess_error(const dmatrix& m, int& ierr) {
  return full_factor(m, -1.0, refused_pivot{}, ierr);
}

dmatrix choleski_decomp_positive(const dmatrix& m, double eps) {
  int ierr;
  return full_factor(m, 1.0, raised_pivot{eps}, ierr);
}

lower_triangular_dmatrix lower_triangular_choleski_decomp_positive(const dmatrix& m, int& ierr) {
  ierr = 0;
  check_square(m);
  if (has_no_rows(m)) return lower_triangular_dmatrix();
  int r0, c0;
  rebase_to_one(m, r0, c0);
  lower_triangular_dmatrix l(1, m.rowmax());
  l.initialize();
  factor_into(m, l, 1.0, refused_pivot{}, ierr);
  l.rowshift(r0);
  l.colshift(c0);
  return l;
}

bool choleski_factor_block(int n, const double* m, double* l) {
  if (n <= 0) return true;
  return factor(n, rows_of_block{const_cast<double*>(m), n}, rows_of_block{l, n}, 1.0, refused_pivot{}) == n;
}
