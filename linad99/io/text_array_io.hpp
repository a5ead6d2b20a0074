// The text form of the constant and integer arrays on standard streams: what
// the framework prints into parameter and report files and reads back. Every
// element is preceded by one blank and written with the width, precision,
// flags and fill the stream had when the array started, so a width set by
// the caller applies to each element. Rows and slices end lines as noted.
#pragma once

#include <iosfwd>

class d3_array;
class d4_array;
class d5_array;
class d6_array;
class d7_array;
class dmatrix;
class dvector;
class i3_array;
class i4_array;
class i5_array;
class imatrix;
class ivector;
class lmatrix;
class lvector;

// Vectors: " x1 x2 ... xn", no line break. Integers go through the long
// inserter. An unallocated vector writes nothing.
std::ostream& operator<<(std::ostream& s, const dvector& v);
std::ostream& operator<<(std::ostream& s, const ivector& v);
std::ostream& operator<<(std::ostream& s, const lvector& v);

// Matrices: one row per line, a line break between rows and none after the
// last; an unallocated matrix writes nothing.
std::ostream& operator<<(std::ostream& s, const dmatrix& m);
std::ostream& operator<<(std::ostream& s, const imatrix& m);
std::ostream& operator<<(std::ostream& s, const lmatrix& m);

// d3_array: its slices with a line break between them, none after the last,
// so every row of every slice is one line and no blank line parts slices.
std::ostream& operator<<(std::ostream& s, const d3_array& a);
// d4_array: each 3-dimensional element followed by a line break, the last too.
std::ostream& operator<<(std::ostream& s, const d4_array& a);
// d5_array to d7_array: each element one level down followed by one more
// line break, so a 5-dimensional array ends every 3-dimensional part with a
// line break and every 4-dimensional element with a second one, and so on up.
std::ostream& operator<<(std::ostream& s, const d5_array& a);
std::ostream& operator<<(std::ostream& s, const d6_array& a);
std::ostream& operator<<(std::ostream& s, const d7_array& a);

// Integer higher arrays: the elements one level down with a line break
// between them, none after the last. An unallocated element writes nothing
// but keeps its line breaks, so an empty slice shows as an empty line.
std::ostream& operator<<(std::ostream& s, const i3_array& a);
std::ostream& operator<<(std::ostream& s, const i4_array& a);
std::ostream& operator<<(std::ostream& s, const i5_array& a);

// Input fills existing elements in increasing index order, last index
// fastest, with the standard extractor of the element type (double, int,
// long); any white space separates values and line breaks mean nothing.
// Unallocated arrays, rows and slices read nothing. A failed extraction
// stays in the stream's state, and the remaining elements read nothing.
std::istream& operator>>(std::istream& s, const dvector& v);
std::istream& operator>>(std::istream& s, const ivector& v);
std::istream& operator>>(std::istream& s, const lvector& v);
std::istream& operator>>(std::istream& s, const dmatrix& m);
std::istream& operator>>(std::istream& s, const imatrix& m);
std::istream& operator>>(std::istream& s, const lmatrix& m);
std::istream& operator>>(std::istream& s, const d3_array& a);
std::istream& operator>>(std::istream& s, const d4_array& a);
std::istream& operator>>(std::istream& s, const d5_array& a);
std::istream& operator>>(std::istream& s, const d6_array& a);
std::istream& operator>>(std::istream& s, const d7_array& a);
std::istream& operator>>(std::istream& s, const i3_array& a);
std::istream& operator>>(std::istream& s, const i4_array& a);
std::istream& operator>>(std::istream& s, const i5_array& a);
