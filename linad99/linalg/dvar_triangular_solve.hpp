// Forward substitution and the log-determinant with the lower triangle of a
// variable matrix, both built from recorded scalar operations, so the reverse
// sweep needs nothing of their own. Elements above the diagonal are not read.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// x with L x = b, L the lower triangle of m; b must have m's row bounds,
// else " Incompatible vector and matrix sizes in solve " and status 1.
dvar_vector lower_triangular_solve(const dvar_matrix& m, const dvar_vector& b);
// sum_i log |m(i,i)|; sign = the sign of the product of the diagonal, where
// a zero element counts as negative (and contributes log 0).
dvariable lower_triangular_ln_det(const dvar_matrix& m, int& sign);
dvariable lower_triangular_ln_det(const dvar_matrix& m);
