// The storage behind the arrays of three or more dimensions: a biased array
// of complete lower-dimension elements (slices), made by array new and owned
// by a shape record that counts the holders beyond the first. Copies share the
// element array; the last holder destroys the elements from the last to the
// first and frees the array and the record. Each array type adds its own
// messages, empty-range rule, accessors and bound queries.
#pragma once

#include <new>

#include "containers/matrix_rows.hpp"
#include "containers/three_array_shape.hpp"
#include "containers/vector_shape.hpp"

// What the storage needs of a kind of shape record: whether the element
// pointer comes before the record pointer in the object, how a record is
// made (null when it cannot be had), the range it holds, and where the
// element array it owns starts (the address array delete must be given).
template <class Shape>
struct slice_record;

// The 3-dimensional arrays: the record is an ordinary heap object holding
// only the range, so the start of the array is found from the biased pointer.
template <>
struct slice_record<three_array_shape> {
  static constexpr bool elements_first = true;
  static three_array_shape* make(int lo, int hi, void*) {
    return new (std::nothrow) three_array_shape(lo, hi);
  }
  static int lo(const three_array_shape& s) { return s.slice_min; }
  static int hi(const three_array_shape& s) { return s.slice_max; }
  template <class Elem>
  static Elem* first(const three_array_shape& s, Elem* t) {
    return t + s.slice_min;
  }
};

// Arrays whose record is a pooled vector_shapex: the record keeps the start
// of the element array, and the release goes through it.
template <>
struct slice_record<vector_shapex> {
  static constexpr bool elements_first = false;
  static vector_shapex* make(int lo, int hi, void* first) { return new vector_shapex(lo, hi, first); }
  static int lo(const vector_shapex& s) { return s.index_min; }
  static int hi(const vector_shapex& s) { return s.index_max; }
  template <class Elem>
  static Elem* first(const vector_shapex& s, Elem*) {
    return static_cast<Elem*>(s.get_truepointer());
  }
};

// The two pointers in the order the array type lays them out.
template <class Elem, class Shape, bool ElementsFirst = slice_record<Shape>::elements_first>
struct slice_fields {
  Elem* t;
  Shape* shape;
};
template <class Elem, class Shape>
struct slice_fields<Elem, Shape, false> {
  Shape* shape;
  Elem* t;
};

// An array of Elem indexed over the range of its shape record; t[i] is
// element i. Unallocated means t and shape both null.
template <class Elem, class Shape>
class slice_array : protected slice_fields<Elem, Shape> {
  using record = slice_record<Shape>;

 public:
  slice_array(const slice_array&) = delete;
  slice_array& operator=(const slice_array&) = delete;

  // The unallocated state, without releasing anything.
  void allocate() {
    this->t = nullptr;
    this->shape = nullptr;
  }
  // Drops this holder and leaves the object unallocated: the elements go
  // with the last holder, so other holders stay valid.
  void deallocate() { release(); }

  // The element range; an unallocated array reports the empty range 1..0.
  int indexmin() const { return this->shape ? record::lo(*this->shape) : 1; }
  int indexmax() const { return this->shape ? record::hi(*this->shape) : 0; }
  int operator!() const { return this->shape == nullptr; }
  // The sharing record (null when unallocated), for holder counts.
  const Shape* get_shape() const { return this->shape; }

  // Element i without a test in either build.
  Elem& elem(int i) { return this->t[i]; }
  const Elem& elem(int i) const { return this->t[i]; }

 protected:
  slice_array() { allocate(); }
  ~slice_array() { release(); }

  bool has_elements() const { return this->shape && record::hi(*this->shape) >= record::lo(*this->shape); }
  // The element at the bottom of the range; the array must have elements.
  const Elem& first() const { return this->t[record::lo(*this->shape)]; }

  // Makes this array another holder of x's elements.
  void share(const slice_array& x) {
    this->t = x.t;
    this->shape = x.shape;
    if (this->shape) this->shape->incr_ncopies();
  }

  void release() {
    Shape* s = this->shape;
    if (!s) return;
    if (s->get_ncopies() != 0) {
      s->decr_ncopies();
    } else {
      delete[] record::first(*s, this->t);
      delete s;
    }
    this->t = nullptr;
    this->shape = nullptr;
  }

  // A new array of hi - lo + 1 unallocated elements and its record, biased so
  // that element i is t[i]. When either cannot be had, failure_text is
  // reported with status 21 and the array stays unallocated.
  bool allocate_elements(int lo, int hi, const char* failure_text) {
    allocate();
    Elem* elements = new_row_array<Elem>(static_cast<long long>(hi) - lo + 1, failure_text);
    if (!elements) return false;
    Shape* s = record::make(lo, hi, elements);
    if (!s) {
      delete[] elements;
      ad_fatal(failure_text, 21);
      return false;
    }
    this->shape = s;
    this->t = elements - lo;
    return true;
  }

  // Elements lo..hi, then fill(element i, i) for i from lo up.
  template <class Fill>
  void allocate_each(int lo, int hi, const char* failure_text, Fill fill) {
    if (!allocate_elements(lo, hi, failure_text)) return;
    for (int i = lo; i <= hi; ++i) fill(this->t[i], i);
  }

  // x's range, element i shaped like x's element i; no value is copied. An
  // unallocated model gives an unallocated array.
  void allocate_like(const slice_array& x, const char* failure_text) {
    if (!x.shape) {
      allocate();
      return;
    }
    allocate_each(x.indexmin(), x.indexmax(), failure_text, [&](Elem& e, int i) { e.allocate(x.t[i]); });
  }

  // Element by element assignment from x. The ranges must be equal (an
  // unallocated array matches only another one), else mismatch_text and
  // status 21; two holders of one element array copy nothing.
  void assign_each(const slice_array& x, const char* mismatch_text) {
    const bool match = this->shape ? x.shape && indexmin() == x.indexmin() && indexmax() == x.indexmax()
                                   : !x.shape;
    if (!match) {
      ad_fatal(mismatch_text, 21);
      return;
    }
    if (this->t == x.t) return;
    for (int i = indexmin(); i <= indexmax(); ++i) this->t[i] = x.t[i];
  }
};

// The 3-dimensional arrays: slices that are matrices, with the bound queries
// every such array answers the same way. A level that does not exist (no
// array, no slice, a first slice without rows) reports the empty range 1..0.
template <class Matrix>
class matrix_slices : public slice_array<Matrix, three_array_shape> {
 public:
  int slicemin() const { return this->indexmin(); }
  int slicemax() const { return this->indexmax(); }
  int slicesize() const { return this->indexmax() - this->indexmin() + 1; }
  // Rows of slice slice_min.
  int rowmin() const { return this->has_elements() ? this->first().rowmin() : 1; }
  int rowmax() const { return this->has_elements() ? this->first().rowmax() : 0; }
  int rowsize() const { return this->has_elements() ? this->first().rowsize() : 0; }
  // Columns of the first row of slice slice_min.
  int colmin() const { return first_slice_has_rows() ? this->first().colmin() : 1; }
  int colmax() const { return first_slice_has_rows() ? this->first().colmax() : 0; }
  int colsize() const { return first_slice_has_rows() ? this->first().colsize() : 0; }

 private:
  bool first_slice_has_rows() const {
    return this->has_elements() && this->first().get_shape() && this->first().rowsize() > 0;
  }
};
