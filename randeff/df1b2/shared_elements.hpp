// The elements of a df1b2 container, held by every container that shares
// them (copies, and views over part of the range) and destroyed with the last.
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

  T* first() const { return first_; }
  void add_holder() { ++holders_; }
  // Drops one holder; the last destroys the elements.
  static void release(shared_elements* s) {
    if (s == nullptr || --s->holders_ > 0) return;
    for (int k = 0; k < s->n_; ++k) s->first_[k].~T();
    ::operator delete(s->first_);
    delete s;
  }

 private:
  shared_elements(T* first, int n) : first_(first), n_(n) {}

  T* first_;
  int n_;
  int holders_ = 1;
};
