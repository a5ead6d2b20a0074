// Downhill simplex (Nelder and Mead 1965, in the form of Press et al.,
// "Numerical Recipes", amoeba/amotry): minimises a function without
// derivatives by reflecting, stretching and shrinking a simplex of n + 1
// vertices. The estimation driver's adamoeba and amxxx forward here with the
// model's objective as the function evaluated at each trial point.
#pragma once

#include <functional>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// The objective at a point x (indexed 1..n); nothing is differentiated.
using simplex_objective = std::function<double(const dvector& x)>;

// Evaluations after which the search stops with its best vertex.
constexpr int simplex_max_evaluations = 5000;

// Minimises f over the simplex in the rows 1..n+1 of p (columns 1..n), whose
// values f(row) are in y(1..n+1). Values of f that are not finite count as
// failed_trial_value (minimizers/evaluation_check.hpp). Stops when the
// spread of the values, 2|y_hi - y_lo| / (|y_lo| + |y_hi|), falls below ftol
// (equal values count as no spread, even both zero), or after
// simplex_max_evaluations evaluations with "NMAX exceeded" on standard error. p and y then hold the
// final simplex with the best vertex in row 1 and its value in y(1).
// Returns the number of evaluations made. Nothing happens for n < 1.
int simplex_minimize(dmatrix& p, dvector& y, int n, double ftol, const simplex_objective& f);

// The trial step through the face opposite vertex ihi: the point
// psum fac1 - p(ihi) (fac1 - fac), fac1 = (1 - fac)/n, where psum holds the
// column sums of p. When its value is below y(ihi) the point replaces vertex
// ihi (and psum follows). Returns the value, failed_trial_value where f is
// not finite.
double simplex_trial(dmatrix& p, dvector& y, dvector& psum, int n, int ihi, double fac,
                     const simplex_objective& f);
