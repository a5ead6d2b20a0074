// Data arrays of higher dimension: the integer 3-dimensional array and the
// 4- and 5-dimensional arrays of reals. Like the other data objects they
// take their shape from allocate and their values from the model's data
// file, every element in storage order (outermost index slowest, last index
// fastest), so objects read in declaration order consume the file in turn.
// A missing data file stops the run before anything is allocated.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/index_type.hpp"
#include "named_objects/named_higher_arrays.hpp"

class data_3iarray : public named_i3_array {
 public:
  data_3iarray() = default;
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                const index_type& nch, const char* s);
};

class data_4array : public named_d4_array {
 public:
  data_4array() = default;
  void allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch,
                const char* s);
};

class data_5array : public named_d5_array {
 public:
  data_5array() = default;
  void allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch,
                const char* s);
  void allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
};
