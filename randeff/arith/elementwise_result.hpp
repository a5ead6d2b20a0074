// The way every elementwise function of df1b2 vectors builds its result:
// elements without blocks, each then given the block of the temporary that
// one recorded scalar operation produced, so that no block is copied and no
// assignment is recorded. The temporary goes before the next element is made.
#pragma once

#include "df1b2/df1b2vector.hpp"

// The vector over lb..ub whose element i is element(i); when ub < lb, an
// unallocated vector with bounds lb..lb - 1.
template <class Element>
df1b2vector elementwise_result(int lb, int ub, Element element) {
  df1b2vector z;
  if (ub < lb) {
    z.index_min = lb;
    z.index_max = lb - 1;
    return z;
  }
  z.noallocate(lb, ub);
  for (int i = lb; i <= ub; ++i) z(i) = element(i);
  return z;
}

// Over x's range (x a df1b2vector or a dvector), element i: op(x(i)).
template <class Vector, class Op>
df1b2vector elementwise_over(const Vector& x, Op op) {
  return elementwise_result(x.indexmin(), x.indexmax(), [&](int i) { return op(x(i)); });
}
