// Linear systems with band matrices: forward and back substitution with a
// lower band factor, and symmetric band systems through the band Cholesky
// factor, for one right-hand side or the columns of a matrix. Only the band
// is touched: order n bw work per right-hand side.
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// x with L x = b, over L's index range. b must have that range, else
// " Incompatible vector and matrix sizes in solve " and status 1.
dvector solve(const banded_lower_triangular_dmatrix& l, const dvector& b);
// x with L' x = b; other bounds end with "incompatible size in solve_trans".
dvector solve_trans(const banded_lower_triangular_dmatrix& l, const dvector& b);

// x with S x = b by the band factor, over S's index range; b may have
// another origin, but not another length (the message of solve above). The
// factorisation's flag lands in ierr untested: after a failure the
// substitutions run over the partial factor.
dvector solve(const banded_symmetric_dmatrix& s, const dvector& b, int& ierr);
dvector solve(const banded_symmetric_dmatrix& s, const dvector& b);
// X with S X = B, column by column; B's rows must have S's index range.
dmatrix solve(const banded_symmetric_dmatrix& s, const dmatrix& b, int& ierr);
dmatrix solve(const banded_symmetric_dmatrix& s, const dmatrix& b);
