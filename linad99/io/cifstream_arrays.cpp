// The array readers of the comment-skipping input stream. Each walks its
// container as the text form does and hands every element to the stream's
// scalar reader, which skips comments before each number; the higher arrays
// read their parts one dimension lower. Reading stops at the first element
// that fails: a short file with a huge count then ends at once instead of
// converting an empty field for every element left.
#include "io/cifstream_arrays.hpp"

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/i5_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"
#include "io/cifstream.hpp"
#include "io/text_array_parts.hpp"

namespace {

template <class Vector>
void read_elements(cifstream& s, const Vector& v) {
  if (!v) return;
  Vector& target = const_cast<Vector&>(v);
  for (int i = v.indexmin(); i <= v.indexmax() && !s.fail(); ++i) s >> target.elem(i);
}

template <class Matrix>
void read_rows(cifstream& s, const Matrix& m) {
  if (!m.get_shape()) return;
  for (int i = m.rowmin(); i <= m.rowmax() && !s.fail(); ++i) s >> m.elem(i);
}

}  // namespace

cifstream& operator>>(cifstream& s, const dvector& v) {
  read_elements(s, v);
  return s;
}

cifstream& operator>>(cifstream& s, const ivector& v) {
  read_elements(s, v);
  return s;
}

cifstream& operator>>(cifstream& s, const lvector& v) {
  read_elements(s, v);
  return s;
}

cifstream& operator>>(cifstream& s, const dmatrix& m) {
  read_rows(s, m);
  return s;
}

cifstream& operator>>(cifstream& s, const imatrix& m) {
  read_rows(s, m);
  return s;
}

cifstream& operator>>(cifstream& s, const lmatrix& m) {
  read_rows(s, m);
  return s;
}

cifstream& operator>>(cifstream& s, const d3_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const d4_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const d5_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const d6_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const d7_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const i3_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const i4_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const i5_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar_vector& v) {
  if (!v) return s;
  for (int i = v.indexmin(); i <= v.indexmax() && !s.fail(); ++i) s >> v.elem_value(i);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar_matrix& m) {
  read_rows(s, m);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar3_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar4_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar5_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar6_array& a) {
  read_text_slices(s, a);
  return s;
}

cifstream& operator>>(cifstream& s, const dvar7_array& a) {
  read_text_slices(s, a);
  return s;
}
