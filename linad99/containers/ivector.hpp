// The constant vector of ints, built like dvector: a biased pointer over a
// block owned by a pooled vector_shapex record that counts extra holders.
// Its empty state is 1..-1 (size -1), its block holds exactly n ints, and its
// assignment and access reports differ in order and wording from dvector's.
#pragma once

#include <iosfwd>

#include "containers/ad_integer.hpp"
#include "containers/predvector.hpp"
#include "containers/vector_shape.hpp"

class dvector;
class random_number_generator;
class uistream;
class uostream;

class ivector {
 public:
  // Allocating members build into an empty vector; they never release what
  // the vector held before.
  ivector() { allocate(); }
  ivector(int lb, int ub) { allocate(lb, ub); }
  ivector(unsigned int n, long* values);
  ivector(const ivector& t) : index_min(t.index_min), index_max(t.index_max), v(t.v), shape(t.shape) {
    if (shape) {
      shape->incr_ncopies();
    } else {
      v = nullptr;
    }
  }
  ivector(const dvector& dv);
  ivector(const preivector& pv);
  ~ivector() {
    if (!shape) return;
    if (shape->get_ncopies() != 0) {
      shape->decr_ncopies();
      return;
    }
    release_last_holder();
  }

  void allocate(int lb, int ub);
  // The unallocated state (1..-1, no block), without releasing anything.
  void allocate() {
    index_min = 1;
    index_max = -1;
    v = nullptr;
    shape = nullptr;
  }
  void allocate(const ivector& t) { allocate(t.index_min, t.index_max); }
  // Descriptor forms: elements lb..ub.integer() (descriptor_allocation.cpp).
  ivector(ad_integer lb, const index_type& ub);
  void allocate(ad_integer lb, const index_type& ub);
  void allocate(const dvector& t);
  void safe_allocate(int lb, int ub);
  void shallow_copy(const ivector& t);
  void deallocate();
  void safe_deallocate();

  ivector& operator=(const ivector& x);
  ivector& operator=(int x);

  // Views share this vector's block and keep its numbering.
  ivector sub(int lb, int ub) { return ivector(preivector(this, lb, ub)); }
  const ivector sub(int lb, int ub) const {
    return ivector(preivector(const_cast<ivector*>(this), lb, ub));
  }
  ivector operator()(int lb, int ub) { return sub(lb, ub); }
  const ivector operator()(int lb, int ub) const { return sub(lb, ub); }

  // Selection: element i of the result is this vector's element ind(i).
  ivector operator()(const ivector& ind) const;

  int& operator[](int i) {
    check_index(i, "operator[]");
    return v[i];
  }
  const int& operator[](int i) const {
    check_index(i, "operator[]");
    return v[i];
  }
  int& operator()(int i) {
    check_index(i, "operator()");
    return v[i];
  }
  const int& operator()(int i) const {
    check_index(i, "operator()");
    return v[i];
  }
  int& elem(int i) { return v[i]; }
  const int& elem(int i) const { return v[i]; }

  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  int allocated() const { return shape != nullptr; }
  int operator!() const { return shape == nullptr; }
  int* get_v() const { return v; }
  // The sharing record (null when unallocated), for holder counts.
  const vector_shapex* get_shape() const { return shape; }

  ivector& shift(int min);
  ivector& operator++();
  ivector& operator--();

  void initialize();
  void fill_seqadd(int base, int step);
  // Category indices of p drawn from g, or from a generator of its own
  // seeded with seed (special/distribution_fills.cpp).
  void fill_multinomial(const random_number_generator& g, const dvector& p);
  void fill_multinomial(const int& seed, const dvector& p);
  // The elements from a literal such as "{1,2,3}", converted to int.
  void fill(const char* s);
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
    if (!v) report_unallocated_access(accessor);
    if (i > index_max) report_index_too_high(i, accessor);
    if (i < index_min) report_index_too_low(accessor);
#else
    (void)i;
    (void)accessor;
#endif
  }
  [[gnu::cold, gnu::noinline]] static void report_unallocated_access(const char* accessor);
  [[gnu::cold, gnu::noinline]] void report_index_too_high(int i, const char* accessor) const;
  [[gnu::cold, gnu::noinline]] static void report_index_too_low(const char* accessor);
  void release_last_holder();

  int index_min;
  int index_max;
  int* v;
  vector_shapex* shape;
};

// Every element with an index above level, up to indexmax(), becomes 0.
void clean(ivector& v, int level);
