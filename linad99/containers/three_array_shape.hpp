// The shape record of every 3-dimensional array: the slice range and the
// count of holders of the slice array beyond the first. All holders point at
// one record; the last holder to go frees the slices, the slice array and this
// record. Made with ordinary new and freed with ordinary delete.
#pragma once

class three_array_shape {
 public:
  unsigned int ncopies;
  int slice_min;
  int slice_max;

  three_array_shape(int sl, int sh) : ncopies(0), slice_min(sl), slice_max(sh) {}

  unsigned int get_ncopies() const { return ncopies; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }
  int slicemin() const { return slice_min; }
  int slicemax() const { return slice_max; }
};
