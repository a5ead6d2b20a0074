// The seeded uniform generator: an object carrying its own state, so that
// several reproducible streams can run side by side. It combines two
// multiplicative congruential generators (moduli 2147483563 and 2147483399,
// stepped by Schrage's method) with a 32-entry Bays-Durham shuffle table.
// The random fills and the deviates of other distributions draw from it.
#pragma once

#include "containers/ivector.hpp"

class random_number_generator {
 public:
  // A positive seed s starts from -s, 0 from -14528, a negative seed as it
  // is; one value is drawn and discarded to fill the shuffle table.
  explicit random_number_generator(int seed);
  // Copies get a table of their own: a shared table would couple the two
  // streams through each other's draws.
  random_number_generator(const random_number_generator& other);
  random_number_generator& operator=(const random_number_generator& other);

  // Puts this generator back to the state of a new one built with seed.
  void reinitialize(int seed);

  // The next uniform deviate, in (0, 0.99999988]. Drawing is allowed through
  // a constant reference (the deviate functions take one), so the state is
  // mutable.
  double better_rand() const;

 private:
  static long starting_state(int seed);
  void seed_table() const;

  // State of generator 1; a value at or below 0 means "seed from this value
  // at the next draw".
  mutable long xdum;
  // State of generator 2.
  mutable long idum2;
  // The last shuffled output, which also picks the next table entry.
  mutable long iy;
  // The shuffle table, 0..31.
  mutable ivector iv;
};

// One uniform deviate in (0, 0.99999988].
double randu(const random_number_generator& g);
// One standard normal deviate by the Box-Muller transform of two uniforms
// u1, u2 drawn in that order: sqrt(-2 log u1) cos(6.28318 u2).
double randn(const random_number_generator& g);
