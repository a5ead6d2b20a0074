// The safe build's identifier markers on the derivative-information stack.
#include "recording/identifier_markers.hpp"

#ifdef MORVIL_SAFE_BUILD

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/derivative_info_stack.hpp"
#include "engine/exit_hooks.hpp"

void save_identifier_string(const char* s) { gradient_structure::fp->fwrite(s, std::strlen(s)); }

void verify_identifier_string(const char* s) {
  // A marker was pushed as one item; reading it back in pieces from its end
  // keeps the local buffer small whatever the length of s.
  constexpr std::size_t piece = 21;
  char read[piece];
  std::size_t left = std::strlen(s);
  bool same = true;
  while (left > 0) {
    const std::size_t n = std::min(left, piece);
    left -= n;
    gradient_structure::fp->fread(read, n);
    if (std::memcmp(read, s + left, n) != 0) same = false;
  }
  if (!same) ad_fatal(std::string("Error reading stack identifer for ") + s + "\n", 1);
}

adstring get_string_marker() {
  char marker[6] = {};
  gradient_structure::fp->fread(marker, 5);
  return adstring(marker);
}

#endif
