// A matrix a host program registers to receive the standard deviations and
// correlations of the standard-deviation report: row i holds the standard
// deviation of element i in column 1 and its correlations with elements
// 1..i in the columns after it, as far as the row reaches. The matrix stays
// the caller's; the framework keeps only its address.
#pragma once

#include "containers/dmatrix.hpp"

class dll_data_matrix;

// Null until a matrix is registered.
extern dmatrix* GAUSS_varcovariance_matrix;

// All four store the address of the matrix (of its dmatrix part).
void set_covariance_matrix(const dmatrix& m);
void set_covariance_matrix(const dll_data_matrix& m);
void set_gauss_covariance_matrix(const dmatrix& m);
void set_gauss_covariance_matrix(const dll_data_matrix& m);
