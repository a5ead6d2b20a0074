// The lower triangle of a symmetric matrix held as a ragged dmatrix: rows
// 1..n, row j with columns 1..j, so the diagonal element ends each row.
#pragma once

#include "containers/dmatrix.hpp"

class sdmatrix : public dmatrix {
 public:
  sdmatrix() {}
  explicit sdmatrix(int n) { allocate(n); }
  ~sdmatrix() { deallocate(); }

  // Rows 1..n, row j with columns 1..j; n < 1 gives the unallocated state.
  void allocate(int n);
  void deallocate() { dmatrix::deallocate(); }
};
