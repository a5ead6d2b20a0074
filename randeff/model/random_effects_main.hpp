// The main of a random-effects model program, whose model class is Model:
//
//   int main(int argc, char** argv) { return random_effects_main<model_parameters>(argc, argv); }
//
// It makes the engine and the model (data first, from the data file named
// after the program, then the parameters) and runs the estimation and the
// analyses the command line asks for. Every fatal error ends the process
// with its status.
#pragma once

#include <cstdlib>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "tools/new_handler.hpp"

// The array memory block of a model that does not ask for one (-ams).
constexpr long random_effects_model_array_memory = 150000;

template <class Model>
int random_effects_main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = [](int status) { std::exit(status); };
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = random_effects_model_array_memory;
  Model model(arrmblsize, argc, argv);
  model.iprint = 10;
  model.computations(argc, argv);
  return 0;
}
