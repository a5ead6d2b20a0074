// lvector: the constant vector of long integers. Like dvector and ivector it
// addresses a heap block through a biased pointer and shares the block between
// shallow copies, but its bounds live only in the shared vector_shape record:
// every holder of a block sees the same bounds, and a shift through one holder
// renumbers them for all. lmatrix rows and the engine's saved positions use it.
#pragma once

#include <iosfwd>

#include "containers/vector_shape.hpp"

class dvector;
class ivector;
class random_number_generator;
class uistream;
class uostream;

class lvector {
  long* v;
  vector_shape* shape;

 public:
  lvector() : v(nullptr), shape(nullptr) {}
  lvector(int lb, int ub);
  lvector(const lvector& x);
  // Converts each element; an unallocated source gives an unallocated vector.
  explicit lvector(const ivector& x);
  // Truncates each element toward zero; an unallocated source gives an
  // unallocated vector.
  explicit lvector(const dvector& x);
  // Bounds 0..n-1; writes one line to standard output per element copied.
  lvector(unsigned int n, long* values);
  ~lvector();

  // Allocating members build into an empty object and never release what it held.
  void allocate() {
    v = nullptr;
    shape = nullptr;
  }
  void allocate(int lb, int ub);
  void allocate(const lvector& x);

  // An unallocated target becomes another holder of x; an allocated one must
  // have x's bounds and receives copies of the values.
  lvector& operator=(const lvector& x);

  void initialize();
  // Renumbers so the first index is min. The bounds are shared, so other
  // holders see the new bounds but keep their pointers: shift only a vector
  // you hold alone.
  lvector& shift(int min);
  // Element indexmin()+k becomes base + k*step; base and step are read again
  // for each element, so they may refer to elements of this vector.
  void fill_seqadd(const long& base, const long& step);
  // Category indices of p drawn from g, or from a generator of its own
  // seeded with seed (special/distribution_fills.cpp).
  void fill_multinomial(const random_number_generator& g, const dvector& p);
  void fill_multinomial(const int& seed, const dvector& p);
  // The elements from a literal such as "{1,2,3}", converted to long.
  void fill(const char* s);
  // A new vector over idx's bounds whose element i is this vector's element idx(i).
  lvector operator()(const lvector& idx) const;

  // Only the constant forms test the index, and only in the safe build.
  long& operator[](int i) { return v[i]; }
  long& operator()(int i) { return v[i]; }
  const long& operator[](int i) const {
#ifdef MORVIL_SAFE_BUILD
    if (i > shape->index_max) index_error("array bound exceeded -- index too high in lvector::operator[]");
    if (i < shape->index_min) index_error("array bound exceeded -- index too low in lvector::operator[]");
#endif
    return v[i];
  }
  const long& operator()(int i) const {
#ifdef MORVIL_SAFE_BUILD
    if (i > shape->index_max) index_error("array bound exceeded -- index too high in lvector::operator()");
    if (i < shape->index_min) index_error("array bound exceeded -- index too low in lvector::operator()");
#endif
    return v[i];
  }
  long& elem(int i) { return v[i]; }
  const long& elem(int i) const { return v[i]; }

  // The bound accessors read the shape record: the vector must be allocated.
  int indexmin() const { return shape->index_min; }
  int indexmax() const { return shape->index_max; }
  int size() const { return shape->index_max - shape->index_min + 1; }
  int operator!() const { return shape == nullptr; }

  // Text and binary forms: each member does what the stream operator of the
  // same direction does (io/text_array_io.hpp, io/binary_array_io.hpp).
  void write_on(std::ostream& s) const;
  void read_from(std::istream& s);
  void write_on(const uostream& s) const;
  void read_from(const uistream& s);

 private:
  // Out of line and cold, so an inline accessor stays a compare and a load.
  [[gnu::cold]] [[gnu::noinline]] static void index_error(const char* text);
  // Allocates the block and record for lb..ub; status is the exit code and
  // text the message used when the block cannot be had.
  void allocate_block(int lb, int ub, const char* text, int status);
};
