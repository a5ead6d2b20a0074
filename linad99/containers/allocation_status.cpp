// The walks behind sub_unallocated. Every nested container is tested the
// same way: itself, then each component's own walk in index order, so a
// 4-dimensional array visits each 3-dimensional element, then that
// element's slice matrices, each followed by its rows.
#include "containers/allocation_status.hpp"

namespace {

template <class Nested>
int walk(const Nested& x) {
  if (!allocated(x)) return 1;
  // A wide counter, so that an upper bound of INT_MAX ends the loop.
  const long long lo = x.indexmin();
  const long long hi = x.indexmax();
  for (long long i = lo; i <= hi; ++i)
    if (sub_unallocated(x.elem(static_cast<int>(i)))) return 1;
  return 0;
}

}  // namespace

int sub_unallocated(const dmatrix& x) { return walk(x); }
int sub_unallocated(const imatrix& x) { return walk(x); }
int sub_unallocated(const dvar_matrix& x) { return walk(x); }
int sub_unallocated(const d3_array& x) { return walk(x); }
int sub_unallocated(const i3_array& x) { return walk(x); }
int sub_unallocated(const dvar3_array& x) { return walk(x); }
int sub_unallocated(const d4_array& x) { return walk(x); }
int sub_unallocated(const i4_array& x) { return walk(x); }
int sub_unallocated(const dvar4_array& x) { return walk(x); }
int sub_unallocated(const d5_array& x) { return walk(x); }
int sub_unallocated(const dvar5_array& x) { return walk(x); }
