// Concatenation of strings. Every form builds its result in a fresh string of
// exactly the joint length, so the result is in a ring of its own and neither
// operand's ring is touched; characters and C strings become strings first.
#include <cstring>

#include "strings/adstring.hpp"

adstring operator+(const adstring& a, const adstring& b) {
  int la = a.size();
  int lb = b.size();
  adstring joined(1, la + lb);
  char* out = joined;
  std::memcpy(out, static_cast<const char*>(a), static_cast<std::size_t>(la));
  std::memcpy(out + la, static_cast<const char*>(b), static_cast<std::size_t>(lb));
  return joined;
}

adstring operator+(unsigned char c, const adstring& b) {
  return adstring(static_cast<char>(c)) + b;
}

adstring operator+(const adstring& a, char c) { return a + adstring(c); }

adstring operator+(const adstring& a, signed char c) { return a + adstring(static_cast<char>(c)); }

adstring operator+(const adstring& a, unsigned char c) {
  return a + adstring(static_cast<char>(c));
}

adstring operator+(const char* t, const adstring& b) { return adstring(t) + b; }

adstring operator+(const unsigned char* t, const adstring& b) {
  return adstring(reinterpret_cast<const char*>(t)) + b;
}

adstring operator+(const adstring& a, const signed char* t) {
  return a + adstring(reinterpret_cast<const char*>(t));
}

adstring operator+(const adstring& a, const unsigned char* t) {
  return a + adstring(reinterpret_cast<const char*>(t));
}
