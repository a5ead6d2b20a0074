// ptr_vector: a vector of untyped pointers with arbitrary bounds, shared by
// shallow copies like the other vectors. Its bounds live only in the shared
// vector_shape record. The dependent-variable registry and the saved matrix
// positions keep their row pointers in it.
#pragma once

#include <iosfwd>

#include "containers/vector_shape.hpp"

class ptr_vector {
  void** v;
  vector_shape* shape;

 public:
  ptr_vector() : v(nullptr), shape(nullptr) {}
  // The safe build sets every element to null; the optimised build leaves
  // them uninitialised.
  ptr_vector(int lb, int ub);
  ptr_vector(const ptr_vector& x);
  ~ptr_vector();

  // Builds into an empty object; never releases what the object held.
  void allocate(int lb, int ub);

  // An unallocated target becomes another holder of x; an allocated one must
  // have x's bounds and receives copies of the pointers.
  ptr_vector& operator=(const ptr_vector& x);
  void initialize();

  // Both forms test the index in the safe build; elem never does.
  void*& operator[](int i) {
#ifdef MORVIL_SAFE_BUILD
    check_index(i, "operator[]");
#endif
    return v[i];
  }
  void* const& operator[](int i) const {
#ifdef MORVIL_SAFE_BUILD
    check_index(i, "operator[]");
#endif
    return v[i];
  }
  void*& operator()(int i) {
#ifdef MORVIL_SAFE_BUILD
    check_index(i, "operator()");
#endif
    return v[i];
  }
  void* const& operator()(int i) const {
#ifdef MORVIL_SAFE_BUILD
    check_index(i, "operator()");
#endif
    return v[i];
  }
  void*& elem(int i) { return v[i]; }
  void* const& elem(int i) const { return v[i]; }

  // The bound accessors read the shape record: the vector must be allocated.
  int indexmin() const { return shape->index_min; }
  int indexmax() const { return shape->index_max; }
  int size() const { return shape->index_max - shape->index_min + 1; }
  int operator!() const { return shape == nullptr; }
  int operator()() const { return shape != nullptr; }

 private:
  void check_index(int i, const char* accessor) const {
    if (i > shape->index_max) index_error("high", accessor);
    if (i < shape->index_min) index_error("low", accessor);
  }
  // Out of line and cold, so an inline accessor stays a compare and a load.
  [[gnu::cold]] [[gnu::noinline]] static void index_error(const char* side, const char* accessor);
};

// Every element in index order, each followed by one blank, then a newline.
std::ostream& operator<<(std::ostream& os, const ptr_vector& x);
