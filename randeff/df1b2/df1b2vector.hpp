// Vectors of df1b2variables. The element array is shared by copies and by
// views over part of the range (v(lb, ub)), and destroyed with the last of
// them; element i lies at byte v + i * pointersize(), so that vectors of
// larger elements can reuse the access by overriding pointersize().
#pragma once

#include "df1b2/container_checks.hpp"
#include "df1b2/df1b2variable.hpp"
#include "df1b2/shared_elements.hpp"

class df1b2vector;
class dvector;

class df1b2vector_header {
 public:
  int offset = 0;
  int index_min = 1;
  int index_max = 0;
  // Biased: element i at byte v + i * pointersize(); null while unallocated.
  df1b2variable* v = nullptr;
};

// A request for elements lb..ub of the vector p.
class predf1b2vector {
 public:
  predf1b2vector(df1b2vector* p, int lb, int ub) : p(p), lb(lb), ub(ub) {}
  df1b2vector* p;
  int lb;
  int ub;
};

class df1b2vector : public df1b2vector_header {
 public:
  // Unallocated.
  df1b2vector() = default;
  // Elements lb..ub, each made by df1b2variable's default constructor (a
  // block and a record each, or no block while df1b2variable::noallocate is set).
  df1b2vector(int lb, int ub) { allocate(lb, ub); }
  // Elements lb..ub of another vector, shared with it.
  df1b2vector(const predf1b2vector& p);
  // Shares x's elements.
  df1b2vector(const df1b2vector& x);
  virtual ~df1b2vector();

  // Element i := x(i) by the df1b2variable assignment; an unallocated vector
  // shares x's elements instead. Bounds must agree.
  df1b2vector& operator=(const df1b2vector& x);
  // Element i := x(i) by the assignment of a double. Bounds must agree.
  df1b2vector& operator=(const dvector& x);

  void allocate(int lb, int ub);
  // Element i := 0.0 by the assignment of a double, for every i.
  void initialize();
  // Elements lb..ub without blocks and records; each is then given a share
  // of a block by assignment.
  void noallocate(int lb, int ub);
  void deallocate();

  // The element stride in bytes.
  virtual int pointersize() const { return static_cast<int>(sizeof(df1b2variable)); }

  df1b2variable& operator()(int i) const {
    check_df1b2_index("df1b2vector", i, index_min, index_max);
    return *reinterpret_cast<df1b2variable*>(reinterpret_cast<char*>(v) +
                                             static_cast<std::ptrdiff_t>(i) * pointersize());
  }
  df1b2variable& operator[](int i) const { return (*this)(i); }
  // Elements lb..ub, shared.
  df1b2vector operator()(int lb, int ub) { return df1b2vector(predf1b2vector(this, lb, ub)); }

  // Both bounds up (down) by one: element i is then found under i + 1 (i - 1).
  df1b2vector& operator++() {
    ++index_min;
    ++index_max;
    move_origin(-1);
    return *this;
  }
  df1b2vector& operator--() {
    --index_min;
    --index_max;
    move_origin(1);
    return *this;
  }
  // The same elements under the bounds n..n + size() - 1.
  void shift(int n) {
    move_origin(index_min - n);
    index_max += n - index_min;
    index_min = n;
  }

  df1b2variable* getv() const { return v; }
  int allocated() const { return v != nullptr; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  int get_offset() const { return offset; }

 private:
  // v moves by k elements.
  void move_origin(int k) {
    v = reinterpret_cast<df1b2variable*>(reinterpret_cast<char*>(v) + static_cast<std::ptrdiff_t>(k) * pointersize());
  }
  // Elements lb..ub made by make(place); the vector is then their only holder.
  template <class Make>
  void make_elements(int lb, int ub, Make make);

  // The element array this vector holds a share of; null while unallocated.
  shared_elements<df1b2variable>* elements_ = nullptr;
};
