// The Laplace calculator of a parallel run. Every process holds the whole
// model and runs the calculator's whole control flow, the master because it
// estimates and the slaves because the master announces each of its steps
// (the set-up of a phase, an evaluation at a point with the random effects it
// starts from, the Hessian blocks at the estimate). The first-order search
// for the mode runs in full on every process; the second-order passes over
// the separable calls are split by call number, call k going to process
// (k - 1) mod P, and what each process finds for its calls is combined:
//
//   pass 1 (Newton step)   the step of each call's random effects and the
//                          largest gradient component, back to every process,
//                          so all of them hold the same mode;
//   pass 2 (Laplace)       the calls' values, log-determinant terms and
//                          gradient, summed, with the largest gradient
//                          component and any call's failure, back to every
//                          process;
//   pass 6 (covariance)    each call's blocks, gathered on the master.
//
// A process without a transport, or a run of one process, splits nothing;
// nor does a banded or full random-effects Hessian, which the master
// computes alone while the slaves follow the commands.
#pragma once

#include "containers/dvector.hpp"

class laplace_approximation_calculator;

// Master: the slaves set up their calculators for nfixed fixed effects.
void announce_calculator_set_up(int nfixed);
// Master: the slaves follow the evaluation of calc at x, from the random
// effects the model holds now.
void announce_laplace_evaluation(const laplace_approximation_calculator& calc, const dvector& x);
// Master: ends the run when calc's Hessian is block diagonal but its passes
// cannot split (importance sampling or Gauss-Hermite quadrature).
void require_splittable_structure(const laplace_approximation_calculator& calc);
// Whether calc's passes split over the processes: a block-diagonal Hessian,
// or one not yet known (the first evaluation finds it). A banded or full
// Hessian is the master's alone to compute; the slaves take each command and
// its point and wait for the next.
bool calculator_splits(const laplace_approximation_calculator& calc);

// Whether the separable call about to be recorded belongs to another process
// in the current pass; if it does, the pass's counters move past it as if
// it had been handed over, and the caller skips it.
bool separable_call_elsewhere();

// How many of the calls 1..calls the Laplace pass runs on this process.
int calls_of_this_process(const laplace_approximation_calculator& calc, int calls);
// Where the Laplace pass splits: step summed over the processes (each holds
// its own calls' entries, zero elsewhere), flag and expected the largest of
// theirs; every process ends with the results.
void combine_secant_step(const laplace_approximation_calculator& calc, dvector& step, double& flag,
                         double& expected);
// Around a separable pass with the given flag: the master announces the pass
// of the covariance blocks; after it, the parts of the processes are combined.
void begin_separable_pass(const laplace_approximation_calculator& calc, int flag);
void end_separable_pass(laplace_approximation_calculator& calc, int flag);
