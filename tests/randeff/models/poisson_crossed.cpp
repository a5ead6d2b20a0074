// The poisson_crossed model program (the model is in the header).
#include "model/random_effects_main.hpp"
#include "poisson_crossed_model.hpp"

int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
