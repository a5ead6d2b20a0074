// The variable triangular solve and log-determinant, each inside a level of
// the ring of temporaries so the caller's temporaries survive.
#include "linalg/dvar_triangular_solve.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

// x(i) = (b(i) - sum_{j<i} M(i,j) x(j)) / M(i,i), i increasing; every
// operation is a recorded scalar one.
dvar_vector lower_triangular_solve(const dvar_matrix& m, const dvar_vector& b) {
  if (m.rowmin() != b.indexmin() || m.rowmax() != b.indexmax()) {
    ad_fatal(" Incompatible vector and matrix sizes in solve \n", 1);
    return dvar_vector();
  }
  const int min = m.rowmin(), max = m.rowmax();
  if (max < min) return dvar_vector();
  RETURN_ARRAYS_INCREMENT();
  dvar_vector x(min, max);
  x(min) = b(min) / m(min, min);
  for (int i = min + 1; i <= max; ++i) {
    dvariable s = 0.0;
    for (int j = min; j < i; ++j) s += m(i, j) * x(j);
    x(i) = (b(i) - s) / m(i, i);
  }
  RETURN_ARRAYS_DECREMENT();
  return x;
}

// r = sum_i log |M(i,i)|; d r / d M(i,i) = 1 / M(i,i)
dvariable lower_triangular_ln_det(const dvar_matrix& m, int& sign) {
  sign = 1;
  RETURN_ARRAYS_INCREMENT();
  dvariable r = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    if (value(m(i, i)) > 0.0) {
      r += log(m(i, i));
    } else {
      sign = -sign;
      r += log(-m(i, i));
    }
  }
  RETURN_ARRAYS_DECREMENT();
  return r;
}

dvariable lower_triangular_ln_det(const dvar_matrix& m) {
  int sign;
  return lower_triangular_ln_det(m, sign);
}
