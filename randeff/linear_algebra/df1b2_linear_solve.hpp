// Linear solves of df1b2 matrices by Crout's LU decomposition with implicit
// row scaling and partial pivoting, on recorded operations: pivots and
// branches follow the values, so the tape records the path they select.
#pragma once

#include "df1b2/df1b2matrix.hpp"

class dvector;

// x with M x = b; ln_det := log |det M| and sign := its sign (+1 or -1).
// M's rows must start where the first row's columns start: otherwise "Error
// matrix not square in solve()" on standard error and status 1. A row of
// zeros writes "Error in matrix inverse -- matrix singular in
// inv(df1b2matrix)" and goes on; a zero pivot becomes 1e-20.
df1b2vector solve(const df1b2matrix& M, const dvector& b, df1b2variable& ln_det, double& sign);
df1b2vector solve(const df1b2matrix& M, const df1b2vector& b, df1b2variable& ln_det, double& sign);
// The same, the determinant discarded.
df1b2vector solve(const df1b2matrix& M, const dvector& b);
df1b2vector solve(const df1b2matrix& M, const df1b2vector& b);
df1b2vector csolve(const df1b2matrix& M, const dvector& b);
df1b2vector csolve(const df1b2matrix& M, const df1b2vector& b);
