// Double index descriptors: one real number per slot of an array of objects,
// from a single double (the same for every slot), a dvector, a dmatrix or a
// d3_array.
// Indexing gives the descriptor one level down; at the bottom level ad_double
// takes the value. Used to hand per-element initial values and bounds to
// arrays of estimated parameters; polymorphic, but only at set-up time.
#pragma once

#include "containers/adkludge.hpp"
#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

class double_index_type;

// The real argument of set-up routines: a plain double, or the value of a
// descriptor at the bottom level.
class ad_double {
 public:
  ad_double(double x) : d(x) {}
  ad_double(const double& x, const adkludge&) : d(x) {}
  // The descriptor's ddouble(): one above the bottom level stops.
  ad_double(const double_index_type& it);
  operator double() const { return d; }

 protected:
  double d;
};

// The body of a double descriptor. Copies of a descriptor share one body and
// count in its ncopies (0 while there is one holder).
class double_index_guts {
 public:
  double_index_guts() : ncopies(new int(0)) {}
  double_index_guts(const double_index_guts& other) : ncopies(other.ncopies) { ++*ncopies; }
  double_index_guts& operator=(const double_index_guts&) = delete;
  // The counter goes with the body that finds it at 0.
  virtual ~double_index_guts() {
    if (*ncopies == 0) {
      delete ncopies;
      ncopies = nullptr;
    }
  }

  // The body for slot i, newly allocated; its owner deletes it.
  virtual double_index_guts* operator[](int i) = 0;
  virtual int isdouble() const { return 1; }
  // Only a single value has a double: the array kinds stop with status 1.
  virtual operator double();
  virtual int indexmin() const = 0;
  virtual int indexmax() const = 0;

 protected:
  friend class double_index_type;
  int* ncopies;
};

// A single value: the same for every slot, whatever the slot.
class double_index : public ad_double, public double_index_guts {
 public:
  explicit double_index(double x) : ad_double(x) {}
  double_index_guts* operator[](int i) override;
  operator double() override { return d; }
  int indexmin() const override { return 1; }
  int indexmax() const override { return 1; }
  virtual int isdouble_() const { return 0; }
};

// Slot i is element i of a shallow copy of the vector.
class dvector_index : public dvector, public double_index_guts {
 public:
  explicit dvector_index(const dvector& v) : dvector(v) {}
  double_index_guts* operator[](int i) override;
  int indexmin() const override { return dvector::indexmin(); }
  int indexmax() const override { return dvector::indexmax(); }
};

// Slot i is row i of a shallow copy of the matrix, a vector descriptor.
class dmatrix_index : public dmatrix, public double_index_guts {
 public:
  explicit dmatrix_index(const dmatrix& m) : dmatrix(m) {}
  double_index_guts* operator[](int i) override;
  int indexmin() const override { return dmatrix::indexmin(); }
  int indexmax() const override { return dmatrix::indexmax(); }
};

// Slot i is slice i of a shallow copy of the array, a matrix descriptor.
class d3_index : public d3_array, public double_index_guts {
 public:
  explicit d3_index(const d3_array& a) : d3_array(a) {}
  double_index_guts* operator[](int i) override;
  int indexmin() const override { return d3_array::indexmin(); }
  int indexmax() const override { return d3_array::indexmax(); }
};

// A deferred reference to slot i of descriptor a.
class pre_double_index_type {
 public:
  pre_double_index_type(const double_index_type* a, int i) : a(a), i(i) {}

 private:
  friend class double_index_type;
  const double_index_type* a;
  int i;
};

// The handle: copies share the body, which goes with the last holder.
// Indexing gives an independent descriptor owning a fresh body.
class double_index_type {
 public:
  double_index_type(double x) : p(new double_index(x)) {}
  double_index_type(const dvector& x) : p(new dvector_index(x)) {}
  double_index_type(const dmatrix& x) : p(new dmatrix_index(x)) {}
  double_index_type(const d3_array& x) : p(new d3_index(x)) {}
  double_index_type(const pre_double_index_type& x) : p((*x.a->p)[x.i]) {}
  double_index_type(const double_index_type& x) : p(x.p) { ++*p->ncopies; }
  // Assignment would drop this holder's body uncounted.
  double_index_type& operator=(const double_index_type&) = delete;
  ~double_index_type();

  // The descriptor one level down at slot i; every call allocates a body.
  double_index_type operator[](int i) { return double_index_type((*p)[i]); }
  double_index_type operator[](int i) const { return double_index_type((*p)[i]); }
  double_index_type operator()(int i) { return double_index_type((*p)[i]); }
  double_index_type operator()(int i) const { return double_index_type((*p)[i]); }

  // The value of a descriptor at the bottom level; any other stops with
  // status 1.
  double ddouble() const { return double(*p); }
  int isdouble() const { return p->isdouble(); }
  int indexmin() const { return p->indexmin(); }
  int indexmax() const { return p->indexmax(); }

 private:
  // Takes ownership of a body made by indexing.
  explicit double_index_type(double_index_guts* guts) : p(guts) {}

  double_index_guts* p;
};
