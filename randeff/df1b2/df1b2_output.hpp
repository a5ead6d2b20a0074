// Text output of the second-order types: values only, in the stream's format.
#pragma once

#include <ostream>

class df1b2variable;
class df1b2vector;
class df1b2matrix;
class init_df1b2vector;

// The value.
std::ostream& operator<<(std::ostream& s, const df1b2variable& x);
// Each element's value followed by a blank.
std::ostream& operator<<(std::ostream& s, const df1b2vector& x);
std::ostream& operator<<(std::ostream& s, const init_df1b2vector& x);
// Each row as a vector, then one more blank, rows separated by line ends
// (none after the last).
std::ostream& operator<<(std::ostream& s, const df1b2matrix& x);
