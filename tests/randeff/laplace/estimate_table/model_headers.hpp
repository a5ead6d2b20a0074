// What the test models' headers include from outside their folder, included
// here first so that a cells file can include its model inside a namespace
// of its own and get only the model's classes there.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <type_traits>

#include <quillet.hpp>
#include <randeff.hpp>

#include "model/quadratic_prior.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"
