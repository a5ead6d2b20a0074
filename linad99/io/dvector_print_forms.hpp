// Two further text forms of a real vector, picked by wrapping the vector:
// s << column_print(v) writes one value per line, s << zero_print(v) writes
// the values on one line with zeros kept short. Both write the values with
// the stream's formatting as it stands, like any double.
#pragma once

#include <iosfwd>

#include "io/print_selectors.hpp"

pre_column_print column_print(const dvector& v);
pre_zero_print zero_print(const dvector& v);

// Each element followed by a line break, the last included; an empty vector
// writes nothing.
std::ostream& operator<<(std::ostream& s, const pre_column_print& p);
// Each element followed by one blank; an element equal to 0 (either sign)
// is written as "0 ". No line break.
std::ostream& operator<<(std::ostream& s, const pre_zero_print& p);
