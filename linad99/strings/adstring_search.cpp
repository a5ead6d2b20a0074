// Substring search in strings: a C substring search over the two terminated
// texts, reported as a 1-based position so that 0 can mean "not found".
#include <cstring>

#include "strings/adstring.hpp"

int adstring::pos(const adstring& t) const {
  const char* text = *this;
  // An empty text holds nothing, not even the empty pattern.
  if (text[0] == '\0') return 0;
  const char* found = std::strstr(text, static_cast<const char*>(t));
  return found ? static_cast<int>(found - text) + 1 : 0;
}

int pos(const adstring& pattern, const adstring& text) { return text.pos(pattern); }
