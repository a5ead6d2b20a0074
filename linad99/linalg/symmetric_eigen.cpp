// The three entries of the constant symmetric eigenproblem: prepare the
// symmetric copy numbered from 1, then tri_dag/get_eigen for values alone or
// tri_dagv/get_eigenv for vectors.
#include "linalg/symmetric_eigen.hpp"

#include <iostream>

#include "engine/exit_hooks.hpp"
#include "linalg/square_shape.hpp"
#include "linalg/symmetrize.hpp"
#include "linalg/tridiagonal_ql.hpp"
#include "linalg/tridiagonal_reduction.hpp"

namespace {

const char non_square[] = "Error -- non square matrix passed to dvector eigen(_CONST dmatrix& m)\n";

// The symmetric part of m with rows and columns from 1.
dmatrix symmetric_copy_from_one(const dmatrix& m) {
  dmatrix a = symmetrize(m);
  a.colshift(1);
  a.rowshift(1);
  return a;
}

}  // namespace

dvector eigenvalues(const dmatrix& m) {
  if (!has_square_size(m)) ad_fatal(non_square, 1);
  if (has_no_rows(m)) return dvector();
  dmatrix a = symmetric_copy_from_one(m);
  const int n = a.rowsize();
  dvector d(1, n), e(1, n);
  tri_dag(a, d, e);
  get_eigen(d, e, a);
  return d;
}

dmatrix eigenvectors(const dmatrix& m) {
  if (!has_square_size(m)) ad_fatal(non_square, 1);
  if (has_no_rows(m)) return dmatrix();
  dmatrix a = symmetric_copy_from_one(m);
  const int n = a.rowsize();
  dvector d(1, n), e(1, n);
  tri_dagv(a, d, e);
  get_eigenv(d, e, a);
  return a;
}

dmatrix eigenvectors(const dmatrix& m, dvector& v) {
  if (!has_square_size(m)) ad_fatal(non_square, 1);
  v.shift(1);
  if (has_no_rows(m) && v.size() == 0) return dmatrix();
  dmatrix a = symmetric_copy_from_one(m);
  const int n = has_no_rows(a) ? 0 : a.rowsize();
  if (v.size() != n) {
    std::cerr << "incompatible sizes in vector and matrix passed to dmatrix eigenvector routine" << std::endl;
  }
  dvector e(1, n);
  tri_dagv(a, v, e);
  get_eigenv(v, e, a);
  return a;
}
