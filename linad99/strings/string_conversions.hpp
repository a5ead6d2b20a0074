// Conversions between numbers and strings: digits of an integer in a base,
// decimal and fixed or exponent forms of numbers, a character as a string,
// and the integer a text denotes. Every result is a new string in a ring of
// its own; str(int, adstring&) instead gives the text to a whole ring.
#pragma once

#include "strings/adstring.hpp"

// The digits of value in base, most significant first, no leading zeros, in a
// string of exactly that many characters; 0 gives "0". A digit d is written
// as the character '0' + d, so bases above 10 go on past '9'. A negative
// value gets a leading minus sign; a base below 2 ends the run (exit(1)).
adstring itoa(int value, int base);
// The decimal digits of n, as itoa(n, 10).
adstring str(int n);
// Assigns str(n) to s, so every shallow copy of s shows it.
void str(int n, adstring& s);
// x formatted in a field of about w characters: with d < 0 in exponent form
// (field max(w, 8), precision min(w - 7, 10), the default 6 when that is
// negative), otherwise in fixed form with min(d, 11) decimals in a field of
// that many plus w characters, or plus the decimal exponent of x when it is
// larger than w; one more for a negative x. The text is never cut short.
adstring str(double x, int w, int d);
// The one character c as a string.
adstring chr(int c);

// The integer the text denotes: hexadecimal when the text is longer than two
// characters and starts with "0x" (lower-case x), otherwise a signed decimal
// after leading white space, up to the first character that is not a digit.
// A decimal beyond the range of int gives the nearest bound. Writes the value
// (0 when none was read) and err (1 when no integer could be read, else 0);
// returns err.
int val(const adstring& s, int& value, int& err);
// The same value, without the flag: 0 when no integer could be read.
int val(const adstring& s);
// The int that formatted stream extraction reads from the text (leading white
// space skipped, optional sign); 0 when none can be read, the nearest bound
// of int when the number is beyond its range.
int atoi(adstring& s);
