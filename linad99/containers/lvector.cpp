// Allocation, sharing, release and the whole-vector members of lvector. The
// block holds exactly the elements (an empty range gives an allocated vector
// of none); the shape record comes from the vector_shape unit pool and is the
// only place the bounds are kept.
#include "containers/lvector.hpp"

#include <climits>
#include <iostream>
#include <new>

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "engine/exit_hooks.hpp"

void lvector::index_error(const char* text) { ad_fatal(text, 1); }

void lvector::allocate_block(int lb, int ub, const char* text, int status) {
  // Computed wide so that a range overflowing int is refused, not wrapped; a
  // range below empty (ub < lb - 1) cannot be had either.
  long long n = static_cast<long long>(ub) - lb + 1;
  long* block = n < 0 ? nullptr : new (std::nothrow) long[static_cast<std::size_t>(n)];
  if (block == nullptr) {
    ad_fatal(text, status);
    return;
  }
  shape = new vector_shape(lb, ub);
  v = block - lb;
}

lvector::lvector(int lb, int ub) : v(nullptr), shape(nullptr) { allocate(lb, ub); }

void lvector::allocate(int lb, int ub) {
  allocate_block(lb, ub, " Error trying to allocate memory for lvector\n", 21);
}

void lvector::allocate(const lvector& x) {
  if (x.shape == nullptr) {
    allocate();
    return;
  }
  allocate(x.indexmin(), x.indexmax());
}

lvector::lvector(const lvector& x) : v(x.v), shape(x.shape) {
  if (shape) shape->incr_ncopies();
}

lvector::lvector(const ivector& x) : v(nullptr), shape(nullptr) {
  if (!x) return;
  allocate(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) v[i] = x.elem(i);
}

lvector::lvector(const dvector& x) : v(nullptr), shape(nullptr) {
  if (!x) return;
  allocate(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) v[i] = static_cast<long>(x.elem(i));
}

lvector::lvector(unsigned int n, long* values) : v(nullptr), shape(nullptr) {
  const char* text = "Error trying to allocate memory for lvector\n";
  if (n > static_cast<unsigned int>(INT_MAX)) {
    ad_fatal(text, 1);
    return;
  }
  allocate_block(0, static_cast<int>(n) - 1, text, 1);
  if (shape == nullptr) return;
  for (int i = 0; i < static_cast<int>(n); ++i) {
    v[i] = values[i];
    std::cout << "Doing the assignment in constructor\n";
  }
}

lvector::~lvector() {
  if (shape == nullptr) {
    std::cerr << "Trying to delete an unallocated lvector\n";
    return;
  }
  if (shape->get_ncopies() != 0) {
    shape->decr_ncopies();
    return;
  }
  if (v == nullptr) {
    ad_fatal(" Trying to delete NULL pointer in ~lvector\n", 21);
    return;
  }
  delete[] (v + shape->index_min);
  v = nullptr;
  delete shape;
  shape = nullptr;
}

lvector& lvector::operator=(const lvector& x) {
  if (v == x.v) return *this;
  if (shape == nullptr) {
    // An empty target becomes another holder, as ivector assignment does.
    v = x.v;
    shape = x.shape;
    if (shape) shape->incr_ncopies();
    return *this;
  }
  // An unallocated source has no bounds, so it cannot match an allocated target.
  if (x.shape == nullptr || shape->index_min != x.shape->index_min ||
      shape->index_max != x.shape->index_max) {
    ad_fatal(" Array sizes do not match in lvector operator =(_CONST lvector&)\n", 1);
    return *this;
  }
  for (int i = shape->index_min; i <= shape->index_max; ++i) v[i] = x.v[i];
  return *this;
}

void lvector::initialize() {
  if (shape == nullptr) return;
  for (int i = shape->index_min; i <= shape->index_max; ++i) v[i] = 0;
}

lvector& lvector::shift(int min) {
  if (shape == nullptr) return *this;
  v += shape->index_min - min;
  shape->shift(min);
  return *this;
}

void lvector::fill_seqadd(const long& base, const long& step) {
  if (shape == nullptr) return;
  for (int i = shape->index_min; i <= shape->index_max; ++i) {
    v[i] = base + static_cast<long>(i - shape->index_min) * step;
  }
}

lvector lvector::operator()(const lvector& idx) const {
  lvector result;
  if (idx.shape == nullptr) return result;
  result.allocate(idx.indexmin(), idx.indexmax());
  // Read through the testing accessor, so a selection index outside this
  // vector's range ends the run in the safe build as element access does.
  for (int i = idx.indexmin(); i <= idx.indexmax(); ++i) result.v[i] = (*this)(static_cast<int>(idx(i)));
  return result;
}
