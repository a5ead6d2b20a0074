// Marking of dependent variables. The registration must follow the recorded
// assignment at once: the registry keeps the stack position just after it,
// and the Jacobian seeds the result slot of exactly that entry.
#include "derivatives/dependent_marking.hpp"

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "engine/return_arrays.hpp"

prevariable& operator<<(const prevariable& dep, const prevariable& v) {
  prevariable& target = const_cast<prevariable&>(dep);
  target = v;
  gradient_structure::save_dependent_variable_position(target);
  return target;
}

dvar_vector& operator<<(const dvar_vector& a, const dvar_vector& b) {
  dvar_vector& target = const_cast<dvar_vector&>(a);
  RETURN_ARRAYS_INCREMENT();
  if (a.indexmin() != b.indexmin() || a.indexmax() != b.indexmax()) {
    ad_fatal(" Incompatible bounds in dvar_vector& operator << (BOR_CONST dvar_vector& v1,"
             "_CONST dvar_vector& v2)\n",
             21);
    RETURN_ARRAYS_DECREMENT();
    return target;
  }
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) a.elem(i) << b.elem(i);
  RETURN_ARRAYS_DECREMENT();
  return target;
}

dvar_matrix& operator<<(const dvar_matrix& a, const dvar_matrix& b) {
  dvar_matrix& target = const_cast<dvar_matrix&>(a);
  if (a.rowmin() != b.rowmin() || a.rowmax() != b.rowmax()) {
    ad_fatal(" Incompatible bounds in dvar_matrix& operator << (BOR_CONST dvar_matrix& v1,"
             "_CONST dvar_matrix& v2)\n",
             21);
    return target;
  }
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) a.elem(i) << b.elem(i);
  return target;
}
