// The one include of a random-effects model program: the framework
// (quillet.hpp), the second-order type and its functions (randeff.hpp), and
// what the model declares and derives from: random-effects vectors,
// separable calls and quadratic priors, the model's base class and its main.
#pragma once

#include <quillet.hpp>

#include "model/quadratic_prior.hpp"
#include "model/random_effects_main.hpp"
#include "model/random_effects_model.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"
#include "randeff.hpp"
