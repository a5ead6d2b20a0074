// Allocating the data objects and reading their values from the data file.
// Every read goes through the comment-skipping reader and is followed by a
// test of the stream: the reader only records a failure in the stream state,
// and a model fitted to values that were never read would report garbage as
// a result, so a short file or a field that is not a number ends the run with
// a message naming the object and the file.
#include "program/data_objects.hpp"

#include <string>

#include "engine/exit_hooks.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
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

// At the end of the file the reader fails with the end-of-file bit set, on a
// field it cannot convert without it.
void check_data_read(cifstream& in, const char* s) {
  if (!in.fail()) return;
  std::string text = "Error reading data object ";
  text += s ? s : "";
  text += " from data file ";
  text += static_cast<const char*>(in.get_file_name());
  text += in.eof() ? ": the file ends before all data were read\n" : ": a field is not a number\n";
  ad_fatal(text, 1);
}

namespace {

// Elements to be read; unallocated vectors, rows and slices count none.
int element_count(const dvector& v) { return v.allocated() ? v.indexmax() - v.indexmin() + 1 : 0; }
int element_count(const ivector& v) { return v.allocated() ? v.indexmax() - v.indexmin() + 1 : 0; }

template <class Matrix>
int row_element_count(const Matrix& m) {
  if (m.get_shape() == nullptr) return 0;
  int n = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) n += element_count(m.elem(i));
  return n;
}
int element_count(const dmatrix& m) { return row_element_count(m); }
int element_count(const imatrix& m) { return row_element_count(m); }

int element_count(const d3_array& a) {
  if (!a) return 0;
  int n = 0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) n += element_count(a.elem(i));
  return n;
}

// Reads every element of a, which object s names, unless it has none: an
// empty object needs no data file.
template <class Array>
void read_elements(const Array& a, const char* s) {
  if (element_count(a) == 0) return;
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
  named_ivector::allocate(lb, ub, s);
  read_elements<ivector>(*this, s);
}

// ---- data_matrix, data_imatrix ----

void data_matrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  named_dmatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<dmatrix>(*this, s);
}

void data_matrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s) {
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
  named_imatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<imatrix>(*this, s);
}

void data_imatrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s) {
  named_imatrix::allocate(nrl, nrh, ncl, nch, s);
  read_elements<imatrix>(*this, s);
}

// ---- data_3array ----

void data_3array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch,
                           const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch,
                           const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}

void data_3array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                           const index_type& nch, const char* s) {
  named_d3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d3_array>(*this, s);
}
