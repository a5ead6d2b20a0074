// What the 5- to 7-dimensional arrays of doubles share: a biased array of
// complete arrays one dimension lower, whose sharing record is a pooled
// vector_shape (range and holder count only). Each type adds its constructors,
// its allocation forms and its messages; element l of an allocation gets the
// remaining bounds, or the descriptors one level down at slot l.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/slice_array.hpp"
#include "containers/vector_shape.hpp"

// A vector_shape holds only the range, so the start of the element array is
// found from the biased pointer; the record comes first in the object.
template <>
struct slice_record<vector_shape> {
  static constexpr bool elements_first = false;
  static vector_shape* make(int lo, int hi, void*) { return new vector_shape(lo, hi); }
  static int lo(const vector_shape& s) { return s.index_min; }
  static int hi(const vector_shape& s) { return s.index_max; }
  template <class Elem>
  static Elem* first(const vector_shape& s, Elem* t) {
    return t + s.index_min;
  }
};

template <class Elem>
class nested_array : public slice_array<Elem, vector_shape> {
 public:
  int size() const { return this->indexmax() - this->indexmin() + 1; }

  // Every element becomes 0; an unallocated array is left alone.
  void initialize() {
    if (!this->shape) return;
    for (int l = this->indexmin(); l <= this->indexmax(); ++l) this->t[l].initialize();
  }

  // No access tests its indices, in either build; with more than one index
  // the rest go to the element's own unchecked elem.
  Elem& operator()(int l) { return this->t[l]; }
  const Elem& operator()(int l) const { return this->t[l]; }
  Elem& operator[](int l) { return this->t[l]; }
  const Elem& operator[](int l) const { return this->t[l]; }
  template <class... I>
  decltype(auto) operator()(int l, int i, I... rest) {
    return this->t[l].elem(i, rest...);
  }
  template <class... I>
  decltype(auto) operator()(int l, int i, I... rest) const {
    return static_cast<const Elem&>(this->t[l]).elem(i, rest...);
  }
  using slice_array<Elem, vector_shape>::elem;
  template <class... I>
  decltype(auto) elem(int l, int i, I... rest) {
    return this->t[l].elem(i, rest...);
  }
  template <class... I>
  decltype(auto) elem(int l, int i, I... rest) const {
    return static_cast<const Elem&>(this->t[l]).elem(i, rest...);
  }

 protected:
  nested_array() {}

  // Elements lo..hi without an empty-range test; element l is allocated with
  // the remaining bounds.
  template <class... Bounds>
  void allocate_with(int lo, int hi, const char* failure_text, const Bounds&... bounds) {
    this->allocate_each(lo, hi, failure_text, [&](Elem& e, int) { e.allocate(bounds...); });
  }
  // Elements lo..hi; element l gets the integers of lower[l] and upper[l]
  // and the other descriptors at slot l, all gone before the next l.
  template <class Descriptor, class... Rest>
  void allocate_from(int lo, int hi, const char* failure_text, const Descriptor& lower,
                     const Descriptor& upper, const Rest&... rest) {
    this->allocate_each(lo, hi, failure_text, [&](Elem& e, int l) {
      e.allocate(ad_integer(lower[l]), ad_integer(upper[l]), rest[l]...);
    });
  }

  // The first-index ranges must be equal (else the text and status 1); then
  // element l is assigned from x's element l, unless both hold one array.
  void assign_from(const nested_array& x, const char* mismatch_text) {
    const bool match = !this->shape || !x.shape
                           ? !this->shape && !x.shape
                           : this->indexmin() == x.indexmin() && this->indexmax() == x.indexmax();
    if (!match) {
      ad_fatal(mismatch_text, 1);
      return;
    }
    this->assign_each(x, mismatch_text);
  }
};
