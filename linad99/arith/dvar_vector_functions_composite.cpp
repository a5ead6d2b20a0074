// Elementwise functions of variable vectors made of recorded scalar
// operations: each element is the scalar function of the argument's element,
// assigned into the result, so it leaves the scalar function's record and the
// assignment's. A ring level keeps the temporaries off the caller's.
#include <cmath>

#include "arith/dvar_vector_functions.hpp"
#include "arith/scalar_functions.hpp"
#include "arith/smooth_penalties.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

namespace {

// z(i) = f(v(i)) for each i in ascending order, by the recorded assignment.
template <class F>
dvar_vector per_element(const dvar_vector& v, F f) {
  RETURN_ARRAYS_INCREMENT();
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.elem(i) = f(v.elem(i));
  RETURN_ARRAYS_DECREMENT();
  return z;
}

}  // namespace

dvar_vector sinh(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return sinh(x); });
}
dvar_vector cosh(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return cosh(x); });
}
dvar_vector tanh(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return tanh(x); });
}
dvar_vector asin(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return asin(x); });
}
dvar_vector acos(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return acos(x); });
}
dvar_vector log10(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return log10(x); });
}
dvar_vector fabs(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return fabs(x); });
}
dvar_vector sfabs(const dvar_vector& v) {
  return per_element(v, [](const prevariable& x) -> prevariable& { return sfabs(x); });
}

dvar_vector pow(const prevariable& x, const dvar_vector& v) {
  return per_element(v, [&x](const prevariable& y) -> prevariable& { return pow(x, y); });
}

dvar_vector pow(const dvar_vector& v, const dvar_vector& w) {
  // The ranges are compared before anything is allocated or recorded. Should
  // the exit hook return, the result is empty.
  if (v.index_min != w.index_min || v.index_max != w.index_max) {
    ad_fatal(" Vector sizes do no match in"
             "dvar_vector pow(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n",
             1);
    return dvar_vector();
  }
  RETURN_ARRAYS_INCREMENT();
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.elem(i) = pow(v.elem(i), w.elem(i));
  RETURN_ARRAYS_DECREMENT();
  return z;
}
