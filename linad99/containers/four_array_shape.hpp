// The shape record of the 4-dimensional arrays: the range of the first index
// and the count of holders of the element array beyond the first. All holders
// point at one record; the last holder to go frees the elements, the element
// array and this record. Made with ordinary new and freed with ordinary delete.
#pragma once

#include <new>

#include "containers/slice_array.hpp"

class four_array_shape {
 public:
  unsigned int ncopies;
  int hslice_min;
  int hslice_max;

  four_array_shape(int lo, int hi) : ncopies(0), hslice_min(lo), hslice_max(hi) {}

  unsigned int get_ncopies() const { return ncopies; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }
  int hslicemin() const { return hslice_min; }
  int hslicemax() const { return hslice_max; }
};

// As for the 3-dimensional record, but the record pointer comes first in the
// array object, ahead of the element pointer.
template <>
struct slice_record<four_array_shape> {
  static constexpr bool elements_first = false;
  static four_array_shape* make(int lo, int hi, void*) { return new (std::nothrow) four_array_shape(lo, hi); }
  static int lo(const four_array_shape& s) { return s.hslice_min; }
  static int hi(const four_array_shape& s) { return s.hslice_max; }
  template <class Elem>
  static Elem* first(const four_array_shape& s, Elem* t) {
    return t + s.hslice_min;
  }
};
