// Build marks and legacy entry points: constant results, no effects.
#include "tools/library_marks.hpp"

#include <cstdint>

int aabbbcd() { return 1; }

int which_library() { return 'o'; }

void optimized_library() {}

void fooledit() {}

void fooledit2() {}

void* _farptr_fromlong(unsigned long value) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

unsigned long _farptr_tolong(void* p) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

void* _farptr_norm(void* p) { return p; }
