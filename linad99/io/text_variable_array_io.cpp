// Text output and input of the variable arrays. Values are written through
// the scalar variable's inserter and read through its extractor, which
// records an assignment from a number for every element; the layout is that
// of the constant arrays, built one dimension lower at each level.
#include "io/text_variable_array_io.hpp"

#include <istream>
#include <ostream>

#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "io/text_array_parts.hpp"

namespace {

// The 3-dimensional parts of a variable array of five or more dimensions,
// joined across levels: a line break before every part but the first, which
// first tracks; an unallocated level has no parts.
void write_3d_parts(std::ostream& s, const dvar3_array& a, bool& first, const saved_text_format& format) {
  if (!first) s << std::endl;
  first = false;
  format.restore(s);
  s << a;
}

template <class Array>
void write_3d_parts(std::ostream& s, const Array& a, bool& first, const saved_text_format& format) {
  if (!a) return;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) write_3d_parts(s, a.elem(i), first, format);
}

template <class Array>
void write_joined_3d_parts(std::ostream& s, const Array& a) {
  const saved_text_format format(s);
  bool first = true;
  write_3d_parts(s, a, first, format);
}

}  // namespace

std::ostream& operator<<(std::ostream& s, const dvar_vector& v) {
  if (!v) return s;
  write_text_elements(s, v.indexmin(), v.indexmax(), after_element::leave_format,
                      [&](int i) { return v.elem(i); });
  return s;
}

std::istream& operator>>(std::istream& s, const dvar_vector& v) {
  if (!v) return s;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) s >> v.elem(i);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar_matrix& m) {
  if (!m) return s;
  write_text_parts(s, m.rowmin(), m.rowmax(), line_breaks::between_parts,
                   [&](int i) -> decltype(auto) { return m.elem(i); });
  return s;
}

std::istream& operator>>(std::istream& s, const dvar_matrix& m) {
  if (!m) return s;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) s >> m.elem(i);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar3_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::istream& operator>>(std::istream& s, const dvar3_array& a) {
  read_text_slices(s, a);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar4_array& a) {
  write_text_slices(s, a, line_breaks::between_parts);
  return s;
}

std::istream& operator>>(std::istream& s, const dvar4_array& a) {
  read_text_slices(s, a);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar5_array& a) {
  write_joined_3d_parts(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const dvar5_array& a) {
  read_text_slices(s, a);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar6_array& a) {
  write_joined_3d_parts(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const dvar6_array& a) {
  read_text_slices(s, a);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dvar7_array& a) {
  write_joined_3d_parts(s, a);
  return s;
}

std::istream& operator>>(std::istream& s, const dvar7_array& a) {
  read_text_slices(s, a);
  return s;
}

// The members of the text form, for callers that hold the object.
void dvar_vector::write_on(std::ostream& s) const { s << *this; }
void dvar_vector::read_from(std::istream& s) { s >> *this; }
void dvar_matrix::write_on(std::ostream& s) const { s << *this; }
void dvar_matrix::read_from(std::istream& s) { s >> *this; }
