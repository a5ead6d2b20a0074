// Allocation, sharing, release and text output of ptr_vector. The block holds
// exactly the elements; the shape record comes from the vector_shape unit pool
// and the block start is recovered from the biased pointer and index_min.
#include "containers/ptr_vector.hpp"

#include <cstddef>
#include <new>
#include <ostream>
#include <string>

#include "engine/exit_hooks.hpp"

void ptr_vector::index_error(const char* side, const char* accessor) {
  ad_fatal(std::string("Error -- index too ") + side + " in ptr_vector::" + accessor + "\n", 1);
}

ptr_vector::ptr_vector(int lb, int ub) : v(nullptr), shape(nullptr) { allocate(lb, ub); }

void ptr_vector::allocate(int lb, int ub) {
  // Computed wide so that a range overflowing int is refused, not wrapped; a
  // range below empty (ub < lb - 1) cannot be had either.
  long long n = static_cast<long long>(ub) - lb + 1;
  void** block = n < 0 ? nullptr : new (std::nothrow) void*[static_cast<std::size_t>(n)];
  if (block == nullptr) {
    ad_fatal(" Error trying to allocate memory for ptr_vector\n", 21);
    return;
  }
#ifdef MORVIL_SAFE_BUILD
  for (long long k = 0; k < n; ++k) block[k] = nullptr;
#endif
  shape = new vector_shape(lb, ub);
  v = block - lb;
}

ptr_vector::ptr_vector(const ptr_vector& x) : v(x.v), shape(x.shape) {
  if (shape) shape->incr_ncopies();
}

ptr_vector::~ptr_vector() {
  if (shape == nullptr) return;
  if (shape->get_ncopies() != 0) {
    shape->decr_ncopies();
    return;
  }
  if (v == nullptr) {
    ad_fatal("Error -- trying to delete NULL pointer in ~ptr_vector\n", 21);
    return;
  }
  delete[] (v + shape->index_min);
  v = nullptr;
  delete shape;
  shape = nullptr;
}

ptr_vector& ptr_vector::operator=(const ptr_vector& x) {
  if (v == x.v) return *this;
  if (shape == nullptr) {
    // An empty target has no bounds to compare: it becomes another holder.
    v = x.v;
    shape = x.shape;
    if (shape) shape->incr_ncopies();
    return *this;
  }
  if (x.shape == nullptr || shape->index_min != x.shape->index_min ||
      shape->index_max != x.shape->index_max) {
    ad_fatal("Error -- array sizes do not match in ptr_vector::operator=\n", 1);
    return *this;
  }
  for (int i = shape->index_min; i <= shape->index_max; ++i) v[i] = x.v[i];
  return *this;
}

void ptr_vector::initialize() {
  if (shape == nullptr) return;
  for (int i = shape->index_min; i <= shape->index_max; ++i) v[i] = nullptr;
}

std::ostream& operator<<(std::ostream& os, const ptr_vector& x) {
  if (!x) return os << '\n';
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) os << x.elem(i) << ' ';
  return os << '\n';
}
