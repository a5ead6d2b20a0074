// Saving and restoring band matrices for derivative routines. A band is
// saved as the matrix of its diagonals (row k = diagonal k): its values
// diagonal by diagonal, each followed by the diagonal's vector position, and
// its position as a matrix position, so the matrix restores of
// save_restore_matrices.hpp read them. The saves are members of the bands
// (declared with them); the restores rebuild constant bands of the saved
// shape, the bandwidth being the number of saved diagonals.
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "recording/saved_matrix_positions.hpp"

// The values saved by save_dvar_matrix_value of the band at p.
banded_symmetric_dmatrix restore_banded_symmetric_dvar_matrix_value(const dvar_matrix_position& p);
banded_lower_triangular_dmatrix restore_banded_lower_triangular_dvar_matrix_value(
    const dvar_matrix_position& p);

// The adjoints of the band at p; each cell is set to 0.
banded_symmetric_dmatrix restore_bounded_symmetric_dvar_matrix_derivatives(const dvar_matrix_position& p);
banded_lower_triangular_dmatrix restore_banded_lower_triangular_dvar_matrix_derivatives(
    const dvar_matrix_position& p);
