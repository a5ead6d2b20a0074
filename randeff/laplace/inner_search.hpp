// What every structure's search for the mode of the random effects shares:
// the test that it found one, the message when it did not, and the limit of
// its Newton steps (-nr N). A search that finds no mode makes the evaluation
// a failed one: no approximation is formed at a point that is not a mode.
#pragma once

class dvector;
class function_minimizer;
class laplace_approximation_calculator;

// A mode's largest gradient component must not exceed this (the criterion
// of the block search over the random effects).
inline constexpr double mode_gradient_tolerance = 1e-4;

// The Newton steps (and the secant steps from the last mode) stop when no
// component of the gradient exceeds this.
inline constexpr double newton_gradient_tolerance = 1e-12;

// Newton steps a search takes at most unless -nr says otherwise: counts far
// from their mean at the start take tens of steps.
inline constexpr int default_newton_steps = 50;

// Whether largest, the largest gradient component at the point the search
// ended at, makes that point a mode; when it does not, a message on standard
// error says why (an infinite largest marks a Hessian that was not positive
// definite where a step was to be taken).
bool mode_found(double largest);

// The gradient at c.uhat by the random effects' model values, which the
// Newton pass measures, from one first-order evaluation (its gradient is by
// uhat, which moves each model value by its slope), into g(1..n_u); the
// result is its largest component, infinite when one is not finite.
double model_gradient(laplace_approximation_calculator& c, function_minimizer* m, dvector& g);

// Whether -inner_dump asks the quasi-Newton search to write each sweep's
// gradient: every process of a parallel run reads the same command line, so
// all of them take the search that dumps, though only the master writes.
bool inner_dump_option();

// N of -nr N on the program's command line: default_newton_steps when the
// option is absent, and with a message when its argument is missing or not
// a positive integer.
int newton_steps_option();
