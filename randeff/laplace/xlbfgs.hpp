// The limited-memory BFGS step of the library's minimiser (lbfgs_,
// minimizers/lbfgs.hpp) on vectors of variables, for a search whose point
// and gradient the caller keeps as variables: the caller evaluates f and g at
// v, the step moves v's values to the next trial point. Only values move:
// nothing is recorded, and each variable stays the one it was, so what the
// caller records from v later depends on v as before.
#pragma once

#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// One step over the n values of v (from its lower index on), keeping m
// correction pairs, with the arguments and return codes of lbfgs_: iflag 0
// starts (iter 0), 1 on return asks for f and g at v and on entry brings
// them, 2 asks for (and brings) diag when diagco is non-zero, 0 converged,
// negative failed. diag holds n values, w the n (2m + 1) + 2m values of the
// search's state between calls; iprint is not read.
void xlbfgs_(int* n, int* m, const dvar_vector& v, const dvariable& f, const dvar_vector& g,
             int* diagco, const dvar_vector& diag, int* iprint, double* eps, double* xtol,
             const dvar_vector& w, int* iflag, int* iter);
