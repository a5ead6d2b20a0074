// The per-phase settings lists of the minimisers (-crit and -maxfn with one
// value a phase): the entry of the current phase, and an evaluation limit as
// the int the minimisers count in. A value the option readers report as
// ignored (a criterion that is not positive, a negative limit) is never used:
// the phase keeps the setting it has without the list.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

#include "containers/dvector.hpp"
#include "parameters/initial_params.hpp"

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

// A convergence criterion is usable when positive; a NaN is not.
inline bool usable_criterion(double c) { return c > 0.0; }

// An evaluation limit is usable when it is not negative as an int.
inline bool usable_evaluation_limit(double v) { return evaluation_limit(v) >= 0; }

// The current phase's criterion from list, or fallback where the list is
// absent or its entry is not usable.
inline double phase_criterion(const dvector& list, double fallback) {
  if (!list.allocated()) return fallback;
  const double c = phase_entry(list);
  return usable_criterion(c) ? c : fallback;
}

// The current phase's evaluation limit from list, or fallback likewise.
inline int phase_evaluation_limit(const dvector& list, int fallback) {
  if (!list.allocated()) return fallback;
  const double v = phase_entry(list);
  return usable_evaluation_limit(v) ? evaluation_limit(v) : fallback;
}
