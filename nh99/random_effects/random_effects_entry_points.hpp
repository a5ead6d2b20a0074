// The framework reaches the random-effects library at run time, through this
// table of entry points, and never by name: the framework links before the
// library that stands on it, so a program links its libraries in dependency
// order, and a model without random effects needs nothing of that library.
// The library installs its table when a model declares random effects or a
// Laplace calculator is made; until then the framework uses its own table,
// in which each entry does nothing (or what a model without random effects
// must do: see random_effects_entry_points.cpp).
#pragma once

class dvector;
class function_minimizer;
class independent_variables;
class laplace_approximation_calculator;

struct random_effects_entry_points {
  // The phase's Laplace calculator over nfixed fixed effects (lapprox).
  void (*build_laplace_calculator)(function_minimizer& model, int nfixed);
  // The calculator's approximation at x: f receives its value, the result
  // is its gradient.
  dvector (*laplace_approximation)(laplace_approximation_calculator& calc, const dvector& x,
                                   const double& f, function_minimizer& model);
  void (*delete_calculator)(laplace_approximation_calculator* calc);
  // Called as each separable call ends.
  void (*end_separable_call)(laplace_approximation_calculator& calc);
  void (*hessian)(function_minimizer& model);
  void (*slave_evaluations)(function_minimizer& model);
  void (*profile_point)(function_minimizer& model, int i, double sigma, double new_value,
                        const double& fprof, int underflow_flag, double global_min,
                        const double& penalties, const double& final_weight);
  // The shifted-Hessian step after a Hessian with a negative eigenvalue.
  void (*shifted_hessian_step)(function_minimizer& model, int nvar, int unused,
                               independent_variables& x, const dvector& g, const double& f);
};

// The table in force: the library's once installed, else the framework's.
const random_effects_entry_points& random_effects_entries();
// The framework's own table.
const random_effects_entry_points& entries_without_random_effects();
void install_random_effects_entries(const random_effects_entry_points& entries);

// The random-effects library's table, defined by that library: only code
// that links it (the calculator's constructor, the random-effects
// parameters) names it.
const random_effects_entry_points& random_effects_library_entries();
