// Allocation, sharing, release, assignment and whole-vector operations of the
// constant int vector. Its block holds exactly n ints; assignment between
// allocated vectors tests for shared storage before it compares bounds, so a
// view assigned to its own parent is a no-op rather than an error.
#include "containers/ivector.hpp"

#include <algorithm>
#include <climits>
#include <iostream>
#include <new>
#include <string>

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

ivector::ivector(unsigned int n, long* values) {
  allocate(0, static_cast<int>(n) - 1);
  for (int i = 0; i < static_cast<int>(n); ++i) {
    v[i] = static_cast<int>(values[i]);
    std::cout << "Doing the assignment in constructor\n";
  }
}

ivector::ivector(const dvector& dv) {
  allocate(dv.indexmin(), dv.indexmax());
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) v[i] = static_cast<int>(dv(i));
}

ivector::ivector(const preivector& pv) {
  const ivector& parent = *pv.p;
  index_min = pv.lb;
  index_max = pv.ub;
  v = parent.v;
  shape = parent.shape;
  if (shape) {
    shape->incr_ncopies();
  } else {
    std::cerr << "Taking a subvector  of an unallocated ivector\n";
  }
}

void ivector::allocate(int lb, int ub) {
  // The span as the index arithmetic of int sees it, so a range wider than
  // int can count wraps negative and gives the empty vector.
  const int span = static_cast<int>(static_cast<unsigned int>(ub) - static_cast<unsigned int>(lb));
  if (span < 0) {
    allocate();
    return;
  }
  const std::size_t n = static_cast<std::size_t>(span) + 1;
  int* block = new (std::nothrow) int[n];
  if (!block) {
    ad_fatal(" Error trying to allocate memory for ivector\n", 21);
    allocate();
    return;
  }
  shape = new vector_shapex(lb, ub, block);
  index_min = lb;
  index_max = ub;
  v = block - lb;
}

void ivector::allocate(const dvector& t) { allocate(t.indexmin(), t.indexmax()); }

void ivector::safe_allocate(int lb, int ub) {
  if (shape) {
    ad_fatal("trying to allocate an already allocated ivector \n", 1);
    return;
  }
  allocate(lb, ub);
}

void ivector::shallow_copy(const ivector& t) {
  index_min = t.index_min;
  index_max = t.index_max;
  shape = t.shape;
  if (shape) {
    shape->incr_ncopies();
    v = t.v;
  } else {
    v = nullptr;
  }
}

void ivector::deallocate() {
  if (!shape) return;
  if (shape->get_truepointer()) delete[] static_cast<int*>(shape->get_truepointer());
  delete shape;
  shape = nullptr;
  v = nullptr;
}

void ivector::safe_deallocate() {
  if (shape && shape->get_ncopies() != 0) {
    ad_fatal("trying to deallocate a ivector with copies\n", 1);
    return;
  }
  deallocate();
}

void ivector::release_last_holder() {
  if (!v) {
    ad_fatal(" Trying to delete NULL pointer in ~ivector\n", 21);
    return;
  }
  deallocate();
}

ivector& ivector::operator=(const ivector& x) {
  if (!shape) {
    shape = x.shape;
    if (shape) {
      shape->incr_ncopies();
      v = x.v;
    }
    index_min = x.index_min;
    index_max = x.index_max;
    return *this;
  }
  if (v == x.v) return *this;
  if (index_min != x.index_min || index_max != x.index_max) {
    ad_fatal(" Array sizes do not match in ivector operator =(_CONST ivector&)\n", 1);
    return *this;
  }
  for (int i = index_min; i <= index_max; ++i) v[i] = x.v[i];
  return *this;
}

ivector& ivector::operator=(int x) {
  if (!shape) return *this;
  for (int i = index_min; i <= index_max; ++i) v[i] = x;
  return *this;
}

ivector ivector::operator()(const ivector& ind) const {
  ivector result(ind.indexmin(), ind.indexmax());
  for (int i = ind.indexmin(); i <= ind.indexmax(); ++i) result(i) = (*this)(ind(i));
  return result;
}

ivector& ivector::shift(int min) {
  renumber_biased(v, index_min, index_max, shape, min);
  return *this;
}

ivector& ivector::operator++() {
  step_indices(v, index_min, index_max, 1);
  return *this;
}

ivector& ivector::operator--() {
  step_indices(v, index_min, index_max, -1);
  return *this;
}

void ivector::initialize() {
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) v[i] = 0;
}

void ivector::fill_seqadd(int base, int step) {
  if (!shape) return;
  unsigned int value = static_cast<unsigned int>(base);  // wraps like int arithmetic, without overflow
  for (int i = index_min; i <= index_max; ++i) {
    v[i] = static_cast<int>(value);
    value += static_cast<unsigned int>(step);
  }
}

namespace {
// index_max * factor truncated toward zero, held inside the range of int.
int scaled_upper_bound(int upper, double factor) {
  const double t = upper * factor;
  if (!(t > static_cast<double>(INT_MIN))) return INT_MIN;
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(t);
}
}  // namespace

void ivector::reallocate(double factor) {
  if (!shape) return;
  const int lb = index_min;
  const int old_ub = index_max;
  ivector saved(lb, old_ub);
  saved = *this;
  // Give up this handle's share without freeing a block that other holders
  // still use; the last holder frees it as usual.
  if (shape->get_ncopies() != 0) {
    shape->decr_ncopies();
    shape = nullptr;
    v = nullptr;
  } else {
    deallocate();
  }
  allocate(lb, scaled_upper_bound(old_ub, factor));
  // A factor that shrinks the vector keeps only the values that still fit.
  const int top = std::min(old_ub, index_max);
  if (shape && top >= lb) (*this)(lb, top) = saved(lb, top);
}

void clean(ivector& v, int level) {
  for (int i = level + 1; i <= v.indexmax(); ++i) v(i) = 0;
}

void ivector::report_unallocated_access(const char* accessor) {
  ad_fatal(std::string("\nattempting to acces non-allocated ivector in ivector::") + accessor, 1);
}

void ivector::report_index_too_high(int i, const char* accessor) const {
  ad_fatal(std::string("\narray bound exceeded -- index too high in ivector::") + accessor +
               "index value " + std::to_string(i) + " max value " + std::to_string(index_max) +
               "\n\n",
           1);
}

void ivector::report_index_too_low(const char* accessor) {
  ad_fatal(std::string("\narray bound exceeded -- index too low in ivector::") + accessor + "\n", 1);
}
