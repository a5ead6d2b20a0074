// Element counts of containers, as ints; an empty container counts 0. The
// regressions and means of the arithmetic divide by them.
#pragma once

class d3_array;
class d4_array;
class dmatrix;
class dvar4_array;
class dvar_vector;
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
// The vector's length, or 0 when it has no cells.
int size_count(const dvar_vector& x);
// The sums of the slices' (and hyperslices') counts; 0 when unallocated.
int size_count(const dvar4_array& x);
int size_count(const d3_array& x);
int size_count(const d4_array& x);
