// The bound transform of second-order variables: the same composition of
// operations as the first-order transform of the estimation framework, so
// that a bounded parameter has the same value and penalty in both kinds of
// evaluation (the mode found on one must be the mode of the other).
#pragma once

#include "df1b2/df1b2variable.hpp"

// Sine form: v = fmin + r z, z = 0.5 + 0.4999999999999999 sin(x pi/2), and
// pen -= (1e-6/r) (log(z + 1e-40) + log(1 - z + 1e-40) + log 4); under the
// hybrid-bounds switch the logistic form v = fmin + r/(1 + exp(-x))
// (exp(x)/(1 + exp(x)) from -20 down) with no penalty.
df1b2variable boundp(const df1b2variable& x, double fmin, double fmax, df1b2variable& pen);
