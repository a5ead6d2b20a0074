// The binary forms of variables, vectors and matrices. Vectors whose
// elements sit in one contiguous block move as one block; longs go through
// a small buffer of 4-byte integers, one chunk at a time, so the file layout
// does not depend on the width of long. Matrices move row by row and test the
// stream after every row, which is where a truncated file is noticed.
#include "io/binary_array_io.hpp"

#include <algorithm>
#include <cstdint>

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"
#include "engine/exit_hooks.hpp"
#include "variables/prevariable.hpp"

static_assert(sizeof(double_and_int) == sizeof(double),
              "a variable's cell must be exactly its 8-byte value to move as a block");

namespace {

// The binary operators take the stream as const (so callers may hold it
// through a const reference); writing and reading change only its state.
uostream& out(const uostream& s) { return const_cast<uostream&>(s); }
uistream& in(const uistream& s) { return const_cast<uistream&>(s); }

// Longs cross the file in chunks of this many 4-byte integers.
constexpr int long_chunk = 512;

// Row by row in the vector form; after each row the stream must be good,
// else text and the exit hook with status 1.
template <class Matrix>
void write_rows(uostream& s, const Matrix& m, int lo, int hi, const char* text) {
  for (int i = lo; i <= hi; ++i) {
    s << m.elem(i);
    if (!s.good()) ad_fatal(text, 1);
  }
}

template <class Matrix>
void read_rows(uistream& s, const Matrix& m, int lo, int hi, const char* text) {
  for (int i = lo; i <= hi; ++i) {
    s >> m.elem(i);
    if (!s.good()) ad_fatal(text, 1);
  }
}

// The parts of a higher array, lowest index first, each in its own form.
template <class Array>
uostream& write_slices(uostream& s, const Array& a) {
  if (!a) return s;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) s << a.elem(i);
  return s;
}

template <class Array>
uistream& read_slices(uistream& s, const Array& a) {
  if (!a) return s;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) s >> a.elem(i);
  return s;
}

}  // namespace

uostream& operator<<(const uostream& s, const prevariable& x) {
  return out(s).write_bytes(&value(x), sizeof(double));
}

uistream& operator>>(const uistream& s, const prevariable& x) {
  double d = 0.0;
  if (in(s).read_bytes(&d, sizeof d)) {
    prevariable target(x);
    target = d;
  }
  return in(s);
}

uostream& operator<<(const uostream& s, const dvector& v) {
  if (!v || v.size() <= 0) return out(s);
  return out(s).write_bytes(v.initpointer(), static_cast<std::streamsize>(v.size()) * sizeof(double));
}

uistream& operator>>(const uistream& s, const dvector& v) {
  if (!v || v.size() <= 0) return in(s);
  return in(s).read_bytes(v.initpointer(), static_cast<std::streamsize>(v.size()) * sizeof(double));
}

uostream& operator<<(const uostream& s, const ivector& v) {
  if (!v || v.size() <= 0) return out(s);
  return out(s).write_bytes(v.get_v() + v.indexmin(), static_cast<std::streamsize>(v.size()) * sizeof(int));
}

uistream& operator>>(const uistream& s, const ivector& v) {
  if (!v || v.size() <= 0) return in(s);
  return in(s).read_bytes(v.get_v() + v.indexmin(), static_cast<std::streamsize>(v.size()) * sizeof(int));
}

uostream& operator<<(const uostream& s, const lvector& v) {
  if (!v || v.size() <= 0) return out(s);
  const int lo = v.indexmin(), hi = v.indexmax();
  // Every element is tested before the first byte goes out, so a refused
  // vector leaves no partial record in the file.
  for (int i = lo; i <= hi; ++i) narrow_to_binary_int(v.elem(i), "operator<<(const uostream&, const lvector&)");
  std::int32_t buffer[long_chunk];
  for (int first = lo; first <= hi; first += long_chunk) {
    const int n = std::min(long_chunk, hi - first + 1);
    for (int k = 0; k < n; ++k) buffer[k] = static_cast<std::int32_t>(v.elem(first + k));
    out(s).write_bytes(buffer, static_cast<std::streamsize>(n) * sizeof(std::int32_t));
  }
  return out(s);
}

