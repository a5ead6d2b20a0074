// The symmetric eigenproblem of variable matrices: the shared reduction and
// iteration of symmetric_eigen_steps.hpp with dvariable temporaries, inside a
// level of the ring of temporaries of its own so that the many scalar
// results cannot overwrite the caller's.
#include "linalg/dvar_symmetric_eigen.hpp"

#include "arith/dvar_matrix_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "linalg/symmetric_eigen_steps.hpp"

namespace {

// A row without the first row's columns would be read past its end by the
// symmetric part.
bool has_square_rows(const dvar_matrix& m) { return has_square_size(m) && rows_cover_first_row(m); }

}  // namespace

dvar_matrix eigenvectors(const dvar_matrix& m) {
  if (!has_square_rows(m)) {
    ad_fatal("Error -- non square matrix passed to dvector eigen(_CONST dmatrix& m)\n", 1);
    return dvar_matrix();
  }
  if (has_no_rows(m)) return dvar_matrix();
  RETURN_ARRAYS_INCREMENT();
  dvar_matrix a = symmetrize(m);
  a.colshift(1);
  a.rowshift(1);
  const int n = a.rowsize();
  dvar_vector d(1, n), e(1, n);
  tri_dagv(a, d, e);
  get_eigenv(d, e, a);
  RETURN_ARRAYS_DECREMENT();
  return a;
}

void tri_dagv(dvar_matrix& a, dvar_vector& d, dvar_vector& e) {
  const int n = eigen_steps::checked_reduction_order(
      a, d, e, "Error -- non square matrix passed to void tridag(_CONST dvar_matrix& m)\n");
  RETURN_ARRAYS_INCREMENT();
  eigen_steps::householder_reduce<dvariable>(a, d, e, n, true);
  RETURN_ARRAYS_DECREMENT();
}

void get_eigenv(dvar_vector& d, dvar_vector& e, dvar_matrix& z) {
  RETURN_ARRAYS_INCREMENT();
  eigen_steps::ql_implicit<dvariable>(d, e, &z, 30);
  RETURN_ARRAYS_DECREMENT();
}

// z = |a| when b >= 0, else -|a|
// dz/da = sign(a) sign(b), b = 0 counting as positive; dz/db = 0
dvariable SIGNV(const prevariable& a, const prevariable& b) {
  return value(b) < 0.0 ? dvariable(-fabs(a)) : dvariable(fabs(a));
}
