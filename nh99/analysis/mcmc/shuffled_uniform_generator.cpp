// better_rand: the combined generator with its shuffle table, its state
// static and shared by every caller, the caller's long holding generator 1's
// state.
#include "analysis/mcmc/shuffled_uniform_generator.hpp"

#include "special/combined_congruential.hpp"

namespace {

using namespace combined_congruential;

long second_state = initial_second_state;
long last_output = 0;
long table[table_size];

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
    seed_table(idum, second_state, last_output, table);
  } else if (idum >= modulus_1) {
    idum = state_in_range(static_cast<unsigned long>(idum));
  }
  return draw(idum, second_state, last_output, table);
}
