// The herd_infection model program (the model is in the header).
#include "herd_infection_model.hpp"

int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
