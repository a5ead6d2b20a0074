// Text output and input of the constant and integer arrays of three to
// seven dimensions, built on the forms one dimension lower. A d3_array or an
// integer array separates its parts by line breaks; from four dimensions up
// the real arrays end every part with one, so each level adds a blank line.
#include <istream>
#include <ostream>

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/i5_array.hpp"
#include "io/text_array_io.hpp"
#include "io/text_array_parts.hpp"

std::ostream& operator<<(std::ostream& s, const d3_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::ostream& operator<<(std::ostream& s, const d4_array& a) {
  write_text_slices(s, a, line_breaks::after_each_part);
  return s;
}

std::ostream& operator<<(std::ostream& s, const d5_array& a) {
  write_text_slices(s, a, line_breaks::after_each_part);
  return s;
}

std::ostream& operator<<(std::ostream& s, const d6_array& a) {
  write_text_slices(s, a, line_breaks::after_each_part);
  return s;
}

std::ostream& operator<<(std::ostream& s, const d7_array& a) {
  write_text_slices(s, a, line_breaks::after_each_part);
  return s;
}

std::ostream& operator<<(std::ostream& s, const i3_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::ostream& operator<<(std::ostream& s, const i4_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::ostream& operator<<(std::ostream& s, const i5_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::istream& operator>>(std::istream& s, const d3_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const d4_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const d5_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const d6_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const d7_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const i3_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const i4_array& a) {
  read_text_slices(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const i5_array& a) {
  read_text_slices(s, a);
  return s;
}
