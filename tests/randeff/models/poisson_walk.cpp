// The poisson_walk model program (the model is in the header).
#include "model/random_effects_main.hpp"
#include "poisson_walk_model.hpp"

int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
