// The reverse sweep: turns a recording into the gradient of its last result
// with respect to the independent variables, and the reset that discards a
// recording without a sweep.
#pragma once

#include "containers/dvector.hpp"

// The gradient of the last recorded result into g, from g's first index on.
// nvar = 0 runs the sweep and copies no gradient.
void gradcalc(int nvar, const dvector& g);
// Discards everything recorded, leaving the state a sweep leaves.
void reset_gradient_stack();
// The reverse sweep of a process that evaluates part of another's objective:
// every adjoint is cleared and the whole recording replayed from its top,
// seeding nothing, because its last entry brings the adjoint of the part from
// the process that added it. No gradient is copied out; the recording's own
// entries pass the adjoints on. With recording switched off it only resets
// the stack.
void slave_gradcalc();

// The steps a sweep shares with the Jacobian's replays. The first clears every
// adjoint (all slots of the pool, the used part of the array memory block),
// seeds the result of the entry at the gradient stack's ptr with 1 and
// replays down to the bottom of the stack, leaving it empty.
void sweep_from_current_entry();
// The adjoints of the first nvar independent variables into g, from g's
// first index on.
void copy_independent_adjoints(int nvar, const dvector& g);
