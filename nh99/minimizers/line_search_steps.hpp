// The line search and the stopping tests that the full-memory and the
// limited-memory quasi-Newton minimisers share: the expected first decrease,
// the cubic interpolation between a base point and a trial point from their
// values and slopes (Davidon 1959), the factor of an extrapolation, the moves
// between the base point and a trial point, and the tests of convergence and
// of progress. Vectors are indexed from 1 over n elements; d and the trial
// gradient w are raw arrays read and written at 1..n. Internal to the
// minimisers; not part of quillet.hpp.
#pragma once

class dvector;

// The decrease expected of the first iteration from the setting dfn and the
// start value f: dfn itself, f when dfn is 0, |dfn f| when dfn is negative,
// and 1 whenever that is not positive.
double expected_first_decrease(double dfn, double f);

// The factor by which the step from the base point is multiplied after a
// trial that went too far: the minimiser of the cubic through the base value
// f_base with slope slope_base at 0 and the trial value f_trial with slope
// slope_trial at step, as a fraction of step.
double cubic_step_factor(double f_base, double f_trial, double step, double slope_base,
                         double slope_trial);

// The factor by which the step grows after a trial that is still going
// steeply downhill: the secant extrapolation of the slopes when they rise,
// at most 10, else 10.
double extrapolation_factor(double slope_base, double slope_trial);

// A trial point step further along d from x_trial: the caller's x and g are
// kept in x_hold and g_hold, and x becomes the trial point.
void move_to_trial(int n, double step, const double* d, dvector& x_trial, dvector& x_hold,
                   dvector& g_hold, dvector& x, const dvector& g);

// Back from the trial point: the gradient found there goes to w, and x and g
// are the kept ones again.
void return_from_trial(int n, dvector& x, dvector& g, const dvector& x_hold, const dvector& g_hold,
                       double* w);

// The last ten accepted values: fhist(1..10) shifts down and f comes last.
// True when, after more than fifteen iterations, the ten changed f by less
// than min_improve.
bool lacks_progress(dvector& fhist, double f, int iter, double min_improve);

// Whether every |g(i)| is within crit (a NaN never is); gmax becomes the
// element of largest magnitude, with its sign.
bool within_criterion(const dvector& g, int n, double crit, double& gmax);
