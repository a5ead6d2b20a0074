// Cholesky factors and log-determinants of symmetric band variable matrices
// with exact derivatives. Each is one gradient-stack entry: the forward step
// factors the band's values into the factor's cells (or a buffer) and saves
// the band's diagonals; the derivative routine recomputes the factor from
// them and runs the adjoint of the band factorisation into the band's cells.
// Only the band is touched and saved: order n bw^2 work, n bw saved values.
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "variables/prevariable.hpp"

// L with L L' = S inside the band, over S's index range and bandwidth, each
// pivot p replaced by posfun(p, eps, pen): p itself when p >= eps, else
// eps / (2 - p / eps), charging 0.01 (p - eps)^2 to the penalty pen. fpen's
// value becomes the total penalty, a variable depending on S, and a positive
// penalty is reported on standard output as "fpen = " and its value. Never
// fails; eps should be positive, and it receives no derivative.
banded_lower_triangular_dvar_matrix choleski_decomp_positive(const banded_symmetric_dvar_matrix& s,
                                                             double eps, dvariable& fpen);
void dfcholeski_decomp_banded_positive();

// L with L L' = S inside the band, ierr = 0. A pivot <= 0 writes "Error
// matrix not positive definite in choleski_decomp" to standard error and
// sets ierr = 1; the factor then holds, as constants that carry no
// derivative, the rows before the failing one and its entries left of the
// diagonal, zeros elsewhere.
banded_lower_triangular_dvar_matrix choleski_decomp(const banded_symmetric_dvar_matrix& s, int& ierr);
void dfcholeski_decomp_banded();

// log det S = 2 sum_i log L(i, i) of the factor above (its message and flag
// included); 0 for an empty band. After a failure the value is that of the
// partial factor, as for constants, and carries no derivative.
dvariable ln_det_choleski(const banded_symmetric_dvar_matrix& s, int& ierr);
void df_ln_det_choleski_banded();
