// The uniform generator of the Monte Carlo and MCMC code: L'Ecuyer's combined
// multiplicative congruential generator (the difference of two generators,
// moduli 2147483563 and 2147483399) behind a 32-entry Bays-Durham shuffle.
// Its state is static and shared by every caller in the process; the caller's
// long is the first generator's state, and a zero or negative value re-seeds.
#pragma once

// The next number in (0, 1), at most 0.99999988. A zero or negative idum first
// re-seeds from max(-idum, 1), so 0 and -1 start the same sequence.
double better_rand(long& idum);
