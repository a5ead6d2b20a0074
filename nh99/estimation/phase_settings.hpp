// The per-phase settings lists of the minimisers (-crit and -maxfn with one
// value a phase): the entry of the current phase, and an evaluation limit as
// the int the minimisers count in.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

#include "containers/dvector.hpp"
#include "program/initial_params.hpp"

// Element min(indexmax, current phase) of a per-phase list: phases past the
// list's end take its last entry.
inline double phase_entry(const dvector& list) {
  return list(std::min(list.indexmax(), initial_params::current_phase));
}

// A per-phase evaluation limit (stored as a double) as an int: truncated
// towards zero, saturating at the ends of the int range, since converting a
// double beyond it is undefined; 0 for a NaN.
inline int evaluation_limit(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}
