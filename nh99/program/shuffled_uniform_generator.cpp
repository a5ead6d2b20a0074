// better_rand: the combined generator with its shuffle table (L'Ecuyer 1988,
// with the Bays-Durham shuffle). Schrage's method forms a x mod m without
// overflow: with m = a q + r and r < q, a (x mod q) - r (x / q) lies in (-m, m)
// for 0 < x < m.
#include "program/shuffled_uniform_generator.hpp"

#include <algorithm>

namespace {

constexpr long modulus_1 = 2147483563;
constexpr long multiplier_1 = 40014;
constexpr long quotient_1 = 53668;
constexpr long remainder_1 = 12211;
constexpr long modulus_2 = 2147483399;
constexpr long multiplier_2 = 40692;
constexpr long quotient_2 = 52774;
constexpr long remainder_2 = 3791;
constexpr int table_size = 32;
constexpr long table_divisor = 67108862;  // 1 + (modulus_1 - 1) / table_size
constexpr double scale = 4.656613057391769e-10;
constexpr double largest_output = 0.99999988;

long idum2 = 123456789;
long iy = 0;
long iv[table_size];

inline long schrage_step(long x, long a, long q, long r, long m) {
  const long k = x / q;
  x = a * (x - k * q) - r * k;
  return x < 0 ? x + m : x;
}

// Schrage's step holds only for states inside (0, modulus_1). A long wider
// than the 32 bits the generator was made for can carry more: such a state is
// folded into 1 .. modulus_1 - 1, so the shuffle index always stays in the
// table. States of the ordinary range pass unchanged.
long state_in_range(unsigned long magnitude) {
  if (magnitude == 0) return 1;
  if (magnitude >= static_cast<unsigned long>(modulus_1)) {
    return 1 + static_cast<long>(magnitude % static_cast<unsigned long>(modulus_1 - 1));
  }
  return static_cast<long>(magnitude);
}

}  // namespace

double better_rand(long& idum) {
  if (idum <= 0) {
    // -idum without overflow, also for the most negative long.
    idum = state_in_range(0UL - static_cast<unsigned long>(idum));
    idum2 = idum;
    for (int j = table_size + 7; j >= 0; --j) {
      idum = schrage_step(idum, multiplier_1, quotient_1, remainder_1, modulus_1);
      if (j < table_size) iv[j] = idum;
    }
    iy = iv[0];
  } else if (idum >= modulus_1) {
    idum = state_in_range(static_cast<unsigned long>(idum));
  }
  idum = schrage_step(idum, multiplier_1, quotient_1, remainder_1, modulus_1);
  idum2 = schrage_step(idum2, multiplier_2, quotient_2, remainder_2, modulus_2);
  // The previous output picks the table entry; the entry, less the second
  // generator's state, is the new output, and the first generator's state
  // takes its place.
  const long j = iy / table_divisor;
  iy = iv[j] - idum2;
  iv[j] = idum;
  if (iy < 1) iy += modulus_1 - 1;
  return std::min(static_cast<double>(iy) * scale, largest_output);
}
