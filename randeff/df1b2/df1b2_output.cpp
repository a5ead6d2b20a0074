// Text output of df1b2variables and their containers.
#include "df1b2/df1b2_output.hpp"

#include "df1b2/df1b2matrix.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "random_effects/init_df1b2vector.hpp"

// Prints containers by walking their bounds and handing each element to the operator of the type
// below, down to value(x), which reads through u, so each variable printed must hold a block;
// bounds 1..0 print nothing.
std::ostream& operator<<(std::ostream& s, const df1b2variable& x) { return s << value(x); }

std::ostream& operator<<(std::ostream& s, const df1b2vector& x) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) s << x(i) << " ";
  return s;
}

std::ostream& operator<<(std::ostream& s, const init_df1b2vector& x) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) s << x(i) << " ";
  return s;
}

std::ostream& operator<<(std::ostream& s, const df1b2matrix& x) {
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) {
    s << x(i) << " ";
    if (i < x.rowmax()) s << "\n";
  }
  return s;
}
