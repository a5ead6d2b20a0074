// Random fills of constant vectors and matrices from a random_number_generator:
// uniform, standard normal or 0/1 deviates written in a fixed element order
// (lowest index first, matrices row by row), so that a seed reproduces the
// same arrays. The fills are members of dvector and dmatrix, defined in
// random_fills.cpp; each advances the generator it is given.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "special/random_number_generator.hpp"
