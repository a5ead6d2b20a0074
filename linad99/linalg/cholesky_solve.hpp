// Solves of M x = b and of (-M) x = b through the Cholesky factor and two
// triangular solves. M is taken by value, so the caller's matrix object keeps
// its row range, but its shared rows come back with columns from 1. b must
// have the bounds of M's rows.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// x with M x = b; when M is not positive definite, ierr = 1 and the result is
// b itself (it shares b's elements), without a message.
dvector choleski_solve_error(dmatrix m, dvector& b, int& ierr);
// x with (-M) x = b for a negative-definite M; failures as above.
dvector choleski_solve_neghess_error(dmatrix m, dvector& b, int& ierr);
