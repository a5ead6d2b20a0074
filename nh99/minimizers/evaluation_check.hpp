// What the minimisers do with the values their caller evaluates. A trial
// point whose objective or gradient is not finite is a failed evaluation: it
// counts as failed_trial_value, is never kept as the best point, and the line
// search or the simplex backs off from it. A point a minimiser keeps (its
// start point, an accepted step) must be finite, or the run ends: everything
// computed from it would be meaningless, and a NaN passes no test at all, so
// it would otherwise slip through every "small enough" test as converged.
#pragma once

// The objective value a failed evaluation stands for; an objective that
// cannot be evaluated somewhere may also return it itself.
constexpr double failed_trial_value = 1.0e95;

// Whether f and the n values g[0..n-1] are all finite.
bool is_finite_evaluation(double f, const double* g, int n);

// f where it is finite, else failed_trial_value (for value-only searches).
double trial_value(double f);

// Returns true when f and g[0..n-1] are finite. Otherwise writes a message
// naming what is not finite, the point (such as "start point"), the
// estimation phase and the evaluation (counted from 1 in the minimisation),
// calls the exit hook with status 1 and returns false when the hook returns.
bool require_finite_evaluation(double f, const double* g, int n, const char* point,
                               int evaluation);
