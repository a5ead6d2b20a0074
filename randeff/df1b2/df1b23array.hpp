// Three-dimensional arrays of df1b2variables: slices are df1b2matrices. The
// slice array is shared by copies and destroyed with the last of them.
#pragma once

#include "df1b2/df1b2matrix.hpp"

class df1b23array {
 public:
  int index_min = 1;
  int index_max = 0;
  // Biased: slice i is v[i]; null while unallocated.
  df1b2matrix* v = nullptr;

  df1b23array() = default;
  // Slices sl..sh, each with rows nrl..nrh over columns ncl..nch.
  df1b23array(int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Shares a's slices.
  df1b23array(const df1b23array& a);
  ~df1b23array();
  df1b23array& operator=(const df1b23array&) = delete;

  int allocated() const { return v != nullptr; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  df1b2matrix& operator()(int i) const {
    check_df1b2_index("df1b23array", i, index_min, index_max);
    return v[i];
  }
  df1b2matrix& operator[](int i) const { return (*this)(i); }
  df1b2vector& operator()(int i, int j) const { return (*this)(i)(j); }
  df1b2variable& operator()(int i, int j, int k) const { return (*this)(i)(j)(k); }

 private:
  shared_elements<df1b2matrix>* slices_ = nullptr;
};
