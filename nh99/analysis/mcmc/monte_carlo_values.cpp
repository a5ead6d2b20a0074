// The objective the minimisers see (bound penalty plus the model's objective)
// at a given point of unconstrained parameters, for the Monte Carlo and MCMC
// code and the simplex, and the replay of the draws an MCMC run saved with
// -mcsave (option -mceval), which evaluates the model once per saved draw.
#include <cstdint>
#include <fstream>
#include <iostream>

#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "program/ad_comm.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

// nvar is the size of x throughout: the evaluation step takes it from x.
double function_minimizer::get_monte_carlo_value(int, const independent_variables& x) {
  if (mcmc2_flag == 0 && lapprox != nullptr) {
    double f = 0.0;
    random_effects_entries().laplace_approximation(*lapprox, x, f, *this);
    return f;
  }
  return objective_value(*this, x);
}

double function_minimizer::get_monte_carlo_value(int, const independent_variables& x, dvector& g) {
  if (mcmc2_flag == 0 && lapprox != nullptr) {
    double f = 0.0;
    g = random_effects_entries().laplace_approximation(*lapprox, x, f, *this);
    return f;
  }
  return objective_and_gradient(*this, x, g);
}

double function_minimizer::get_monte_carlo_value(int, const dvector& x) {
  return objective_value(*this, x);
}

void function_minimizer::mcmc_eval() {
  gradient_structure::set_NO_DERIVATIVES();
  initial_params::current_phase = initial_params::max_number_phases;
  initial_params::set_active_random_effects();
  const int nvar = initial_params::nvarcalc();

  const std::string name = std::string(static_cast<const char*>(ad_comm::adprogram_name)) + ".psv";
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::cerr << "Error opening file " << name << '\n';
    return;
  }
  std::int32_t n = 0;
  in.read(reinterpret_cast<char*>(&n), sizeof n);
  // A file cut inside its count would otherwise be read as a count of 0 or
  // of whatever the bytes that are there make.
  if (!in) {
    std::cerr << "Error reading file " << name << ": the header, the count of parameters, needs "
              << sizeof n << " bytes and the file holds " << in.gcount() << '\n';
    return;
  }
  if (n != nvar) {
    std::cout << "Incorrect value for nvar in file " << "should be " << nvar << " but read " << n
              << '\n';
    return;
  }
  if (nvar < 1) return;
  dvector v(1, nvar);
  for (;;) {
    in.read(reinterpret_cast<char*>(&v(1)), static_cast<std::streamsize>(sizeof(double)) * nvar);
    if (!in) break;  // the end of the file, or a record cut short
    initial_params::restore_all_values(v, 1);
    initial_params::xinit(v);
    get_monte_carlo_value(nvar, v);
  }
}
