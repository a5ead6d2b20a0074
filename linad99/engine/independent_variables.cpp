// Assignment of values to the independent variables, the point a minimiser
// hands to the model. The variables keep their own block, so assignment
// copies element by element and never shares.
#include "engine/independent_variables.hpp"

#include "engine/exit_hooks.hpp"

independent_variables& independent_variables::operator=(const dvector& t) {
  if (indexmin() != t.indexmin() || indexmax() != t.indexmax()) {
    ad_fatal("Index bounds do not match in dvector& operator = (_CONST dvector&)\n", 1);
    return *this;
  }
  if (get_v() == t.get_v()) return *this;
  for (int i = indexmin(); i <= indexmax(); ++i) (*this)(i) = t(i);
  return *this;
}
