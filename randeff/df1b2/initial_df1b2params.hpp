// Base and registry of the random-effects parameter objects. Only the
// registry-wide operations that the framework reaches on its random-effects
// paths are declared so far; a model without random effects links their
// placeholder bodies, which do nothing.
#pragma once

class dvector;

class initial_df1b2params {
 public:
  // Keep and bring back the registry's object list around a local rebuild.
  static void save_varsptr();
  static void restore_varsptr();
  // Sets every random-effects parameter object from x.
  static void reset_all(const dvector& x);
};
