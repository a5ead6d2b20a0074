// Number-to-text conversions. The digits are found least significant first
// and written back to front into a string of the exact length.
#include "strings/string_conversions.hpp"

adstring str(int n) {
  // Widened so that the magnitude of the most negative int is representable.
  long long magnitude = n < 0 ? -static_cast<long long>(n) : n;
  int digits = 1;
  for (long long rest = magnitude / 10; rest != 0; rest /= 10) ++digits;
  int width = digits + (n < 0 ? 1 : 0);
  adstring text(1, width);
  for (int i = width; i > width - digits; --i) {
    text(i) = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (n < 0) text(1) = '-';
  return text;
}
