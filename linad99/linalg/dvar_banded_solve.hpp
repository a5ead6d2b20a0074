// Substitutions with a lower band factor of variables: forward with a
// variable right-hand side as one recorded entry, and back with a constant
// right-hand side through recorded scalar operations.
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

// x with L x = b over L's index range; b must have that range, else
// " Incompatible vector and matrix sizes in solve " and status 1.
dvar_vector solve(const banded_lower_triangular_dvar_matrix& l, const dvar_vector& b);
void dfbltsolve();

// x with L' x = y over L's index range; other bounds of y end the run with
// "incompatible size in solve_trans".
dvar_vector solve_trans(const banded_lower_triangular_dvar_matrix& l, const dvector& y);
