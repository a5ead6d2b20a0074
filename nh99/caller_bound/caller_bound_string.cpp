// Copy in and bounded copy back of the named string on a caller's buffer.
#include "caller_bound/caller_bound_string.hpp"

#include <algorithm>
#include <cstring>

dll_named_adstring::~dll_named_adstring() {
  // A capacity of 0 must stop here, because capacity - 1 below would wrap round to a huge unsigned
  // number.
  if (d == nullptr || *d == nullptr || capacity == 0) return;
  const char* text = static_cast<const char*>(static_cast<const adstring&>(*this));
  // With capacity 8, a text of 10 characters is cut to 7 and the NUL goes to index 7.
  const std::size_t n = std::min(std::strlen(text), capacity - 1);
  std::memcpy(*d, text, n);
  (*d)[n] = '\0';
}

void dll_named_adstring::allocate(char** p, std::size_t size, const char* name) {
  model_name_tag::allocate(name);
  adstring::operator=(adstring(p ? *p : nullptr));
  d = p;
  capacity = size;
}

void dll_named_adstring::allocate(char** p, const char* name) {
  // A buffer holding "cat" gets capacity 4, so a longer text is later cut to 3 characters.
  const std::size_t size = (p && *p) ? std::strlen(*p) + 1 : 0;
  allocate(p, size, name);
}

dll_named_adstring& dll_named_adstring::operator=(const adstring& t) {
  named_adstring::operator=(t);
  return *this;
}

dll_named_adstring& dll_named_adstring::operator=(const char* t) {
  named_adstring::operator=(t);
  return *this;
}
