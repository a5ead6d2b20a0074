// The elements of a df1b2 container, held by every container that shares
// them (copies, and views over part of the range) and destroyed with the last.
// A sole holder that makes elements over and over (a separable call's
// independents) may empty its elements and refill the same storage.
#pragma once

#include <cstddef>
#include <new>

template <class T>
class shared_elements {
 public:
  // n elements, element k made by make(place, k) with placement new.
  template <class Make>
  static shared_elements* create(int n, Make make) {
    T* first = static_cast<T*>(::operator new(static_cast<std::size_t>(n) * sizeof(T)));
    for (int k = 0; k < n; ++k) make(first + k, k);
    return new shared_elements(first, n);
  }

  // The elements destroyed; the storage stays, holding none.
  void empty() {
    destroy_elements();
    n_ = 0;
  }
  // n elements made in the storage of an emptied sole holder, where it has
  // room for them; false (nothing done) otherwise.
  template <class Make>
  bool refill(int n, Make make) {
    if (holders_ != 1 || n_ != 0 || n > capacity_) return false;
    for (int k = 0; k < n; ++k) make(first_ + k, k);
    n_ = n;
    return true;
  }

  T* first() const { return first_; }
  void add_holder() { ++holders_; }
  // Drops one holder; the last destroys the elements.
  static void release(shared_elements* s) {
    if (s == nullptr || --s->holders_ > 0) return;
    s->destroy_elements();
    ::operator delete(s->first_);
    delete s;
  }

 private:
  shared_elements(T* first, int n) : first_(first), n_(n), capacity_(n) {}

  void destroy_elements() {
    for (int k = 0; k < n_; ++k) first_[k].~T();
  }

  T* first_;
  int n_;
  int capacity_;
  int holders_ = 1;
};
