// Products in which a matrix meets a variable vector or a variable matrix:
// vector times matrix, matrix times vector and matrix times matrix. Except
// for the constant vector times a variable matrix, each product is computed
// on plain doubles and recorded as one gradient-stack entry, whatever its
// size; its routine reads the saved values back and forms every adjoint
// contribution in one pass. A matrix's column range is that of its first row.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

// ---- Vector times matrix ----------------------------------------------------------
// Over M's column range, z(j) = sum over i of x(i) M(i, j). x's bounds must
// equal M's row range and every row must cover the column range, else the
// form's bounds message and status 21.
dvar_vector operator*(const dvar_vector& x, const dvar_matrix& M);
dvar_vector operator*(const dvar_vector& x, const dmatrix& M);
// The same built of recorded scalar products and sums (no routine of its own).
dvar_vector operator*(const dvector& x, const dvar_matrix& M);

// ---- Matrix times vector ----------------------------------------------------------
// Over M's row range, z(i) = sum over j of M(i, j) x(j). x's bounds must equal
// M's column range and every row must cover them, else status 21.
dvar_vector operator*(const dvar_matrix& M, const dvar_vector& x);
dvar_vector operator*(const dmatrix& M, const dvar_vector& x);
dvar_vector operator*(const dvar_matrix& M, const dvector& x);

// ---- Matrix times matrix ----------------------------------------------------------
// Rows over x's row range, every row over m's column range; z(i, j) = sum
// over k of x(i, k) m(k, j). x's column range must equal m's row range and
// m's rows must cover m's column range (else status 21); a later row of x
// that does not fit m's row range ends the run as the constant dot product
// does (status 1).
dvar_matrix operator*(const dvar_matrix& x, const dvar_matrix& m);
dvar_matrix operator*(const dvar_matrix& x, const dmatrix& m);
dvar_matrix operator*(const dmatrix& x, const dvar_matrix& m);

// The derivative routines, run by the reverse sweep.
void dvdm_prod();
void dvcm_prod();
void dmdv_prod();
void cmdv_prod();
void dmcv_prod();
void dmdm_prod();
void dmcm_prod();
void cmdm_prod();
