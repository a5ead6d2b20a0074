// The string array: allocation, the ring of shallow copies, checked element
// access, appending and stream input and output. The ring, not the shape's
// copy count, records sharing, so the last member to leave frees the table.
// A table that cannot be allocated ends the run: going on without one would
// leave the array's bounds describing entries that do not exist.
#include "strings/adstring_array.hpp"

#include <cstdlib>
#include <iostream>
#include <new>

#include "io/cifstream.hpp"

namespace {

// A table of n entries biased by min, or the end of the run with message.
adstring** new_table(int min, long long n, const char* message) {
  adstring** table = new (std::nothrow) adstring*[static_cast<std::size_t>(n)];
  if (table == nullptr) {
    std::cerr << message << std::endl;
    std::exit(1);
  }
  return table - min;
}

void delete_table(adstring** ptr, int min) { delete[] (ptr + min); }

}  // namespace

adstring_array::adstring_array(int min, int max) : shape(nullptr), ptr(nullptr) {
  allocate(min, max);
}

adstring_array::adstring_array(const adstring_array& t) : clist(t), shape(t.shape), ptr(t.ptr) {}

adstring_array::~adstring_array() {
  if (ptr != nullptr && alone()) release();
}

void adstring_array::share_with_ring() {
  for (clist* p = next; p != this; p = static_cast<adstring_array*>(p)->next) {
    adstring_array* member = static_cast<adstring_array*>(p);
    member->shape = shape;
    member->ptr = ptr;
  }
}

void adstring_array::release() {
  if (ptr != nullptr) {
    for (int i = shape->index_min; i <= shape->index_max; ++i) delete ptr[i];
    delete_table(ptr, shape->index_min);
  }
  delete shape;
  shape = nullptr;
  ptr = nullptr;
}

void adstring_array::allocate(int min, int max) {
  if (max < min) {
    std::cerr << " Error in adstring_array(int min,int max) -- max must be >= min" << std::endl;
    std::exit(1);
  }
  long long n = static_cast<long long>(max) - min + 1;
  adstring** table = new_table(min, n, "Error allocating memory in adstring_array");
  for (int i = min; i <= max; ++i) table[i] = new adstring;
  // The ring's earlier table goes; every member takes the new one.
  if (shape != nullptr) release();
  shape = new vector_shape(min, max);
  ptr = table;
  share_with_ring();
}

void adstring_array::index_error(int i) const {
  if (shape == nullptr) {
    std::cerr << "Error -- trying to acess unallocated adstring array" << std::endl;
  } else if (i < shape->index_min) {
    std::cerr << "Error index too low in adstring& operator [] (int i)" << std::endl;
    std::cerr << "value was " << i << " minimum valid index is " << shape->index_min << std::endl;
  } else {
    std::cerr << "Error index too high in adstring& operator [] (int i)" << std::endl;
    std::cerr << "value was " << i << " maximum valid index is " << shape->index_max << std::endl;
  }
  std::exit(1);
}

adstring_array& adstring_array::operator+=(const adstring& t) {
  int min = indexmin();
  int max = indexmax();
  adstring** table = new_table(min, static_cast<long long>(max) - min + 2,
                               "Error allocating memory in adstring_array +=");
  // The copies join the old elements' rings, so their characters stay
  // shared with any string that shared them before.
  for (int j = min; j <= max; ++j) table[j] = new adstring(*ptr[j]);
  table[max + 1] = new adstring;
  *table[max + 1] = t;
  if (shape != nullptr) release();
  shape = new vector_shape(min, max + 1);
  ptr = table;
  share_with_ring();
  return *this;
}

adstring_array& adstring_array::append_distinct(const adstring& t) { return *this += t; }

std::ifstream& operator>>(std::ifstream& is, adstring_array& a) {
  if (!a.allocated()) return is;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) is >> a[i];
  return is;
}

cifstream& operator>>(cifstream& is, adstring_array& a) {
  if (!a.allocated()) return is;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) is >> a[i];
  return is;
}

std::ostream& operator<<(std::ostream& os, const adstring_array& a) {
  if (!a.allocated()) return os;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) {
    if (i > a.indexmin()) os << std::endl;
    os << a[i];
  }
  return os;
}
