// Householder tridiagonalisation of a constant symmetric matrix: the shared
// reduction of symmetric_eigen_steps.hpp on doubles.
#include "linalg/tridiagonal_reduction.hpp"

#include "linalg/symmetric_eigen_steps.hpp"

namespace {

const char non_square[] = "Error -- non square matrix passed to void tridag(_CONST dmatrix& m)\n";

void reduce(dmatrix& a, dvector& d, dvector& e, bool with_vectors) {
  const int n = eigen_steps::checked_reduction_order(a, d, e, non_square);
  eigen_steps::householder_reduce<double>(a, d, e, n, with_vectors);
}

}  // namespace

void tri_dag(dmatrix& a, dvector& d, dvector& e) { reduce(a, d, e, false); }

void tri_dagv(dmatrix& a, dvector& d, dvector& e) { reduce(a, d, e, true); }
