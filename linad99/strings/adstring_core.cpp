// The core members of adstring: ring-wide assignment, tested character
// access, substring, append, comparison and output. An assignment replaces
// the buffer of every member of the target's ring, so all shallow copies see
// the new text; the source's ring is left as it was.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "strings/adstring.hpp"
#include "tools/counting_allocator.hpp"

void adstring::share_with_ring() {
  for (clist* p = next; p != this; p = static_cast<adstring*>(p)->next) {
    adstring* member = static_cast<adstring*>(p);
    member->shape = shape;
    member->s = s;
  }
}

adstring& adstring::operator=(const adstring& t) {
  if (s == t.s) return *this;
  realloc(reinterpret_cast<const char*>(t.s + 1));
  return *this;
}

adstring& adstring::operator=(char c) { return *this = adstring(c); }

void adstring::realloc(const char* t) {
  std::size_t n = t ? std::strlen(t) : 0;
  // The new buffer is filled before the old one goes, so t may lie in it.
  unsigned char* buffer = static_cast<unsigned char*>(mem_malloc(static_cast<unsigned int>(n) + 1u));
  if (buffer == nullptr) {
    std::cerr << "Error allocating memory for adstring" << std::endl;
    std::exit(1);
  }
  if (n > 0) std::memcpy(buffer, t, n);
  buffer[n] = 0;
  mem_free(s + 1);
  shape->sz = static_cast<unsigned int>(n);
  s = buffer - 1;
  share_with_ring();
}

void adstring::index_error(int i) const {
  std::cerr << "Index out of bounds in adstring::operator () (const int)\n"
            << "Index value was " << i << " The size of this adstring is " << shape->sz << "\n";
  std::exit(1);
}

adstring adstring::operator()(int i, int j) const {
  const char* problem = nullptr;
  int shown = i;
  if (i < 1 || i > buff_size()) {
    problem = "First index out of bounds in adstring::operator () (int,int)\n";
  } else if (j < 1 || j > buff_size()) {
    problem = "Second index out of bounds in adstring::operator () (int,int)\n";
    shown = j;
  } else if (j < i) {
    problem = "First index must be less than or equal to second index in adstring::operator () (int,int)\n";
  }
  if (problem) {
    std::cerr << problem << "Index value was " << shown << " The size of this adstring is "
              << shape->sz << "\n";
    std::exit(1);
  }
  adstring part(1, j - i + 1);
  for (int k = i; k <= j; ++k) part(k - i + 1) = (*this)(k);
  return part;
}

adstring& adstring::operator+=(const adstring& t) {
  int la = size();
  int lb = t.size();
  if (la + lb >= buff_size()) {
    adstring joined(1, la + lb);
    std::memcpy(joined.s + 1, s + 1, static_cast<std::size_t>(la));
    std::memcpy(joined.s + 1 + la, t.s + 1, static_cast<std::size_t>(lb));
    *this = joined;
  } else {
    // t may be this very string: its la characters are copied just after
    // themselves, which does not overlap them.
    std::memmove(s + 1 + la, t.s + 1, static_cast<std::size_t>(lb));
    s[la + lb + 1] = 0;
  }
  return *this;
}

int adstring::operator==(const adstring& t) const {
  return std::strcmp(reinterpret_cast<const char*>(s + 1), reinterpret_cast<const char*>(t.s + 1)) == 0;
}

int adstring::size() const {
  return static_cast<int>(std::strlen(reinterpret_cast<const char*>(s + 1)));
}

int length(const adstring& t) { return t.size(); }

std::ostream& operator<<(std::ostream& os, const adstring& t) {
  int n = t.size();
  for (int i = 1; i <= n; ++i) os << t(i);
  return os;
}
