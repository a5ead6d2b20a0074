// The sleep_study model program (the model is in the header).
#include "sleep_study_model.hpp"

int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
