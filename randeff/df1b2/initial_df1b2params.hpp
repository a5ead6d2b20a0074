// Base and registry of the random-effects parameter objects, and the
// switches and accumulator of the Laplace calculator's separable passes.
// Only the registry-wide operations that the framework reaches on its
// random-effects paths are declared so far; a model without random effects
// links their placeholder bodies, which do nothing.
#pragma once

class dvector;

class initial_df1b2params {
 public:
  // Keep and bring back the registry's object list around a local rebuild.
  static void save_varsptr();
  static void restore_varsptr();
  // Sets every random-effects parameter object from x.
  static void reset_all(const dvector& x);

  // The estimation phase as these objects see it.
  static int current_phase;
  // Set when the model writes its objective as separable calls.
  static int separable_flag;
  static int separable_calculation_type;
  static int have_bounded_random_effects;
  // The log-determinant terms of the Laplace approximation, summed over the
  // calls by the Laplace pass.
  static double cobjfun;
};
