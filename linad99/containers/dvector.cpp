// Allocation, sharing, release, assignment and whole-vector operations of the
// constant double vector. A block holds one cell beyond index_max that is
// never used; the vector_shapex record keeps the address to free. Fatal
// errors go through the exit hook; copies and views of empty vectors only warn.
#include "containers/dvector.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "engine/exit_hooks.hpp"

dvector::dvector(int lb, int ub) {
  if (ub >= lb) {
    allocate(lb, ub);
  } else {
    allocate();
  }
}

dvector::dvector(unsigned int n, double* values) {
  allocate(0, static_cast<int>(n) - 1);
  for (int i = 0; i < static_cast<int>(n); ++i) {
    v[i] = values[i];
    std::cout << "Doing the assignment in constructor\n";
  }
}

dvector::dvector(const ivector& iv) {
  allocate(iv.indexmin(), iv.indexmax());
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) v[i] = iv(i);
}

// An lvector keeps its bounds only in its shape record, so an unallocated one
// has none to read and gives an unallocated vector.
dvector::dvector(const lvector& lv) {
  if (!lv) {
    allocate();
    return;
  }
  allocate(lv.indexmin(), lv.indexmax());
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) v[i] = static_cast<double>(lv(i));
}

dvector::dvector(const predvector& pv) {
  const dvector& parent = *pv.p;
  v = parent.v;
  index_min = pv.lb;
  index_max = pv.ub;
  shape = parent.shape;
  if (shape) {
    shape->incr_ncopies();
  } else {
    std::cerr << "Taking a subvector  of an unallocated dvector\n";
  }
}

void dvector::allocate(int lb, int ub) {
  if (ub < lb) {
    allocate();
    return;
  }
  // The span as the index arithmetic of int sees it: a range wider than int
  // can count wraps negative and is refused.
  const int span = static_cast<int>(static_cast<unsigned int>(ub) - static_cast<unsigned int>(lb));
  if (span < 0) {
    ad_fatal("Error in dvector constructor max index must be >= minindex\nminindex = " +
                 std::to_string(lb) + " maxindex = " + std::to_string(ub) + "\n",
             1);
    allocate();
    return;
  }
  const std::size_t n = static_cast<std::size_t>(span) + 1;
  double* block = new (std::nothrow) double[n + 1];
  if (!block) {
    ad_fatal(" Error trying to allocate memory for dvector\n", 21);
    allocate();
    return;
  }
  shape = new vector_shapex(lb, ub, block);
  index_min = lb;
  index_max = ub;
  v = block - lb;
}

void dvector::safe_allocate(int lb, int ub) {
  if (shape) {
    ad_fatal("trying to allocate an already allocated dvector \n", 1);
    return;
  }
  allocate(lb, ub);
}

void dvector::allocatec(const dvector& t) {
  if (shape) {
    std::cerr << "Trying to alocate to an already allocated dvector\n";
    return;
  }
  shape = t.shape;
  if (shape) shape->incr_ncopies();
  v = t.v;
  index_min = t.index_min;
  index_max = t.index_max;
}

void dvector::shallow_copy(const dvector& t) {
  v = t.v;
  index_min = t.index_min;
  index_max = t.index_max;
  shape = t.shape;
  if (shape) {
    shape->incr_ncopies();
  } else {
    report_copy_of_unallocated();
  }
}

void dvector::deallocate() {
  if (!shape) return;
  if (shape->get_truepointer()) {
    delete[] static_cast<double*>(shape->get_truepointer());
  } else {
    std::cerr << "error in dvector shape not zero but v=0\n";
  }
  delete shape;
  shape = nullptr;
  v = nullptr;
}

void dvector::safe_deallocate() {
  if (shape && shape->get_ncopies() != 0) {
    ad_fatal("trying to deallocate a dvector with copies\n", 1);
    return;
  }
  deallocate();
}

void dvector::release_last_holder() {
  if (!v) {
    ad_fatal(" Trying to delete NULL pointer in ~dvector\n", 21);
    return;
  }
  deallocate();
}

dvector& dvector::operator=(const dvector& x) {
  if (!shape) {
    shape = x.shape;
    if (shape) shape->incr_ncopies();
    v = x.v;
    index_min = x.index_min;
    index_max = x.index_max;
    return *this;
  }
  if (index_min != x.index_min || index_max != x.index_max) {
    ad_fatal("Index bounds do not match in dvector& operator = (_CONST dvector&)\n", 1);
    return *this;
  }
  if (v != x.v) {
    std::memmove(v + index_min, x.v + index_min, sizeof(double) * static_cast<std::size_t>(size()));
  }
  return *this;
}

dvector& dvector::operator=(double x) {
  if (!shape) return *this;
  for (int i = index_min; i <= index_max; ++i) v[i] = x;
  return *this;
}

dvector dvector::operator()(const ivector& ind) const {
  dvector result(ind.indexmin(), ind.indexmax());
  for (int i = ind.indexmin(); i <= ind.indexmax(); ++i) result(i) = (*this)(ind(i));
  return result;
}

dvector dvector::operator()(const lvector& ind) const {
  if (!ind) return dvector();
  dvector result(ind.indexmin(), ind.indexmax());
  for (int i = ind.indexmin(); i <= ind.indexmax(); ++i) {
    result(i) = (*this)(static_cast<int>(ind(i)));
  }
  return result;
}

dvector& dvector::shift(int min) {
  renumber_biased(v, index_min, index_max, shape, min);
  return *this;
}

dvector& dvector::operator++() {
  step_indices(v, index_min, index_max, 1);
  return *this;
}

dvector& dvector::operator--() {
  step_indices(v, index_min, index_max, -1);
  return *this;
}

void dvector::initialize() {
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) v[i] = 0.0;
}

void dvector::fill_seqadd(double base, double step) {
  if (!shape) return;
  // The offset is a running sum of steps, not k * step, so the values agree
  // bit for bit with a loop that adds the step each time.
  double offset = 0.0;
  for (int i = index_min; i <= index_max; ++i) {
    v[i] = base + offset;
    offset += step;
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

void dvector::reallocate(double factor) {
  if (!shape) return;
  const int lb = index_min;
  const int old_ub = index_max;
  dvector saved(lb, old_ub);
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

void dvector::report_index_too_high(int i, const char* accessor) const {
  ad_fatal(std::string("array bound exceeded -- index too high in dvector::") + accessor +
               "\n index value is " + std::to_string(i) + " indexmax() is " +
               std::to_string(index_max) + "\n",
           1);
}

void dvector::report_index_too_low(int i, const char* accessor) const {
  ad_fatal(std::string("array bound exceeded -- index too low in dvector::") + accessor +
               " index value is " + std::to_string(i) + " indexmin() is " +
               std::to_string(index_min) + "\n",
           1);
}

void dvector::report_copy_of_unallocated() {
  std::cerr << "Making a copy of an unallocated dvector\n";
}
