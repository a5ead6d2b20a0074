// Shape records of vectors. vector_shapex owns a vector's block (it holds the
// address to release) and counts the holders beyond the first; vector_shape
// holds only the count and the bounds, for containers that keep their bounds
// nowhere else. Both come from fixed-size unit pools.
#pragma once

#include <cstddef>

#include "engine/unit_pool.hpp"

class vector_shapex {
 public:
  void* trueptr;
  unsigned int ncopies;
  int index_min;
  int index_max;

  static dfpool* xpool;

  vector_shapex(int lb, int ub, void* p) : trueptr(p), ncopies(0), index_min(lb), index_max(ub) {}

  void* get_truepointer() const { return trueptr; }
  unsigned int get_ncopies() const { return ncopies; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }
  void shift(int min) {
    index_max += min - index_min;
    index_min = min;
  }

  static void* operator new(std::size_t n) {
    return pooled_unit_new(xpool, sizeof(vector_shapex), n);
  }
  static void operator delete(void* p) { xpool->free(p); }
};

class vector_shape {
 public:
  unsigned int ncopies;
  int index_min;
  int index_max;

  static dfpool* xpool;

  vector_shape(int lb, int ub) : ncopies(0), index_min(lb), index_max(ub) {}

  unsigned int get_ncopies() const { return ncopies; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }
  void shift(int min) {
    index_max += min - index_min;
    index_min = min;
  }

  static void* operator new(std::size_t n) {
    return pooled_unit_new(xpool, sizeof(vector_shape), n);
  }
  static void operator delete(void* p) { xpool->free(p); }
};

// A pool cut for shape records unless given another unit size.
class vector_shape_pool : public dfpool {
 public:
  vector_shape_pool() : dfpool(sizeof(vector_shape)) {}
  explicit vector_shape_pool(int n) : dfpool(static_cast<unsigned int>(n)) {}
};

// Renumbers a vector held through a pointer biased by its first index, so that
// its first index becomes min: the cells stay where they are and the sharing
// record's bounds follow. Other holders of the block keep their numbering. An
// empty vector only takes the new bounds.
template <class Cell>
void renumber_biased(Cell*& v, int& index_min, int& index_max, vector_shapex* shape, int min) {
  if (shape) {
    v += index_min - min;
    shape->shift(min);
  }
  index_max += min - index_min;
  index_min = min;
}

// Moves every index by step (+1 or -1); the sharing record is not changed.
template <class Cell>
void step_indices(Cell*& v, int& index_min, int& index_max, int step) {
  index_min += step;
  index_max += step;
  if (v) v -= step;
}
