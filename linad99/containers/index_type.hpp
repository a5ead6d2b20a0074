// Index descriptors: the bounds of ragged allocations. A descriptor stands for
// one integer per slot of an array about to be allocated, given by a single
// int (the same for every slot) or by an ivector, imatrix, i3_array or
// i4_array; indexing it gives the descriptor one level down, and at the number
// level integer() yields the int. Allocation routines of the containers take
// descriptors wherever they take bounds. The bodies are polymorphic, but they
// are used only while allocating, never per recorded operation.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"

// A copy counter on the heap shared by all copies of a handle: 0 while there
// is one copy, so the copy whose destructor finds 0 is the last one.
class smart_counter {
 public:
  smart_counter() : ncopies(new int(0)) {}
  smart_counter(const smart_counter& other) : ncopies(other.ncopies) { ++*ncopies; }
  smart_counter& operator=(const smart_counter&) = delete;
  ~smart_counter() {
    if (*ncopies != 0) {
      --*ncopies;
    } else {
      delete ncopies;
      ncopies = nullptr;
    }
  }
  int* get_ncopies() const { return ncopies; }

 private:
  int* ncopies;
};

// The body of a descriptor. The counter counts holders beyond the first,
// like the handle's; a body is destroyed through the virtual destructor.
class index_guts {
 public:
  index_guts() : ncopies(new int(0)) {}
  index_guts(const index_guts& other) : ncopies(other.ncopies) { ++*ncopies; }
  index_guts& operator=(const index_guts&) = delete;
  // The counter goes with the body that finds it at 0; a body whose counter
  // is still shared leaves it to the others.
  virtual ~index_guts() {
    if (*ncopies == 0) {
      delete ncopies;
      ncopies = nullptr;
    }
  }

  // The body for slot i, newly allocated; its owner deletes it.
  virtual index_guts* operator[](int i) = 0;
  // 1 when the descriptor has bounds of its own that must agree with the
  // range it is used over (every array kind); 0 for a single number.
  virtual int isinteger() const { return 1; }
  virtual int dimension() const { return -1; }
  // Only a single number has an int: the array kinds stop with status 1.
  virtual operator int();
  virtual int indexmin() const = 0;
  virtual int indexmax() const = 0;

 protected:
  friend class index_type;
  int* ncopies;
};

// A single number: the same integer for every slot, whatever the slot.
class number_index : public ad_integer, public index_guts {
 public:
  explicit number_index(int i) : ad_integer(i) {}
  index_guts* operator[](int i) override;
  int isinteger() const override { return 0; }
  int dimension() const override { return 0; }
  operator int() override { return d; }
  int indexmin() const override { return 1; }
  int indexmax() const override { return 1; }
};

// One integer per slot: slot i is element i of a shallow copy of the vector.
class vector_index : public ivector, public index_guts {
 public:
  explicit vector_index(const ivector& v) : ivector(v) {}
  index_guts* operator[](int i) override;
  int dimension() const override { return 1; }
  int indexmin() const override { return ivector::indexmin(); }
  int indexmax() const override { return ivector::indexmax(); }
};

// Slot i is row i of a shallow copy of the matrix, a vector descriptor.
class matrix_index : public imatrix, public index_guts {
 public:
  explicit matrix_index(const imatrix& m) : imatrix(m) {}
  index_guts* operator[](int i) override;
  int dimension() const override { return 2; }
  int indexmin() const override { return imatrix::indexmin(); }
  int indexmax() const override { return imatrix::indexmax(); }
};

// Slot i is slice i of a shallow copy of the array, a matrix descriptor.
class i3_index : public i3_array, public index_guts {
 public:
  explicit i3_index(const i3_array& a) : i3_array(a) {}
  index_guts* operator[](int i) override;
  int dimension() const override { return 3; }
  int indexmin() const override { return i3_array::indexmin(); }
  int indexmax() const override { return i3_array::indexmax(); }
};

// Slot i is element i of a shallow copy of the array, a 3-d descriptor.
class i4_index : public i4_array, public index_guts {
 public:
  explicit i4_index(const i4_array& a) : i4_array(a) {}
  index_guts* operator[](int i) override;
  int dimension() const override { return 4; }
  int indexmin() const override { return i4_array::indexmin(); }
  int indexmax() const override { return i4_array::indexmax(); }
};

// A deferred reference to slot i of descriptor a.
class pre_index_type {
 public:
  pre_index_type(const index_type* a, int i) : a(a), i(i) {}

 private:
  friend class index_type;
  const index_type* a;
  int i;
};

// The handle passed to allocation routines. Copies share the handle counter
// and the body, which goes with the last copy. Indexing gives an independent
// descriptor that owns a fresh body over a shallow copy of the sub-array.
class index_type : public smart_counter {
 public:
  index_type(int x) : p(new number_index(x)) {}
  index_type(const ivector& x) : p(new vector_index(x)) {}
  index_type(const imatrix& x) : p(new matrix_index(x)) {}
  index_type(const i3_array& x) : p(new i3_index(x)) {}
  index_type(const i4_array& x) : p(new i4_index(x)) {}
  index_type(const pre_index_type& x) : p((*x.a->p)[x.i]) {}
  index_type(const index_type& x) : smart_counter(x), p(x.p) {}
  // Two handles with separate counters must not share one body.
  index_type& operator=(const index_type&) = delete;
  ~index_type();

  // The descriptor one level down at slot i; every call allocates a body.
  index_type operator[](int i) { return index_type((*p)[i]); }
  index_type operator[](int i) const { return index_type((*p)[i]); }
  index_type operator()(int i) { return index_type((*p)[i]); }
  index_type operator()(int i) const { return index_type((*p)[i]); }

  // The integer of a descriptor at the number level; any other stops with
  // status 1.
  int integer() const { return int(*p); }
  int isinteger() const { return p->isinteger(); }
  int dimension() const { return p->dimension(); }
  int indexmin() const { return p->indexmin(); }
  int indexmax() const { return p->indexmax(); }

 private:
  // Takes ownership of a body made by indexing.
  explicit index_type(index_guts* guts) : p(guts) {}

  index_guts* p;
};

// True when x has bounds of its own (isinteger() 1) that are not lo..hi; a
// single number agrees with every range.
inline bool index_bounds_disagree(const index_type& x, int lo, int hi) {
  return x.isinteger() == 1 && (x.indexmin() != lo || x.indexmax() != hi);
}
