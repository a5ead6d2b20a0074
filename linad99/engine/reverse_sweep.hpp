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
