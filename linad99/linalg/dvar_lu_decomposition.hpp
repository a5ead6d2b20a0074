// Crout's LU decomposition and back-substitution of a variable matrix carried
// out element by element in recorded scalar operations, so that the scalar
// entries they push give their derivatives; they record nothing of their
// own. The index range lb..ub is the first row's column range; rows lb..ub
// must exist and hold those columns (else "Error matrix not square in
// ludcmp()" or "... in lubksb()" and status 1), and the pivot record and the
// right-hand side must hold lb..ub (else " Incompatible vector and matrix
// sizes in ludcmp " or "... in lubksb " and status 1).
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/ivector.hpp"
#include "variables/prevariable.hpp"

// a is overwritten by its factors through recorded assignments (U on and
// above the diagonal, the multipliers below); indx(j) = the row exchanged
// with row j at step j; d = +-1, the parity, assigned as a variable. A row
// of zeros writes "Error in matrix inverse -- matrix singular in
// inv(dmatrix)" and goes on; an exact zero pivot becomes 1e-50.
void ludcmp(const dvar_matrix& a, ivector& indx, prevariable& d);
// Solves A x = b from the factors and swap record of ludcmp; b's elements,
// which the caller's vector shares, receive the solution.
void lubksb(dvar_matrix a, const ivector& indx, dvar_vector b);
