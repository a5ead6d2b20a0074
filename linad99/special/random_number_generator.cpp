// The seeded generator object: its own copy of the combined generator's
// state, stepped by the shared steps of special/combined_congruential.hpp.
#include "special/random_number_generator.hpp"

#include "special/combined_congruential.hpp"

#include <cmath>

using namespace combined_congruential;

// Keeps one stream's state in xdum, idum2, iy and iv, and steps it on each draw. Construction and
// reinitialize() store a state below 0 in xdum; the draw that follows sees it, seeds the table and
// has its value discarded. Copying draws nothing, so a copy continues with the same numbers as its
// source.
random_number_generator::random_number_generator(int seed)
    : xdum(starting_state(seed)), idum2(initial_second_state), iy(0), iv(0, table_size - 1) {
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
  idum2 = initial_second_state;
  iy = 0;
  iv.initialize();
  better_rand();
}

long random_number_generator::starting_state(int seed) {
  // Seeds 5 and -5 both start from -5 and so give the same stream.
  if (seed > 0) return -static_cast<long>(seed);
  if (seed == 0) return -14528;
  return seed;
}

// A state at or below 0 seeds the table from its magnitude (at least 1).
void random_number_generator::seed_table() const {
  xdum = xdum == 0 ? 1 : -xdum;
  combined_congruential::seed_table(xdum, idum2, iy, iv);
}

double random_number_generator::better_rand() const {
  if (xdum <= 0) seed_table();
  return draw(xdum, idum2, iy, iv);
}

double randu(const random_number_generator& g) { return g.better_rand(); }

double randn(const random_number_generator& g) {
  // Two statements fix the order of the draws, which operands of one expression would leave to the
  // compiler.
  const double u1 = g.better_rand();
  const double u2 = g.better_rand();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2);
}
