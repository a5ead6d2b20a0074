// The bounds test of the band substitutions, constant and variable. Private
// to linalg/.
#pragma once

#include "engine/exit_hooks.hpp"

// True when the band has rows and v has exactly its index range, so the
// substitution can run. An empty band with an empty v gives false (nothing
// to solve); any other difference writes message and ends with status 1.
template <class Band, class Vector>
bool substitution_bounds_match(const Band& l, const Vector& v, const char* message) {
  const bool empty = !l.diagonals().get_shape();
  const bool match =
      empty ? v.indexmax() < v.indexmin() : v.indexmin() == l.indexmin() && v.indexmax() == l.indexmax();
  if (!match) ad_fatal(message, 1);
  return match && !empty;
}
