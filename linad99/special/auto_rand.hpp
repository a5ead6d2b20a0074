// The process-wide seeded uniform generator behind the seeded fills, and the
// normal numbers drawn from it. Three linear congruential generators feed a
// 107-entry shuffle table of floats, in the manner of ran1 of Press et al.,
// Numerical Recipes (1986). Its state arithmetic is that of the 32-bit signed
// words the generator was made for, emulated exactly, so a seed gives the
// same numbers on every machine. One state is shared by every caller.
#pragma once

// flag < 0: puts the generator back to its reset state (the next draw seeds
// it) and returns 0.5. Otherwise the next number, in [0, 1]: the generator
// first seeds itself from idum when idum is negative or it is in its reset
// state, and then writes 6 into idum. Seeds from -2147332758 up to 150999 keep
// the states non-negative; from most others the states go negative, and a draw
// whose table index falls outside the table writes " Error in random number
// generator" on standard error and reads the nearest end of the table instead.
double auto_rand(long& idum, int flag);
// Resets the generator: the next draw seeds it again.
void reinitialize_auto_rand();
// One standard normal number by Box-Muller from two draws through a copy of
// seed, sqrt(-2 log u1) cos(6.28318 u2), u1 drawn again while it is 0; the
// caller's seed is not changed, so a negative seed seeds the generator again
// at every call.
double randn(long& seed);
