// The vector of differentiable variables: a run of value cells in the array
// memory block with arbitrary bounds. Each element is a variable (a
// prevariable on its cell); copies and views share the cells through a pooled
// vector_shapex record and the last holder frees them. An empty vector has
// the fixed range 1..0, so loops over it do nothing.
#pragma once

#include <iosfwd>

#include "containers/ad_integer.hpp"
#include "containers/dvector.hpp"
#include "containers/vector_shape.hpp"
#include "variables/prevariable.hpp"

class arr_link;
class dvar_vector;
class independent_variables;
class ivector;
class lvector;
class param_init_bounded_number_vector;
class param_init_number_vector;
class random_number_generator;
class uistream;
class uostream;

// A requested sub-range of a variable vector, turned into a view.
class predvar_vector {
 public:
  dvar_vector* p;
  int lb;
  int ub;
  predvar_vector(dvar_vector* parent, int lb_, int ub_) : p(parent), lb(lb_), ub(ub_) {}
};

class dvar_vector {
 public:
  double_and_int* va;
  int index_min;
  int index_max;
  arr_link* link_ptr;
  vector_shapex* shape;

  dvar_vector() { allocate(); }
  dvar_vector(int ncl, int nch) { allocate(ncl, nch); }
  dvar_vector(int ncl, int nch, kkludge_object) { allocate(ncl, nch); }
  dvar_vector(unsigned int n, double* x);
  explicit dvar_vector(const independent_variables& t);
  dvar_vector(const dvar_vector& t)
      : va(t.va), index_min(t.index_min), index_max(t.index_max), link_ptr(t.link_ptr),
        shape(t.shape) {
    if (shape) shape->incr_ncopies();
  }
  dvar_vector(const predvar_vector& pv);
  ~dvar_vector() {
    if (!shape) return;
    if (shape->get_ncopies() > 0) {
      shape->decr_ncopies();
      return;
    }
    deallocate();
  }
  // A new vector holding t's values, its cells first cleared by a recorded
  // initialize(), so the adjoints they carried from earlier owners are dropped.
  dvar_vector(const dvector& t);
  // From a family of estimated numbers: t's bounds, a recorded initialize(),
  // then element i = member i by the recorded scalar assignment, so the
  // derivatives reach the members. Defined with the framework's families.
  dvar_vector(const param_init_number_vector& t);
  dvar_vector(const param_init_bounded_number_vector& t);
  // From a literal "{1,2.5,-3}" (1..n) or a value file; fill takes a literal (io/).
  explicit dvar_vector(const char* s);
  void fill(const char* s);

  // Recorded assignments and initialisations: each changes the values, then
  // leaves a record that lets the reverse sweep undo the overwrite (see
  // arith/dvar_vector_assign.cpp). An empty target of a vector assignment
  // becomes a shallow copy instead.
  dvar_vector& operator=(const dvar_vector& t);
  dvar_vector& operator=(const dvector& t);
  dvar_vector& operator=(double d);
  dvar_vector& operator=(const prevariable& x);
  void initialize();
  void initialize(const dvector& w);
  // Element i, from the first up, becomes base + t by the recorded scalar
  // assignment, t growing by offset after each element (dvar_vector_fills.cpp).
  void fill_seqadd(double base, double offset);
  // The seeded fills of dvector (special/seeded_variable_fills.cpp) and its
  // Poisson, negative-binomial and multinomial fills
  // (special/distribution_fills.cpp), each element set by the recorded
  // assignment from a double, so the elements become constants.
  void fill_randu(long& seed);
  void fill_randn(long& seed);
  void fill_randbi(long& seed, double p);
  void fill_randu_ni(long& seed);
  void fill_randn_ni(long& seed);
  void fill_randbi_ni(long& seed, double p);
  void fill_randpoisson(double mu, const random_number_generator& g);
  void fill_randnegbinomial(double mu, double tau, const random_number_generator& g);
  void fill_multinomial(const random_number_generator& g, const dvector& p);

  // Selection, recorded: element i of the result is element iv[i] of this vector.
  dvar_vector operator()(const ivector& iv) const;
  dvar_vector operator()(const lvector& lv) const;

  // Sign flip and compound assignments, recorded with the arithmetic in arith/dvar_vector_*.cpp.
  dvar_vector operator-();
  dvar_vector& operator+=(double d);
  dvar_vector& operator-=(double d);
  dvar_vector& operator+=(const dvector& c);
  dvar_vector& operator-=(const dvector& c);
  dvar_vector& operator+=(const dvar_vector& w);
  dvar_vector& operator-=(const dvar_vector& w);
  dvar_vector& operator+=(const prevariable& x);
  dvar_vector& operator-=(const prevariable& x);
  dvar_vector& operator*=(double d);
  dvar_vector& operator*=(const prevariable& x);
  dvar_vector& operator/=(double d);
  dvar_vector& operator/=(const prevariable& x);

  // The empty state, without releasing what the vector held.
  void allocate() {
    va = nullptr;
    index_min = 1;
    index_max = 0;
    link_ptr = nullptr;
    shape = nullptr;
  }
  void allocate(int ncl, int nch);
  void allocate(const dvar_vector& t) { allocate(t.index_min, t.index_max); }
  void allocate(const dvector& t) { allocate(t.indexmin(), t.indexmax()); }
  // Descriptor form: as allocate(int, int) (descriptor_allocation.cpp).
  void allocate(const ad_integer& ncl, const ad_integer& nch);
  void allocatec(const dvar_vector& t);
  void shallow_copy(const dvar_vector& t);
  // Frees the cells whatever the holder count: the caller must hold the only copy.
  void deallocate();

  dvar_vector operator()(int lb, int ub) { return dvar_vector(predvar_vector(this, lb, ub)); }
  dvar_vector sub(int lb, int ub) { return dvar_vector(predvar_vector(this, lb, ub)); }

  prevariable operator()(int i) const {
#ifdef MORVIL_SAFE_BUILD
    check_index(i);
#endif
    return prevariable(va + i);
  }
  prevariable operator[](int i) const { return (*this)(i); }
  prevariable elem(int i) const { return prevariable(va + i); }
  double& elem_value(int i) const { return va[i].x; }
  double_and_int* get_va() const { return va; }
  double_and_int* initpointer() const { return va + index_min; }

  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  int operator!() const { return shape == nullptr; }

  dvar_vector& shift(int min);
  dvar_vector& operator++() {
    step_indices(va, index_min, index_max, 1);
    return *this;
  }
  dvar_vector& operator--() {
    step_indices(va, index_min, index_max, -1);
    return *this;
  }

  // Text and binary forms: each member does what the stream operator of the
  // same direction does (io/text_variable_array_io.hpp, io/binary_array_io.hpp).
  void write_on(std::ostream& s) const;
  void read_from(std::istream& s);
  void write_on(const uostream& s) const;
  void read_from(const uistream& s);

 private:
  [[gnu::cold, gnu::noinline]] void check_index(int i) const;
};

// The values of v as a new constant vector; nothing is recorded.
dvector value(const dvar_vector& v);
// A new variable vector holding t's values; nothing is recorded.
dvar_vector nograd_assign(const dvector& t);
// Registers t's elements as the independent variables of the sweep.
void make_indvar_list(const dvar_vector& t);
void copy_status(std::ostream& s, const dvar_vector& v);
