// The constant vector of doubles: an arbitrary index range over a block held
// through a pointer biased so that element i is v[i]. A pooled vector_shapex
// record owns the block and counts the extra holders; copies and sub-range
// views share the block and the last holder frees it. Element access is one
// load; the safe build tests the index first and reports out of line.
#pragma once

#include <iosfwd>

#include "containers/ad_integer.hpp"
#include "containers/predvector.hpp"
#include "containers/vector_shape.hpp"

class ivector;
class lvector;
class random_number_generator;
class uistream;
class uostream;

class dvector {
 public:
  // Construction and allocation. Allocating members build into an empty
  // vector; they never release what the vector held before.
  dvector() { allocate(); }
  dvector(int lb, int ub);
  dvector(unsigned int n, double* values);
  dvector(const dvector& t) : v(t.v), index_min(t.index_min), index_max(t.index_max), shape(t.shape) {
    if (shape) {
      shape->incr_ncopies();
    } else {
      report_copy_of_unallocated();
    }
  }
  dvector(const ivector& iv);
  dvector(const lvector& lv);
  dvector(const predvector& pv);
  // From a literal "{1,2.5,-3}" (1..n) or a value file; fill takes a literal (io/).
  explicit dvector(const char* s);
  void allocate(const char* s);
  void fill(const char* s);
  ~dvector() {
    if (!shape) return;
    if (shape->get_ncopies() != 0) {
      shape->decr_ncopies();
      return;
    }
    release_last_holder();
  }

  void allocate(int lb, int ub);
  // The unallocated state (1..0, no block), without releasing anything.
  void allocate() {
    v = nullptr;
    index_min = 1;
    index_max = 0;
    shape = nullptr;
  }
  void allocate(const dvector& t) { allocate(t.index_min, t.index_max); }
  // Descriptor forms: elements lb..ub.integer() (descriptor_allocation.cpp).
  dvector(ad_integer lb, const index_type& ub);
  void allocate(ad_integer lb, const index_type& ub);
  void safe_allocate(int lb, int ub);
  void allocatec(const dvector& t);
  void shallow_copy(const dvector& t);
  void deallocate();
  void safe_deallocate();

  dvector& operator=(const dvector& x);
  dvector& operator=(double x);

  // Views share this vector's block and keep its numbering.
  dvector sub(int lb, int ub) { return dvector(predvector(this, lb, ub)); }
  const dvector sub(int lb, int ub) const {
    return dvector(predvector(const_cast<dvector*>(this), lb, ub));
  }
  dvector operator()(int lb, int ub) { return sub(lb, ub); }
  const dvector operator()(int lb, int ub) const { return sub(lb, ub); }

  // Selection: element i of the result is this vector's element ind(i).
  dvector operator()(const ivector& ind) const;
  dvector operator()(const lvector& ind) const;

  double& operator[](int i) {
    check_index(i, "operator[]");
    return v[i];
  }
  const double& operator[](int i) const {
    check_index(i, "operator[]");
    return v[i];
  }
  double& operator()(int i) {
    check_index(i, "operator()");
    return v[i];
  }
  const double& operator()(int i) const {
    check_index(i, "operator()");
    return v[i];
  }
  double& elem(int i) { return v[i]; }
  const double& elem(int i) const { return v[i]; }

  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  int allocated() const { return shape != nullptr; }
  int operator!() const { return shape == nullptr; }

  double*& get_v() { return v; }
  double* get_v() const { return v; }
  double* address() const { return v; }
  double* initpointer() const { return v + index_min; }
  int& testmin() { return shape->index_min; }
  int& testmax() { return shape->index_max; }
  // The sharing record (null when unallocated), for holder counts.
  const vector_shapex* get_shape() const { return shape; }

  dvector& shift(int min);
  dvector& operator++();
  dvector& operator--();

  void initialize();
  void fill_seqadd(double base, double step);
  // Random fills, lowest index first (special/random_fills.cpp).
  void fill_randu(const random_number_generator& g);
  void fill_randn(const random_number_generator& g);
  void fill_randbi(double p, const random_number_generator& g);
  // Seeded fills from the shared generator (special/seeded_fills.cpp): the
  // numbers are drawn through a copy of the seed, so the seed is not changed;
  // the forms without _ni reset the generator when they end, the _ni forms
  // leave it running.
  void fill_randu(long& seed);
  void fill_randn(long& seed);
  void fill_randbi(long& seed, double p);
  void fill_randu_ni(long& seed);
  void fill_randn_ni(long& seed);
  void fill_randbi_ni(long& seed, double p);
  // Deviates of other distributions (special/distribution_fills.cpp, the
  // Cauchy fill in special/random_fills.cpp); the multinomial fills store
  // category indices of p, the integer form from a generator of its own
  // seeded with seed.
  void fill_randcau(const random_number_generator& g);
  void fill_randpoisson(double mu, const random_number_generator& g);
  void fill_randnegbinomial(double mu, double tau, const random_number_generator& g);
  void fill_multinomial(const random_number_generator& g, const dvector& p);
  void fill_multinomial(const int& seed, const dvector& p);
  void reallocate(double factor);

  // Text and binary forms: each member does what the stream operator of the
  // same direction does (io/text_array_io.hpp, io/binary_array_io.hpp).
  void write_on(std::ostream& s) const;
  void read_from(std::istream& s);
  void write_on(const uostream& s) const;
  void read_from(const uistream& s);

 private:
  void check_index(int i, const char* accessor) const {
#ifdef MORVIL_SAFE_BUILD
    if (i > index_max) report_index_too_high(i, accessor);
    if (i < index_min) report_index_too_low(i, accessor);
#else
    (void)i;
    (void)accessor;
#endif
  }
  [[gnu::cold, gnu::noinline]] void report_index_too_high(int i, const char* accessor) const;
  [[gnu::cold, gnu::noinline]] void report_index_too_low(int i, const char* accessor) const;
  [[gnu::cold, gnu::noinline]] static void report_copy_of_unallocated();
  void release_last_holder();

  double* v;
  int index_min;
  int index_max;
  vector_shapex* shape;
};
