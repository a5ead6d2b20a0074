// Passes over every registered parameter that ignore phases and sharing, for
// the places where all parameters take part at once (the random-effects
// minimisers, the trust-region step, the parallel-evaluation blocks), and the
// text stream of all parameter values: save writes them, restore reads them
// back in the same order, with nothing marking where one object ends.
#pragma once

#include <fstream>

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

namespace registry_wide {

// The sum of every registered object's size_count(), whatever its phase,
// activity or sharing.
int nvarcalc_all();

// From ii = 1, every object's set_value_inv(y, ii) in registration order; the
// objects' active flags are left as they are.
void xinit_all(const dvector& y);

// From ii = 1, every object's set_value(x, ii, p) with one penalty
// accumulator p that is never cleared. After each object, pen(ii - 1) (its
// last place) receives the value of p and p is added to the result, so the
// result is the sum of the running penalty totals.
dvariable reset_all(const dvar_vector& x, const dvector& pen);

// Show-point and field width prec + 6 on s, then every object's
// save_value(s, prec) in registration order: no header, labels or count.
void save(const std::ofstream& s, int prec);

// Every object's restore_value(s) in registration order; s must hold what
// save wrote. A short or malformed stream is left in its failed state.
void restore(const std::ifstream& s);

}  // namespace registry_wide
