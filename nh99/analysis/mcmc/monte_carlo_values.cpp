// The objective the minimisers see (bound penalty plus the model's objective)
// at a given point of unconstrained parameters, for the Monte Carlo and MCMC
// code and the simplex, and the replay of the draws an MCMC run saved with
// -mcsave (option -mceval), which evaluates the model once per saved draw.
#include <cstdint>
#include <fstream>
#include <iostream>

#include "cmdline/ad_comm.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Sets the parameters from x, runs the model and returns penalty plus
// objective; g, when given, receives the gradient (recording must be on).
double evaluate_at(function_minimizer& model, const dvar_vector& vx, int nvar, dvector* g) {
  dvariable vf = initial_params::reset(vx);
  objective_function_value& objective = *objective_function_value::pobjfun;
  objective = 0.0;
  model.userfunction();
  vf += objective;
  const double f = value(vf);
  if (g != nullptr) gradcalc(nvar, *g);
  return f;
}

}  // namespace

double function_minimizer::get_monte_carlo_value(int nvar, const independent_variables& x) {
  if (mcmc2_flag == 0 && lapprox != nullptr) {
    double f = 0.0;
    (*lapprox)(x, f, this);
    return f;
  }
  return evaluate_at(*this, dvar_vector(x), nvar, nullptr);
}

double function_minimizer::get_monte_carlo_value(int nvar, const independent_variables& x,
                                                 dvector& g) {
  if (mcmc2_flag == 0 && lapprox != nullptr) {
    double f = 0.0;
    g = (*lapprox)(x, f, this);
    return f;
  }
  return evaluate_at(*this, dvar_vector(x), nvar, &g);
}

double function_minimizer::get_monte_carlo_value(int nvar, const dvector& x) {
  return evaluate_at(*this, dvar_vector(x), nvar, nullptr);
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
  if (!in || n != nvar) {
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
