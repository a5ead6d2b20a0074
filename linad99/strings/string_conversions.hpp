// Conversions between numbers and strings.
#pragma once

#include "strings/adstring.hpp"

// The decimal digits of n, most significant first, in a string of exactly
// that many characters. A negative n gets a leading minus sign.
adstring str(int n);
