// Text output and input of the constant vectors and matrices. A vector
// writes a blank (at width 0) before each element and then the element with
// the format the stream had on entry; the integer vector puts that format
// back after each element as well. Matrices print a row per line.
#include "io/text_array_io.hpp"

#include <istream>
#include <ostream>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"
#include "io/text_array_parts.hpp"

namespace {

template <class Vector>
void read_text_elements(std::istream& s, const Vector& v) {
  Vector& target = const_cast<Vector&>(v);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) s >> target.elem(i);
}

// The rows of a matrix that has its row array.
template <class Matrix>
void write_text_rows(std::ostream& s, const Matrix& m) {
  write_text_parts(s, m.rowmin(), m.rowmax(), line_breaks::between_parts,
                   [&](int i) -> decltype(auto) { return m.elem(i); });
}

template <class Matrix>
void read_text_rows(std::istream& s, const Matrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) s >> m.elem(i);
}

}  // namespace

std::ostream& operator<<(std::ostream& s, const dvector& v) {
  if (!v) return s;
  write_text_elements(s, v.indexmin(), v.indexmax(), after_element::leave_format,
                      [&](int i) { return v.elem(i); });
  return s;
}

std::ostream& operator<<(std::ostream& s, const ivector& v) {
  if (!v) return s;
  write_text_elements(s, v.indexmin(), v.indexmax(), after_element::restore_format,
                      [&](int i) { return static_cast<long>(v.elem(i)); });
  return s;
}

std::ostream& operator<<(std::ostream& s, const lvector& v) {
  if (!v) return s;
  write_text_elements(s, v.indexmin(), v.indexmax(), after_element::leave_format,
                      [&](int i) { return v.elem(i); });
  return s;
}

std::istream& operator>>(std::istream& s, const dvector& v) {
  if (!v) return s;
  read_text_elements(s, v);
  return s;
}

std::istream& operator>>(std::istream& s, const ivector& v) {
  if (!v) return s;
  read_text_elements(s, v);
  return s;
}

std::istream& operator>>(std::istream& s, const lvector& v) {
  if (!v) return s;
  read_text_elements(s, v);
  return s;
}

std::ostream& operator<<(std::ostream& s, const dmatrix& m) {
  if (m.get_shape()) write_text_rows(s, m);
  return s;
}

std::ostream& operator<<(std::ostream& s, const imatrix& m) {
  if (m.get_shape()) write_text_rows(s, m);
  return s;
}

std::ostream& operator<<(std::ostream& s, const lmatrix& m) {
  if (m.get_shape()) write_text_rows(s, m);
  return s;
}

std::istream& operator>>(std::istream& s, const dmatrix& m) {
  if (m.get_shape()) read_text_rows(s, m);
  return s;
}

std::istream& operator>>(std::istream& s, const imatrix& m) {
  if (m.get_shape()) read_text_rows(s, m);
  return s;
}

std::istream& operator>>(std::istream& s, const lmatrix& m) {
  if (m.get_shape()) read_text_rows(s, m);
  return s;
}

// The members of the text form, for callers that hold the object.
void dvector::write_on(std::ostream& s) const { s << *this; }
void dvector::read_from(std::istream& s) { s >> *this; }
void ivector::write_on(std::ostream& s) const { s << *this; }
void ivector::read_from(std::istream& s) { s >> *this; }
void lvector::write_on(std::ostream& s) const { s << *this; }
void lvector::read_from(std::istream& s) { s >> *this; }
void dmatrix::write_on(std::ostream& s) const { s << *this; }
void dmatrix::read_from(std::istream& s) { s >> *this; }
