// An odometer over dim digits, each running from mind to maxd, digit 1 the
// least significant. The Gauss-Hermite integration walks its quadrature grid
// with it: get_offset() gives the linear position of the current digits, and
// depth records the highest digit an increment has reached (dim + 1 on wrap).
#pragma once

#include "containers/ivector.hpp"

class multi_index {
 public:
  multi_index(int min, int max, int dim);

  void initialize();
  ivector& operator()() { return index; }
  int get_depth() const { return depth; }
  void operator++();
  int get_offset() const;

 private:
  int mind;
  int maxd;
  int depth;
  ivector index;
};
