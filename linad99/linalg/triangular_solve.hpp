// Forward and back substitution with a constant lower-triangular matrix, held
// as a lower_triangular_dmatrix or as the lower triangle of a full dmatrix
// (elements above the diagonal are never read). The triangle's range is its
// row range, and the right-hand side must have exactly those bounds.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "linalg/lower_triangular_dmatrix.hpp"

// x with T x = b. Other bounds than T's rows write " Incompatible vector and
// matrix sizes in solve " and end with status 1.
dvector solve(const lower_triangular_dmatrix& t, const dvector& b);
// x with T' x = b. Other bounds write "incompatible size in solve_trans" and
// end with status 1.
dvector solve_trans(const lower_triangular_dmatrix& t, const dvector& b);
// The same two solves with the lower triangle L of a full matrix m.
dvector lower_triangular_solve(const dmatrix& m, const dvector& b);
dvector lower_triangular_solve_trans(const dmatrix& m, const dvector& b);
