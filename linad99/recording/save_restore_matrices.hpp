// Saving and restoring what the derivative routines of matrix operations
// need: matrix positions, row values and adjoints. A matrix position is pushed
// row by row (column bounds and element pointer) and ends with the row range;
// saved values end each row with the row's vector position. The restores pop
// the range first and walk the rows downward, so everything lands where it
// was taken from. The saves are members of the matrices (declared with them);
// a 3-dimensional array saves its slice range and each slice as a matrix.
#pragma once

#include <cstddef>

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "recording/saved_matrix_positions.hpp"

// ---- positions and values -------------------------------------------------

dvar_matrix_position restore_dvar_matrix_position();
dmatrix_position restore_dmatrix_position();
imatrix_position restore_imatrix_position();

// The same, popped into the slot-th position of its kind that the sweep
// keeps, which is rebuilt only when the row range changes: a derivative
// routine restoring its positions this way allocates nothing once its
// matrices' shapes have been met. Valid until the next restore into the slot.
constexpr std::size_t kept_matrix_positions = 4;
const dvar_matrix_position& restore_dvar_matrix_position(std::size_t slot);
const dmatrix_position& restore_dmatrix_position(std::size_t slot);
const imatrix_position& restore_imatrix_position(std::size_t slot);

// A matrix of p's shape holding the values saved row by row.
dmatrix restore_dmatrix_value(const dmatrix_position& p);
imatrix restore_imatrix_value(const imatrix_position& p);
dmatrix restore_dvar_matrix_value(const dvar_matrix_position& p);

// Pops the slice range saved by d3_array::save_d3_array_position.
d3_array_position restore_d3_array_position();
// A new array over p's slices holding the values saved by
// d3_array::save_d3_array_value, each slice rebuilt from its saved matrix position.
d3_array restore_d3_array_value(const d3_array_position& p);

// ---- adjoints ---------------------------------------------------------------

// The adjoints of p's cells as a matrix of p's shape; each cell is set to 0.
dmatrix restore_dvar_matrix_derivatives(const dvar_matrix_position& p);
// The same without zeroing the cells.
dmatrix restore_dvar_matrix_der_nozero(const dvar_matrix_position& p);
// The adjoints of row i, each cell set to 0.
dvector restore_dvar_matrix_derivative_row(const dvar_matrix_position& p, const int& i);
// Over p's rows: element i is the adjoint of element (i, j), its cell set to 0.
dvector restore_dvar_matrix_derivative_column(const dvar_matrix_position& p, const int& j);
// Adds x into the cell of element (i, j) of p.
void save_dmatrix_derivatives(const dvar_matrix_position& p, double x, const int& i, const int& j);
