// Allocating the higher-dimensional data arrays and reading their elements.
// The data file must be open before the array is made; after the read the
// stream is tested as for every data object, so a short file or a field that
// is not a number ends the run rather than leaving values unread, and bounds
// that give a negative count, or more elements than the rest of the file can
// hold, end it before anything is allocated.
#include "named_objects/data_higher_arrays.hpp"

#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "named_objects/data_object_bounds.hpp"
#include "named_objects/data_objects.hpp"
#include "program/ad_comm.hpp"

namespace {

// The open data file; a missing one has been reported (the exit hook does
// not normally return, and null is given back when it does).
cifstream* open_data_file() {
  check_datafile_pointer(ad_comm::global_datafile);
  return ad_comm::global_datafile;
}

// Before the object s with the bounds b is allocated: the bounds give no
// negative count, and the rest of in can hold the elements they give.
template <class... Bounds>
void check_before_allocating(cifstream* in, const char* s, const Bounds&... b) {
  const long long count = data_object_bounds::check_counts(s, b...);
  if (in != nullptr) check_data_room(*in, s, count);
}

// Reads the elements of a, which object s names.
template <class Array>
void read_elements(cifstream* in, const Array& a, const char* s) {
  if (in == nullptr) return;
  *in >> a;
  check_data_read(*in, s);
}

}  // namespace

void data_3iarray::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, sl, sh, nrl, nrh, ncl, nch);
  named_i3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<i3_array>(in, *this, s);
}

void data_3iarray::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh,
                            const index_type& ncl, const index_type& nch, const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, sl, sh, nrl, nrh, ncl, nch);
  named_i3_array::allocate(sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<i3_array>(in, *this, s);
}

void data_4array::allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch,
                           const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  named_d4_array::allocate(hsl, hsu, sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d4_array>(in, *this, s);
}

void data_4array::allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl,
                           const index_type& sh, const index_type& nrl, const index_type& nrh,
                           const index_type& ncl, const index_type& nch, const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  named_d4_array::allocate(hsl, hsu, sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d4_array>(in, *this, s);
}

void data_5array::allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                           int nch, const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  named_d5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d5_array>(in, *this, s);
}

void data_5array::allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl,
                           const index_type& hsu, const index_type& sl, const index_type& sh,
                           const index_type& nrl, const index_type& nrh, const index_type& ncl,
                           const index_type& nch, const char* s) {
  cifstream* in = open_data_file();
  check_before_allocating(in, s, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  named_d5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch, s);
  read_elements<d5_array>(in, *this, s);
}
