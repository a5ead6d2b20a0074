// Allocating the data objects and reading their values from the data file.
// Every read goes through the comment-skipping reader and is followed by a
// test of the stream: the reader only records a failure in the stream state,
// and a model fitted to values that were never read would report garbage as
// a result, so a short file or a field that is not a number ends the run with
// a message naming the object, the file and what was wrong. Bounds that give
// a negative count end it too, naming the object.
#include "named_objects/data_objects.hpp"

#include <string>

#include "engine/exit_hooks.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "named_objects/data_object_bounds.hpp"
#include "program/ad_comm.hpp"

void check_datafile_pointer(void* p) {
  if (p != nullptr) return;
  ad_fatal(" Error trying to read in model data \n This is usual caused by a missing DAT file \n", 1);
}

namespace {

// The open data file, or null after the missing-file report (whose exit hook
// normally does not return).
cifstream* data_file() {
  check_datafile_pointer(ad_comm::global_datafile);
  return ad_comm::global_datafile;
}

}  // namespace

namespace {

// The field as a message shows it: quoted, cut after a line's worth of
// characters, and with any byte that does not print shown as "?", since the
// file may hold anything.
std::string quoted_field(const std::string& field) {
  const std::size_t shown_length = 40;
  std::string text = "\"";
  for (std::size_t i = 0; i < field.size() && i < shown_length; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    text += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (field.size() > shown_length) text += "...";
  return text + "\"";
}

std::string failure_reason(const cifstream& in) {
  using cause = cifstream::number_failure::cause;
  const cifstream::number_failure& failure = in.first_failure();
  if (in.bad() || failure.why == cause::unreadable) return "the file cannot be read";
  const std::string field = "the field " + quoted_field(failure.field);
  switch (failure.why) {
    case cause::not_a_number:
      return field + (failure.integer ? " is not an integer" : " is not a number");
    case cause::out_of_range:
      return field + (failure.integer ? " is an integer out of range" : " is a number out of range");
    default:
      return "the file ends before all data were read";
  }
}

void report_data_error(cifstream& in, const char* s, const std::string& reason) {
  std::string text = "Error reading data object ";
  text += s ? s : "";
  text += " from data file ";
  text += static_cast<const char*>(in.get_file_name());
  text += ": " + reason + "\n";
  ad_fatal(text, 1);
}

}  // namespace

void check_data_read(cifstream& in, const char* s) {
  if (in.fail()) report_data_error(in, s, failure_reason(in));
}

void check_data_room(cifstream& in, const char* s, long long count) {
  if (count <= 0) return;
  const long long remaining = in.remaining_bytes();
  // Each number takes a byte at least and every one but the last a
  // separator after it: remaining < 2 count - 1, in a form that cannot
  // overflow for the largest counts the bounds give.
  if (remaining >= 0 && (remaining + 1) / 2 < count) {
    report_data_error(in, s, "the file ends before all data were read");
  }
}

namespace {

// Whether there is an element to read; unallocated vectors, rows and slices
// hold none. Counting them could overflow an int.
bool has_elements(const dvector& v) { return v.allocated(); }
bool has_elements(const ivector& v) { return v.allocated(); }

template <class Matrix>
bool any_row_has_elements(const Matrix& m) {
  if (m.get_shape() == nullptr) return false;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    if (has_elements(m.elem(i))) return true;
  }
  return false;
}
bool has_elements(const dmatrix& m) { return any_row_has_elements(m); }
bool has_elements(const imatrix& m) { return any_row_has_elements(m); }

bool has_elements(const d3_array& a) {
  if (!a) return false;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) {
    if (has_elements(a.elem(i))) return true;
  }
  return false;
}

// Before the object s with the bounds b is allocated: the bounds give no
// negative count, and the rest of the data file can hold the elements they
// give. An empty object needs no data file.
template <class... Bounds>
void check_before_allocating(const char* s, const Bounds&... b) {
  const long long count = data_object_bounds::check_counts(s, b...);
  if (count == 0) return;
  if (cifstream* in = data_file()) check_data_room(*in, s, count);
}

// Reads every element of a, which object s names, unless it has none.
template <class Array>
void read_elements(const Array& a, const char* s) {
  if (!has_elements(a)) return;
  cifstream* in = data_file();
  if (in == nullptr) return;
  *in >> a;
  check_data_read(*in, s);
}

}  // namespace

// ---- data_int, data_number ----

void data_int::allocate(const char* s) {
  if (cifstream* in = data_file()) {
    *in >> val;
    check_data_read(*in, s);
  }
  model_name_tag::allocate(s);
}

void data_int::allocate(int n, const char* s) {
  val = n;
  model_name_tag::allocate(s);
}

void data_number::allocate(const char* s) {
  model_name_tag::allocate(s);
  if (cifstream* in = data_file()) {
    *in >> val;
    check_data_read(*in, s);
  }
}

// ---- data_vector, data_ivector ----

void data_vector::allocate(int lb, int ub, const char* s) {
  check_before_allocating(s, lb, ub);
  named_dvector::allocate(lb, ub, s);
  read_elements<dvector>(*this, s);
}

data_vector& data_vector::operator=(double x) {
  named_dvector::operator=(x);
  return *this;
}

data_vector& data_vector::operator=(const dvector& x) {
  named_dvector::operator=(x);
  return *this;
}

void data_ivector::allocate(int lb, int ub, const char* s) {
  check_before_allocating(s, lb, ub);
  named_ivector::allocate(lb, ub, s);
  read_elements<ivector>(*this, s);
}

// ---- data_matrix, data_imatrix ----

void data_matrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

data_matrix& data_matrix::operator=(const dmatrix& x) {
  named_dmatrix::operator=(x);
  return *this;
}

data_matrix& data_matrix::operator=(const double& x) {
  named_dmatrix::operator=(x);
  return *this;
}

void data_imatrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_imatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<imatrix>(*this, s);
}

void data_imatrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s) {
  check_before_allocating(s, nrl, nrh, ncl, nch);
  named_imatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<imatrix>(*this, s);
}

// ---- data_3array ----

void data_3array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch,
                           const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch,
                           const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                           const index_type& nch, const char* s) {
  check_before_allocating(s, sl, sh, nrl, nrh, ncl, nch);
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}
