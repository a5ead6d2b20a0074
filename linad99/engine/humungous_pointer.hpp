// Handle of the array memory block: a byte pointer that remembers how far it
// was advanced to align the block, so the original allocation can be freed.
#pragma once

#include <cstdlib>

class double_and_int;

class humungous_pointer {
 public:
  char* ptr = nullptr;
  int adjustment = 0;

  humungous_pointer() = default;
  humungous_pointer& operator=(void* p) {
    ptr = static_cast<char*>(p);
    return *this;
  }
  void adjust(int n) {
    ptr += n;
    adjustment = n;
  }
  void free() {
    ptr -= adjustment;
    adjustment = 0;
    std::free(ptr);
    ptr = nullptr;
  }
  humungous_pointer operator+(const unsigned long& n) const {
    humungous_pointer p;
    p.ptr = ptr + n;
    return p;
  }
  humungous_pointer& operator+=(const unsigned long& n) {
    ptr += n;
    return *this;
  }
  int operator==(void* p) const { return ptr == p; }
  int operator!=(void* p) const { return ptr != p; }
  operator char*() const { return ptr; }
  operator void*() const { return ptr; }
  operator double*() const { return reinterpret_cast<double*>(ptr); }
  operator double_and_int*() const { return reinterpret_cast<double_and_int*>(ptr); }
};
