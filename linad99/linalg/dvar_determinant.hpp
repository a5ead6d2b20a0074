// Determinant and log-determinant of a square variable matrix, each recorded
// as one entry: the values are factored once, the result formed from the
// pivots, and the routine adds the result's adjoint times the derivative, a
// multiple of A^-T formed from the kept factors, into the matrix. A matrix
// whose rows are not its first row's column range, each holding those
// columns, writes "Error matrix not square in det()" and ends with status 1.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "variables/prevariable.hpp"

// A row of zeros writes "Error in matrix inverse -- matrix singular in
// inv(dmatrix)" and goes on (the row never becomes a pivot row, so the
// result is a tiny multiple of the pivot 1e-20). An empty matrix gives 1.
dvariable det(const dvar_matrix& m);
// log |det m|. sign is not reset: each row interchange and each pivot not
// above 0 negates it, so started at 1 it ends as the sign of the
// determinant. A row of zeros writes "Error in matrix inverse -- matrix
// singular in inv(dvar_matrix)", takes the scale 1e-10 and goes on, and sign
// ends as -1. An empty matrix gives 0.
dvariable ln_det(const dvar_matrix& m, int& sign);
dvariable ln_det(const dvar_matrix& m);

void df_xdet();
void df_xldet();
