// The steps shared by the two uniform generators (the seeded generator object
// and the free better_rand): two multiplicative congruential generators
// (L'Ecuyer 1988) combined through a 32-entry Bays-Durham shuffle table.
// Schrage's method computes a x mod m without forming a x: with m = a q + r
// and r < q, a (x mod q) - r (x / q) lies in (-m, m) for 0 < x < m.
#pragma once

#include <algorithm>

namespace combined_congruential {

constexpr long modulus_1 = 2147483563;
constexpr long multiplier_1 = 40014;
constexpr long quotient_1 = 53668;
constexpr long remainder_1 = 12211;
constexpr long modulus_2 = 2147483399;
constexpr long multiplier_2 = 40692;
constexpr long quotient_2 = 52774;
constexpr long remainder_2 = 3791;
constexpr int table_size = 32;
constexpr long table_divisor = 1 + (modulus_1 - 1) / table_size;  // 67108862
constexpr double scale = 4.656613057391769e-10;                   // 1 / modulus_1
constexpr double largest_output = 0.99999988;
constexpr long initial_second_state = 123456789;

// One step of x -> a x mod m by Schrage's method.
inline long schrage_step(long x, long a, long q, long r, long m) {
  const long k = x / q;
  x = a * (x - k * q) - r * k;
  return x < 0 ? x + m : x;
}

// Starts both generators from x (in 1 .. modulus_1 - 1): generator 1 is
// warmed up for eight steps, then the next 32 states fill the table, the
// last of them (entry 0) becoming the first shuffled output.
template <class Table>
void seed_table(long& x, long& second, long& last_output, Table& table) {
  second = x;
  for (int k = table_size + 7; k >= 0; --k) {
    x = schrage_step(x, multiplier_1, quotient_1, remainder_1, modulus_1);
    if (k < table_size) table[k] = x;
  }
  last_output = table[0];
}

// The next deviate in (0, largest_output]. The previous output picks the
// table entry; the entry, less generator 2's state, is the new output, and
// generator 1's state takes its place.
template <class Table>
double draw(long& x, long& second, long& last_output, Table& table) {
  x = schrage_step(x, multiplier_1, quotient_1, remainder_1, modulus_1);
  second = schrage_step(second, multiplier_2, quotient_2, remainder_2, modulus_2);
  const long j = last_output / table_divisor;
  last_output = table[j] - second;
  table[j] = x;
  if (last_output < 1) last_output += modulus_1 - 1;
  return std::min(static_cast<double>(last_output) * scale, largest_output);
}

}  // namespace combined_congruential
