// Derivative routines of the recorded assignments, initialisations and index
// selections of variable vectors (the members are declared with dvar_vector).
// An overwritten element must pass its adjoint to whatever was copied in, or
// lose it when a constant was; each routine reads its record back from the
// derivative-information stack.
#pragma once

#include "containers/dvar_vector.hpp"

// z := t for a vector t.
void dv_assign();
// z := a constant vector (initialize() and operator=(const dvector&)).
void dv_init();
// z := d for every element.
void dv_eqdoub();
// z := x for every element, x a scalar variable.
void dv_eqprev();
// r := v(iv), selection by an index vector.
void dv_subassign();
