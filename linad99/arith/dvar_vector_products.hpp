// Products of variable vectors that leave the vector kind: the dot product
// (a scalar), the outer products (a matrix) and the empirical second-moment
// matrix of the rows of a variable matrix. The whole-vector forms are each
// recorded as one entry whose routine spreads the result's adjoints back;
// the outer products with a constant vector are built of recorded scalars.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "variables/prevariable.hpp"

// sum_i x(i) y(i); the bounds must agree, else the run ends (status 1).
dvariable operator*(const dvar_vector& x, const dvar_vector& y);

// The matrix over the first operand's range (rows) and the second's
// (columns) with element (i, j) = first(i) * second(j).
dvar_matrix outer_prod(const dvar_vector& x, const dvar_vector& y);
dvar_matrix outer_prod(const dvector& a, const dvar_vector& v);
dvar_matrix outer_prod(const dvar_vector& v, const dvector& a);

// The mean of the outer products of m's rows with themselves, over the
// column range c1..c2 of m's first row: C(j, k) = (1/n) sum_i m(i, j) m(i, k)
// with n the number of rows. The rows are not centred. Elements a shorter row
// lacks count as absent; a matrix without rows gives an empty matrix.
dvar_matrix empirical_covariance(const dvar_matrix& m);
// The same where only pairs whose two entries of missing are both 0 (present)
// enter the sum; the division is still by the number of rows.
dvar_matrix empirical_covariance(const dvar_matrix& m, const imatrix& missing);

// The derivative routines, run by the reverse sweep.
void dvdv_dot();
void dfouter_prodvv();
void dfempirical_covarv();
void dfempirical_covarv_partial();
