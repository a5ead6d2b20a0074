// The combined congruential generator (L'Ecuyer 1988: the difference of two
// multiplicative generators) behind a Bays-Durham shuffle table. Schrage's
// method computes a x mod m without forming a x: with m = a q + r and r < q,
// a (x mod q) - r (x / q) lies in (-m, m).
#include "special/random_number_generator.hpp"

#include <algorithm>
#include <cmath>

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
constexpr long table_divisor = 1 + (modulus_1 - 1) / table_size;  // 67108862
constexpr double scale = 4.656613057391769e-10;                   // 1 / modulus_1
constexpr double largest_output = 0.99999988;
constexpr long initial_idum2 = 123456789;

// One step of x -> a x mod m by Schrage's method.
inline long schrage_step(long x, long a, long q, long r, long m) {
  const long k = x / q;
  x = a * (x - k * q) - r * k;
  return x < 0 ? x + m : x;
}
}  // namespace

random_number_generator::random_number_generator(int seed)
    : xdum(starting_state(seed)), idum2(initial_idum2), iy(0), iv(0, table_size - 1) {
  iv.initialize();
  better_rand();
}

random_number_generator::random_number_generator(const random_number_generator& other)
    : xdum(other.xdum), idum2(other.idum2), iy(other.iy), iv(0, table_size - 1) {
  for (int k = 0; k < table_size; ++k) iv[k] = other.iv[k];
}

random_number_generator& random_number_generator::operator=(const random_number_generator& other) {
  xdum = other.xdum;
  idum2 = other.idum2;
  iy = other.iy;
  for (int k = 0; k < table_size; ++k) iv[k] = other.iv[k];
  return *this;
}

void random_number_generator::reinitialize(int seed) {
  xdum = starting_state(seed);
  idum2 = initial_idum2;
  iy = 0;
  iv.initialize();
  better_rand();
}

long random_number_generator::starting_state(int seed) {
  if (seed > 0) return -static_cast<long>(seed);
  if (seed == 0) return -14528;
  return seed;
}

// Warms generator 1 up for eight steps, then keeps the next 32 states in the
// table, the last of them (entry 0) as the first shuffled output.
void random_number_generator::seed_table() const {
  xdum = xdum == 0 ? 1 : -xdum;
  idum2 = xdum;
  for (int k = table_size + 7; k >= 0; --k) {
    xdum = schrage_step(xdum, multiplier_1, quotient_1, remainder_1, modulus_1);
    if (k < table_size) iv[k] = static_cast<int>(xdum);
  }
  iy = iv[0];
}

double random_number_generator::better_rand() const {
  if (xdum <= 0) seed_table();
  xdum = schrage_step(xdum, multiplier_1, quotient_1, remainder_1, modulus_1);
  idum2 = schrage_step(idum2, multiplier_2, quotient_2, remainder_2, modulus_2);
  // The previous output picks the table entry; the entry, less generator 2's
  // state, is the new output, and generator 1's state takes its place.
  const int j = static_cast<int>(iy / table_divisor);
  iy = iv[j] - idum2;
  iv[j] = static_cast<int>(xdum);
  if (iy < 1) iy += modulus_1 - 1;
  return std::min(static_cast<double>(iy) * scale, largest_output);
}

double randu(const random_number_generator& g) { return g.better_rand(); }

double randn(const random_number_generator& g) {
  const double u1 = g.better_rand();
  const double u2 = g.better_rand();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2);
}
