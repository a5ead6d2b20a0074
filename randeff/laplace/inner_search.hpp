// What every structure's search for the mode of the random effects shares:
// the test that it found one, the message when it did not, and the limit of
// its Newton steps (-nr N). A search that finds no mode makes the evaluation
// a failed one: no approximation is formed at a point that is not a mode.
#pragma once

// A mode's largest gradient component must not exceed this (the criterion
// of the block search over the random effects).
inline constexpr double mode_gradient_tolerance = 1e-4;

// Newton steps a search takes at most unless -nr says otherwise: counts far
// from their mean at the start take tens of steps.
inline constexpr int default_newton_steps = 50;

// Whether largest, the largest gradient component at the point the search
// ended at, makes that point a mode; when it does not, a message on standard
// error says why (an infinite largest marks a Hessian that was not positive
// definite where a step was to be taken).
bool mode_found(double largest);

// N of -nr N on the program's command line: default_newton_steps when the
// option is absent, and with a message when its argument is missing or not
// a positive integer.
int newton_steps_option();
