// The way every elementwise function of df1b2 vectors builds its result:
// elements without blocks, each then given the block of the temporary that
// one recorded scalar operation produced, so that no block is copied and no
// assignment is recorded. The temporary goes before the next element is made.
#pragma once

#include "df1b2/df1b2vector.hpp"

// The vector over lb..ub (empty when ub < lb) whose element i is element(i).
template <class Element>
df1b2vector elementwise_result(int lb, int ub, Element element) {
  df1b2vector z;
  z.noallocate(lb, ub);
  for (int i = lb; i <= ub; ++i) z(i) = element(i);
  return z;
}
