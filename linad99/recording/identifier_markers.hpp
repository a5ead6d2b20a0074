// Identifier markers: short strings that frame what one recorded operation
// saves on the derivative-information stack. Its derivative routine verifies
// them in reverse, so a routine that reads out of step stops the run at once.
// Only the safe build writes and checks them; in the optimised build the calls
// are empty inline functions and the stack holds the same items without them.
#pragma once

#include "strings/adstring.hpp"

#ifdef MORVIL_SAFE_BUILD

// Pushes the characters of s (no terminator, no length).
void save_identifier_string(const char* s);
// Pops strlen(s) characters; when they differ from s the run ends with
// "Error reading stack identifer for <s>".
void verify_identifier_string(const char* s);
// Pops exactly 5 characters and returns them.
adstring get_string_marker();

#else

inline void save_identifier_string(const char*) {}
inline void verify_identifier_string(const char*) {}
inline adstring get_string_marker() { return adstring(); }

#endif
