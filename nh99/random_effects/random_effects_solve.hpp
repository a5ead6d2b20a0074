// The linear solve of a named variable matrix against the random effects of
// a model: it passes the matrix and the random effects' variable vector to
// solve(dvar_matrix, dvar_vector). Declared here, where the framework meets
// the random-effects library, which defines random_effects_vector and this
// forwarder with it.
#pragma once

#include "containers/dvar_vector.hpp"
#include "named_objects/named_objects.hpp"

class random_effects_vector;

dvar_vector solve(const named_dvar_matrix& m, const random_effects_vector& u);