uistream& operator>>(const uistream& s, const lvector& v) {
  if (!v || v.size() <= 0) return in(s);
  lvector& target = const_cast<lvector&>(v);
  const int lo = v.indexmin(), hi = v.indexmax();
  std::int32_t buffer[long_chunk];
  for (int first = lo; first <= hi; first += long_chunk) {
    const int n = std::min(long_chunk, hi - first + 1);
    in(s).read_bytes(buffer, static_cast<std::streamsize>(n) * sizeof(std::int32_t));
    const int complete = static_cast<int>(in(s).gcount() / static_cast<std::streamsize>(sizeof(std::int32_t)));
    for (int k = 0; k < complete; ++k) target.elem(first + k) = buffer[k];
    if (complete < n) break;
  }
  return in(s);
}

uostream& operator<<(const uostream& s, const dvar_vector& v) {
  if (!v || v.size() <= 0) return out(s);
  return out(s).write_bytes(v.initpointer(), static_cast<std::streamsize>(v.size()) * sizeof(double));
}

uistream& operator>>(const uistream& s, const dvar_vector& v) {
  if (!v || v.size() <= 0) return in(s);
  return in(s).read_bytes(v.initpointer(), static_cast<std::streamsize>(v.size()) * sizeof(double));
}

uostream& operator<<(const uostream& s, const dmatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    write_rows(out(s), m, m.rowmin(), m.rowmax(), " Error in dmatrix write\n");
  return out(s);
}

uistream& operator>>(const uistream& s, const dmatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    read_rows(in(s), m, m.rowmin(), m.rowmax(), " Error in dmatrix read\n");
  return in(s);
}

uostream& operator<<(const uostream& s, const imatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    write_rows(out(s), m, m.rowmin(), m.rowmax(), " Error in imatrix write\n");
  return out(s);
}

uistream& operator>>(const uistream& s, const imatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    read_rows(in(s), m, m.rowmin(), m.rowmax(), " Error in imatrix read\n");
  return in(s);
}

uostream& operator<<(const uostream& s, const lmatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    write_rows(out(s), m, m.rowmin(), m.rowmax(), " Error in lmatrix write\n");
  return out(s);
}

uistream& operator>>(const uistream& s, const lmatrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    read_rows(in(s), m, m.rowmin(), m.rowmax(), " Error in lmatrix read\n");
  return in(s);
}

uostream& operator<<(const uostream& s, const dvar_matrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    write_rows(out(s), m, m.rowmin(), m.rowmax(), " Error in dvar_matrix write\n");
  return out(s);
}

uistream& operator>>(const uistream& s, const dvar_matrix& m) {
  if (m.get_shape() && m.rowmax() >= m.rowmin())
    read_rows(in(s), m, m.rowmin(), m.rowmax(), " Error in dvar_matrix read\n");
  return in(s);
}

uostream& operator<<(const uostream& s, const d3_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const d3_array& a) { return read_slices(in(s), a); }
uostream& operator<<(const uostream& s, const dvar3_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const dvar3_array& a) { return read_slices(in(s), a); }
uostream& operator<<(const uostream& s, const d4_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const d4_array& a) { return read_slices(in(s), a); }
uostream& operator<<(const uostream& s, const d5_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const d5_array& a) { return read_slices(in(s), a); }
uostream& operator<<(const uostream& s, const d6_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const d6_array& a) { return read_slices(in(s), a); }
uostream& operator<<(const uostream& s, const d7_array& a) { return write_slices(out(s), a); }
uistream& operator>>(const uistream& s, const d7_array& a) { return read_slices(in(s), a); }

// The members of the binary form, for callers that hold the object.
void dvector::write_on(const uostream& s) const { s << *this; }
void dvector::read_from(const uistream& s) { s >> *this; }
void ivector::write_on(const uostream& s) const { s << *this; }
void ivector::read_from(const uistream& s) { s >> *this; }
void lvector::write_on(const uostream& s) const { s << *this; }
void lvector::read_from(const uistream& s) { s >> *this; }
void dvar_vector::write_on(const uostream& s) const { s << *this; }
void dvar_vector::read_from(const uistream& s) { s >> *this; }
void dmatrix::write_on(const uostream& s) const { s << *this; }
void dmatrix::read_from(const uistream& s) { s >> *this; }
void dvar_matrix::write_on(const uostream& s) const { s << *this; }
void dvar_matrix::read_from(const uistream& s) { s >> *this; }
