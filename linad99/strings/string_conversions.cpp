// Conversions between numbers and strings. Integer digits are found least
// significant first and written back to front into a string of the exact
// length; number formatting measures the text first and then formats into a
// buffer of that size, so no field width or magnitude can overrun it.
#include "strings/string_conversions.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// The number of characters the formatted text takes, the terminator not
// counted; ends the run when the text could not be held by any string.
int formatted_length(const char* format, int width, int precision, double x) {
  int n = std::snprintf(nullptr, 0, format, width, precision, x);
  if (n < 0) {
    std::cerr << " Error in str(double x,int w,int d) : the formatted text is too long" << std::endl;
    std::exit(1);
  }
  return n;
}

// A field width beyond the range of int is cut to it; the text then cannot be
// formatted and formatted_length reports it.
int field_width(long long width) {
  return static_cast<int>(std::clamp<long long>(width, -INT_MAX, INT_MAX));
}

}  // namespace

adstring itoa(int value, int base) {
  if (base < 2) {
    std::cerr << " Error in itoa(int value,int base) : base must be at least 2" << std::endl;
    std::exit(1);
  }
  // Widened so that the magnitude of the most negative int is representable.
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  int digits = 1;
  for (long long rest = magnitude / base; rest != 0; rest /= base) ++digits;
  int sign = value < 0 ? 1 : 0;
  int width = digits + sign;
  adstring text(1, width);
  for (int i = width; i > sign; --i) {
    text(i) = static_cast<char>('0' + magnitude % base);
    magnitude /= base;
  }
  if (sign) text(1) = '-';
  return text;
}

adstring str(int n) { return itoa(n, 10); }

void str(int n, adstring& s) { s = str(n); }

adstring str(double x, int w, int d) {
  long long exponent = w;
  double magnitude = std::fabs(x);
  if (magnitude > 0 && std::isfinite(magnitude)) {
    exponent = static_cast<long long>(std::log10(magnitude));  // truncated toward zero
  }
  const char* format;
  long long width;
  int precision;
  if (d < 0) {
    format = "%*.*e";
    width = std::max<long long>(w, 8);
    // A negative precision asks the format for its default of 6.
    precision = static_cast<int>(std::min<long long>(static_cast<long long>(w) - 7, 10));
  } else {
    format = "%*.*f";
    precision = std::min(d, 11);
    width = precision + std::max<long long>(exponent, w);
  }
  if (x < 0) ++width;
  int field = field_width(width);
  int n = formatted_length(format, field, precision, x);
  adstring text(1, n);
  std::snprintf(static_cast<char*>(text), static_cast<std::size_t>(n) + 1, format, field, precision,
                x);
  return text;
}

adstring chr(int c) { return adstring(static_cast<char>(c)); }

int val(const adstring& s, int& value, int& err) {
  const char* text = s;
  char* end = nullptr;
  value = 0;
  if (s.size() > 2 && text[0] == '0' && text[1] == 'x') {
    // Read as the C scanning conversion %x does: the value is kept modulo
    // the range of unsigned int, then taken as an int.
    unsigned long read = std::strtoul(text, &end, 16);
    value = static_cast<int>(static_cast<unsigned int>(read));
  } else {
    long read = std::strtol(text, &end, 10);
    value = static_cast<int>(std::clamp<long>(read, INT_MIN, INT_MAX));
  }
  err = end == text ? 1 : 0;
  return err;
}

int val(const adstring& s) {
  int value;
  int err;
  val(s, value, err);
  return value;
}

int atoi(adstring& s) {
  std::istringstream in(static_cast<const char*>(s));
  int value = 0;
  in >> value;
  return value;
}
