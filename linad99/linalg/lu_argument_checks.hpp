// The argument checks of the public LU routines, constant and variable: the
// decomposition reads the square lb..ub x lb..ub given by the first row and
// writes indx(lb..ub); the back-substitution reads b(lb..ub) too.
#pragma once

#include <string>

#include "engine/exit_hooks.hpp"
#include "linalg/square_shape.hpp"

// True when a holds its first row's square and v holds lb..ub; otherwise the
// routine's message, the exit hook and false.
template <class Matrix, class Vector>
bool lu_arguments_fit(const Matrix& a, const Vector& v, const char* routine) {
  if (!holds_first_row_square(a)) {
    ad_fatal(std::string("Error matrix not square in ") + routine + "()\n", 1);
    return false;
  }
  if (has_no_rows(a) || a.colmax() < a.colmin()) return true;
  if (v.indexmin() > a.colmin() || v.indexmax() < a.colmax()) {
    ad_fatal(std::string(" Incompatible vector and matrix sizes in ") + routine + " \n", 1);
    return false;
  }
  return true;
}
