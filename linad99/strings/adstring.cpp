// Construction and destruction of adstring: each constructor but the copy
// takes a capacity record and a buffer from the counting allocator and starts
// a ring of one; the last member of a ring gives both back.
#include "strings/adstring.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "tools/counting_allocator.hpp"

namespace {

[[noreturn]] void allocation_error() {
  std::cerr << "Error allocating memory for adstring" << std::endl;
  std::exit(1);
}

}  // namespace

void adstring::allocate(int n) {
  void* record = mem_malloc(sizeof(adstring_shape));
  if (record == nullptr) allocation_error();
  shape = new (record) adstring_shape(static_cast<unsigned int>(n));
  s = static_cast<unsigned char*>(mem_malloc(static_cast<unsigned int>(n) + 1u));
  if (s == nullptr) allocation_error();
}

adstring::adstring() {
  allocate(0);
  s[0] = 0;
  --s;
}

adstring::adstring(const char* t) {
  std::size_t n = t ? std::strlen(t) : 0;
  allocate(static_cast<int>(n));
  if (n > 0) std::memcpy(s, t, n);
  s[n] = 0;
  --s;
}

adstring::adstring(int lb, int ub) {
  if (lb != 1) {
    std::cerr << " Error in adstring::adstring(int lb,int ub) : clist()\n"
                 " At present minimum index for adstring must equal 1\n";
    std::exit(1);
  }
  // A negative upper bound gives the empty string rather than a wrapped size.
  int n = ub < 0 ? 0 : ub;
  allocate(n);
  std::memset(s, 0, static_cast<std::size_t>(n) + 1);
  --s;
}

adstring::adstring(char c) {
  allocate(1);
  s[0] = static_cast<unsigned char>(c);
  s[1] = 0;
  --s;
}

adstring::adstring(const adstring& t) : clist(t), shape(t.shape), s(t.s) {}

adstring::~adstring() {
  if (alone()) {
    mem_free(s + 1);
    shape->~adstring_shape();
    mem_free(shape);
  }
}
