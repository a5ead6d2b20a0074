// Positions: the bounds and cell address of a scalar or vector, saved on the
// derivative-information stack so that a derivative routine reaches the cells
// (by then holding adjoints) of objects that no longer exist. A position never
// owns what it names and is pushed and popped as its raw bytes, so each class
// is a plain record with native-size pointers.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "engine/slot_pool.hpp"
#include "variables/prevariable.hpp"

class prevariable_position {
 public:
  double_and_int* v;

  prevariable_position(double_and_int* p) : v(p) {}
  prevariable_position(const prevariable& x) : v(x.get_v()) {}

  double& xval() const { return v->x; }
};

class dvar_vector_position {
 public:
  int min;
  int max;
  double_and_int* va;  // offset so that va[i] is the cell of element i

  dvar_vector_position() : min(0), max(-1), va(nullptr) {}
  dvar_vector_position(const dvar_vector& v) : min(v.index_min), max(v.index_max), va(v.va) {}

  int indexmin() const { return min; }
  int indexmax() const { return max; }
  // The cell of element i; an index outside the position ends the run.
  double_and_int& operator()(const int& i) {
    if (i < min || i > max) report_index_out_of_bounds();
    return va[i];
  }

 private:
  [[gnu::cold, gnu::noinline]] static void report_index_out_of_bounds();
};

class dvector_position {
 public:
  int min;
  int max;
  double* v;  // offset likewise; only the bounds are read back

  dvector_position() : min(0), max(-1), v(nullptr) {}
  dvector_position(const dvector& t) : min(t.indexmin()), max(t.indexmax()), v(t.get_v()) {}
  // A constant computed for one operation and never stored whole names no storage.
  dvector_position(int lb, int ub, double* p) : min(lb), max(ub), v(p) {}

  int indexmin() const { return min; }
  int indexmax() const { return max; }
};

class ivector_position {
 public:
  int min;
  int max;
  int* v;

  ivector_position() : min(0), max(-1), v(nullptr) {}
  ivector_position(const ivector& t) : min(t.indexmin()), max(t.indexmax()), v(t.get_v()) {}

  int indexmin() const { return min; }
  int indexmax() const { return max; }
};

// Pushed as raw bytes: two ints then a native pointer, no padding.
static_assert(sizeof(prevariable_position) == sizeof(void*));
static_assert(sizeof(dvar_vector_position) == 2 * sizeof(int) + sizeof(void*));
static_assert(sizeof(dvector_position) == 2 * sizeof(int) + sizeof(void*));
static_assert(sizeof(ivector_position) == 2 * sizeof(int) + sizeof(void*));
