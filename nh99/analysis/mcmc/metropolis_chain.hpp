// The interrupt test of the Metropolis chain (the chain itself is a member
// of function_minimizer, mcmc_routine).
#pragma once

// 1 when the interrupt flag is set and the next character on standard input
// is 'q' or 'Q', else 0. A set flag is cleared once its answer is read, so
// one interrupt asks one question; a clear flag reads nothing.
int user_stop();
