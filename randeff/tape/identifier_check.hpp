// Every record and saved block on the second-order tape starts with a
// two-letter identifier; every reader checks it at its position first, so a
// reader out of step with its list stops the run instead of reading garbage.
// The check is made in every build: a second-order reader out of step gives
// wrong Hessians without any other sign, so it is the one marker check the
// optimised build keeps. It costs one 16-bit comparison a record.
#pragma once

#include <cstdint>
#include <cstring>

#include "tape/test_smartlist.hpp"

// The length of every identifier on the tape.
inline constexpr int identifier_length = 2;

// Writes what was expected and the four bytes found at the list's position
// to standard error and ends the run.
[[gnu::cold, gnu::noinline]] void identifier_mismatch(const char* id, const test_smartlist& list);

// Checks that the two bytes at the list's position are id and moves past them.
inline void checkidentiferstring(const char* id, test_smartlist& list) {
  std::uint16_t expected;
  std::uint16_t found;
  std::memcpy(&expected, id, sizeof expected);
  std::memcpy(&found, list.bptr, sizeof found);
  if (found != expected) {
    identifier_mismatch(id, list);
    return;
  }
  list.bptr += identifier_length;
}
