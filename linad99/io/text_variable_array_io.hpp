// The text form of the variable arrays on standard streams: the values, laid
// out as the constant arrays of the same shape are (a blank before every
// element, a row per line). Reading assigns each value as a variable is
// assigned from a number, so every element read is recorded.
#pragma once

#include <iosfwd>

class dvar3_array;
class dvar4_array;
class dvar5_array;
class dvar6_array;
class dvar7_array;
class dvar_matrix;
class dvar_vector;

// " x1 x2 ... xn" with the values, no line break; an unallocated vector
// writes and reads nothing.
std::ostream& operator<<(std::ostream& s, const dvar_vector& v);
std::istream& operator>>(std::istream& s, const dvar_vector& v);

// A row per line, a line break between rows and none after the last; an
// unallocated matrix writes and reads nothing.
std::ostream& operator<<(std::ostream& s, const dvar_matrix& m);
std::istream& operator>>(std::istream& s, const dvar_matrix& m);

// The slices with a line break between them, none after the last.
std::ostream& operator<<(std::ostream& s, const dvar3_array& a);
std::istream& operator>>(std::istream& s, const dvar3_array& a);

// The 3-dimensional elements with a line break between them, none after the
// last.
std::ostream& operator<<(std::ostream& s, const dvar4_array& a);
std::istream& operator>>(std::istream& s, const dvar4_array& a);

// Every 3-dimensional part, in index order across all levels, with a line
// break between consecutive parts and none after the last: unlike the
// constant arrays, the higher levels add no line breaks of their own.
std::ostream& operator<<(std::ostream& s, const dvar5_array& a);
std::istream& operator>>(std::istream& s, const dvar5_array& a);
std::ostream& operator<<(std::ostream& s, const dvar6_array& a);
std::istream& operator>>(std::istream& s, const dvar6_array& a);
std::ostream& operator<<(std::ostream& s, const dvar7_array& a);
std::istream& operator>>(std::istream& s, const dvar7_array& a);
