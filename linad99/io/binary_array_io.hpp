// Binary forms of the library's variables and arrays on the binary streams:
// the elements' raw bytes in increasing index order, row after row, with no
// header, bounds or count. A reader must already hold a container of the
// right shape and fills its existing elements. Values of variable arrays are
// read into place without recording; a scalar variable's read is a recorded
// assignment. An unallocated or empty container writes and reads nothing.
#pragma once

#include "io/binary_streams.hpp"

class d3_array;
class d4_array;
class d5_array;
class d6_array;
class d7_array;
class dmatrix;
class dvar3_array;
class dvar_matrix;
class dvar_vector;
class dvector;
class imatrix;
class ivector;
class lmatrix;
class lvector;
class prevariable;

// The 8-byte value.
uostream& operator<<(const uostream& s, const prevariable& x);
// Reads 8 bytes and assigns them with the recorded assignment of a double;
// after a short read the variable is left as it was and nothing is recorded.
uistream& operator>>(const uistream& s, const prevariable& x);

// Vectors: 8-byte doubles, 4-byte ints, longs as 4 bytes (a value that does
// not fit ends the run with status 1 before anything is written), the values
// of a variable vector as 8-byte doubles. The stream state is not tested;
// after a short read the state tells the caller, and an lvector element is
// only changed when all its 4 bytes were read.
uostream& operator<<(const uostream& s, const dvector& v);
uistream& operator>>(const uistream& s, const dvector& v);
uostream& operator<<(const uostream& s, const ivector& v);
uistream& operator>>(const uistream& s, const ivector& v);
uostream& operator<<(const uostream& s, const lvector& v);
uistream& operator>>(const uistream& s, const lvector& v);
uostream& operator<<(const uostream& s, const dvar_vector& v);
uistream& operator>>(const uistream& s, const dvar_vector& v);

// Matrices: row by row, each row in its vector form. After each row the
// stream must still be good, else " Error in dmatrix write\n" (read,
// and the same for imatrix and lmatrix) and the exit hook with status 1.
uostream& operator<<(const uostream& s, const dmatrix& m);
uistream& operator>>(const uistream& s, const dmatrix& m);
uostream& operator<<(const uostream& s, const imatrix& m);
uistream& operator>>(const uistream& s, const imatrix& m);
uostream& operator<<(const uostream& s, const lmatrix& m);
uistream& operator>>(const uistream& s, const lmatrix& m);
// The same, row by row as variable vectors, with " Error in dvar_matrix
// write\n" or " Error in dvar_matrix read\n" when a row leaves the stream
// failed; an unallocated matrix writes and reads nothing.
uostream& operator<<(const uostream& s, const dvar_matrix& m);
uistream& operator>>(const uistream& s, const dvar_matrix& m);

// Higher arrays: their parts one dimension lower, back to back, down to the
// matrices, whose row test is the only one; unallocated parts are skipped.
uostream& operator<<(const uostream& s, const d3_array& a);
uistream& operator>>(const uistream& s, const d3_array& a);
uostream& operator<<(const uostream& s, const dvar3_array& a);
uistream& operator>>(const uistream& s, const dvar3_array& a);
uostream& operator<<(const uostream& s, const d4_array& a);
uistream& operator>>(const uistream& s, const d4_array& a);
uostream& operator<<(const uostream& s, const d5_array& a);
uistream& operator>>(const uistream& s, const d5_array& a);
uostream& operator<<(const uostream& s, const d6_array& a);
uistream& operator>>(const uistream& s, const d6_array& a);
uostream& operator<<(const uostream& s, const d7_array& a);
uistream& operator>>(const uistream& s, const d7_array& a);
