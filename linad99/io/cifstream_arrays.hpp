// Arrays read from a comment-skipping data file: every element of an
// existing container, in increasing index order with the last index fastest,
// through the stream's reader of the element type, so comment lines may sit
// anywhere between numbers. Unallocated objects, rows, slices and sub-arrays
// read nothing. Variable arrays have their values overwritten in place with
// nothing recorded. Reading stops at the first element that fails, and the
// failure stays in the stream's state for the caller; a stream that has
// already failed reads nothing.
#pragma once

class cifstream;
class d3_array;
class d4_array;
class d5_array;
class d6_array;
class d7_array;
class dmatrix;
class dvar3_array;
class dvar4_array;
class dvar5_array;
class dvar6_array;
class dvar7_array;
class dvar_matrix;
class dvar_vector;
class dvector;
class i3_array;
class i4_array;
class i5_array;
class imatrix;
class ivector;
class lmatrix;
class lvector;

// Reals through the double reader, ints through the int reader (leading
// zeros ignored), longs through the long reader.
cifstream& operator>>(cifstream& s, const dvector& v);
cifstream& operator>>(cifstream& s, const ivector& v);
cifstream& operator>>(cifstream& s, const lvector& v);
cifstream& operator>>(cifstream& s, const dmatrix& m);
cifstream& operator>>(cifstream& s, const imatrix& m);
cifstream& operator>>(cifstream& s, const lmatrix& m);
cifstream& operator>>(cifstream& s, const d3_array& a);
cifstream& operator>>(cifstream& s, const d4_array& a);
cifstream& operator>>(cifstream& s, const d5_array& a);
cifstream& operator>>(cifstream& s, const d6_array& a);
cifstream& operator>>(cifstream& s, const d7_array& a);
cifstream& operator>>(cifstream& s, const i3_array& a);
cifstream& operator>>(cifstream& s, const i4_array& a);
cifstream& operator>>(cifstream& s, const i5_array& a);

// The values of variable arrays, through the double reader.
cifstream& operator>>(cifstream& s, const dvar_vector& v);
cifstream& operator>>(cifstream& s, const dvar_matrix& m);
cifstream& operator>>(cifstream& s, const dvar3_array& a);
cifstream& operator>>(cifstream& s, const dvar4_array& a);
cifstream& operator>>(cifstream& s, const dvar5_array& a);
cifstream& operator>>(cifstream& s, const dvar6_array& a);
cifstream& operator>>(cifstream& s, const dvar7_array& a);
