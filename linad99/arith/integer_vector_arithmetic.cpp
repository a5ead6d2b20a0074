// Element-by-element arithmetic, powers and reductions of ivector, and the sum
// of an lvector. Sums and differences are formed in unsigned arithmetic so
// that they wrap as machine integers do instead of overflowing.
#include "arith/integer_vector_arithmetic.hpp"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

int wrapping_add(int a, int b) {
  return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}

// The wrap works downwards too: -2147483648 - 1 gives 2147483647.
int wrapping_sub(int a, int b) {
  return static_cast<int>(static_cast<unsigned int>(a) - static_cast<unsigned int>(b));
}

// A new vector over v's range with element i = f(i).
template <class F>
ivector over_range_of(const ivector& v, F f) {
  ivector result(v.indexmin(), v.indexmax());
  // An unallocated result is returned before the loop can touch its elements. In the loop f
  // receives the index, not the element, so a caller's function can read one or two vectors at the
  // same position.
  if (!result) return result;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) result.elem(i) = f(i);
  return result;
}

}  // namespace

ivector operator+(int k, const ivector& v) {
  return over_range_of(v, [&](int i) { return wrapping_add(k, v.elem(i)); });
}

ivector operator+(const ivector& v, int k) {
  return over_range_of(v, [&](int i) { return wrapping_add(k, v.elem(i)); });
}

ivector operator-(int k, const ivector& v) {
  return over_range_of(v, [&](int i) { return wrapping_sub(k, v.elem(i)); });
}

ivector operator-(const ivector& v, int k) {
  return over_range_of(v, [&](int i) { return wrapping_sub(v.elem(i), k); });
}

ivector operator+(const ivector& a, const ivector& b) {
  // i comes from a's own range, so a is read with elem; b may have a different range, so it is
  // read through the accessor that can test the index.
  return over_range_of(a, [&](int i) { return wrapping_add(a.elem(i), b(i)); });
}

ivector operator-(const ivector& a, const ivector& b) {
  return over_range_of(a, [&](int i) { return wrapping_sub(a.elem(i), b(i)); });
}

ivector pow(const ivector& v, int e) {
  // An oversized power does not wrap: 46341 squared is 2147488281, above INT_MAX, so
  // truncate_to_int gives INT_MIN.
  return over_range_of(v, [&](int i) { return truncate_to_int(std::pow(double(v.elem(i)), double(e))); });
}

ivector pow(int b, const ivector& v) {
  return over_range_of(v, [&](int i) { return truncate_to_int(std::pow(double(b), double(v.elem(i)))); });
}

ivector& operator+=(ivector& v, int k) {
  if (!v) return v;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem(i) = wrapping_add(v.elem(i), k);
  return v;
}

ivector& operator+=(ivector& v, const ivector& w) {
  // The ranges are compared before the unallocated test, and their equality is what lets the loop
  // use v's indexes on w.elem. Adding a vector to itself doubles each element, since each is read
  // before it is written.
  if (v.indexmin() != w.indexmin() || v.indexmax() != w.indexmax()) {
    std::cerr << " Incompatible array sizes in ivector::operator +=" << std::endl;
    std::exit(1);
  }
  if (!v) return v;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem(i) = wrapping_add(v.elem(i), w.elem(i));
  return v;
}

int sum(const ivector& v) {
  int total = 0;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) total = wrapping_add(total, v.elem(i));
  return total;
}

int max(const ivector& v) {
  // Starting from an element instead of 0 keeps the result right when every element is negative.
  int largest = v(v.indexmin());
  for (int i = v.indexmin() + 1; i <= v.indexmax(); ++i) {
    if (v.elem(i) > largest) largest = v.elem(i);
  }
  return largest;
}

int Max(const ivector& v) { return max(v); }

int min(const ivector& v) {
  int smallest = v(v.indexmin());
  for (int i = v.indexmin() + 1; i <= v.indexmax(); ++i) {
    if (v.elem(i) < smallest) smallest = v.elem(i);
  }
  return smallest;
}

long sum(const lvector& v) {
  if (!v) return 0;
  unsigned long total = 0;
  // Negative elements become large unsigned values that still add correctly modulo the word size:
  // -1 and 3 total 2 after the cast back.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) total += static_cast<unsigned long>(v.elem(i));
  return static_cast<long>(total);
}
