// The formatting state of a text output stream, taken when an array starts
// printing and put back before each of its parts. A standard inserter resets
// the field width to 0 after every number, so without this a width set by the
// caller would reach only the first element of an array.
#pragma once

#include <ostream>

class saved_text_format {
 public:
  explicit saved_text_format(const std::ostream& s)
      : width(s.width()), precision(s.precision()), flags(s.flags()), fill(s.fill()) {}

  void restore(std::ostream& s) const {
    s.width(width);
    s.precision(precision);
    s.flags(flags);
    s.fill(fill);
  }

 private:
  std::streamsize width;
  std::streamsize precision;
  std::ios_base::fmtflags flags;
  char fill;
};
