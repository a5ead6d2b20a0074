// An independent variable of a second-order calculation: the variable with
// number j (1..nvar) has first derivative 1 in direction j - 1 and 0 in the
// others, and carries no record on the tape, so that the replay passes leave
// in its parts what they computed for it (its u_bar row of the Hessian, its
// u_tilde) and what the caller seeded (its u_bar_tilde).
#pragma once

#include "df1b2/df1b2variable.hpp"

class init_df1b2variable : public df1b2variable {
 public:
  // The independent variable number j, value 0, in a block of the current pool.
  explicit init_df1b2variable(int j);

  // A new value: every part but the unit first derivative is cleared, so the
  // next calculation starts from nothing. Nothing is recorded.
  init_df1b2variable& operator=(double x);

  int get_index() const { return index; }

  int index;

  // The class-wide registry of independent variables, empty (null and 0):
  // the drivers reach their independents through init_df1b2vector.
  static init_df1b2variable** list;
  static int num_variables;
};
