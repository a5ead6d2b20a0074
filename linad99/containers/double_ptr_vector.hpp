// Owned arrays of typed pointers with arbitrary bounds and no sharing:
// double_ptr_vector holds pointers to doubles, df1b2_header_ptr_vector pointers
// to the headers of second-order variables of the random-effects code. One
// template carries the storage of both; only the element type and the name in
// the allocation-failure message differ. They cannot be copied.
#pragma once

#include <cstddef>
#include <new>

// Writes "error allocating memory for <name>" and a newline, exit status 1.
[[gnu::cold]] [[gnu::noinline]] void pointer_array_allocation_error(const char* name);

template <class T>
class owned_pointer_array {
  int index_min;
  int index_max;
  T** v;

 public:
  owned_pointer_array(const owned_pointer_array&) = delete;
  owned_pointer_array& operator=(const owned_pointer_array&) = delete;

  // Never tested, in either build.
  T*& operator()(int i) { return v[i]; }
  T*& operator[](int i) { return v[i]; }
  T* const& operator()(int i) const { return v[i]; }
  T* const& operator[](int i) const { return v[i]; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }

 protected:
  // The elements are left uninitialised.
  owned_pointer_array(int lb, int ub, const char* name) : index_min(lb), index_max(ub), v(nullptr) {
    // Computed wide so that a range overflowing int, or one below empty, is
    // reported as memory that cannot be had rather than wrapped.
    long long n = static_cast<long long>(ub) - lb + 1;
    T** block = n < 0 ? nullptr : new (std::nothrow) T*[static_cast<std::size_t>(n)];
    if (block == nullptr) {
      pointer_array_allocation_error(name);
      return;
    }
    v = block - lb;
  }
  ~owned_pointer_array() {
    if (v == nullptr) return;
    delete[] (v + index_min);
    v = nullptr;
    index_min = 0;
    index_max = -1;
  }
};

class double_ptr_vector : public owned_pointer_array<double> {
 public:
  double_ptr_vector(int lb, int ub) : owned_pointer_array(lb, ub, "double_ptr_vector") {}
};

class df1b2_header;

class df1b2_header_ptr_vector : public owned_pointer_array<df1b2_header> {
 public:
  df1b2_header_ptr_vector(int lb, int ub)
      : owned_pointer_array(lb, ub, "df1b2_header_ptr_vector") {}
};
