// The interactive derivative checker: compares the analytical gradient of an
// objective with central finite differences, element by element, in the middle
// of a minimisation. It never evaluates the objective itself; it asks its
// caller to, by reverse communication through ireturn, and talks to the user on
// standard input and output.
#pragma once

#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"

// 1 while the caller evaluates at x + s, -1 at x - s, 0 otherwise; written for
// code that wants to know a perturbed evaluation is running.
extern int derchflag;
// The step s of the perturbation in progress.
extern double derch_stepsize;

// One step of the checker. f is the objective at the current x, g its
// analytical gradient, n the number of variables. Enter with ireturn other
// than 4 and 5. On return with ireturn 4 or 5 the caller evaluates the
// objective at the x it was handed, puts the value in f and calls again with
// the same ireturn; ireturn -1 means the user has left and the caller resumes.
// f, x and ireturn are written through although passed as constants; x and f
// are back at their starting values after each element. The program ends
// with ad_exit(0) on a step <= 0, after a check of all elements, and on an
// entry after the user left. Files: "derivatives" (the gradient by decreasing
// magnitude) on each entry, "ders.dat" (the comparison) when all are checked.
void derch(const double& f, const independent_variables& x, const dvector& g, const int& n,
           const int& ireturn);
