// Element counts of containers, as ints; an empty container counts 0. The
// regressions and means of the arithmetic divide by them.
#pragma once

class dmatrix;
class dvar3_array;
class dvar_matrix;
class dvector;

// upper index - lower index + 1, or 0 when the vector has no block.
int size_count(const dvector& v);
// The sum of the row lengths (an unallocated row counts 0), or 0 when the
// matrix has no row array.
int size_count(const dmatrix& m);
// The sum of the lengths of the allocated rows, or 0 when the matrix has no
// row array.
int size_count(const dvar_matrix& m);
// The sum of the slices' counts as above, or 0 when the array has no slice
// array or no slices.
int size_count(const dvar3_array& a);
