// Quantiles and robust deviates of a mixture family with a spread.
#include "special/mixture_quantile.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "special/normal_distribution.hpp"

// Newton steps from the family's starting value give the plain quantile; the variable form records
// one slope at that solution, and the deviates pass a squeezed normal probability to the matching
// form.
double mixture_quantile(const mixture_family& family, double y, double spread) {
  return nr_generic(y, spread, family.start, family.cdf, family.density);
}

// z = x(y), F(x, spread) = y
// dz/dy = 1/f(x, spread)
dvariable mixture_quantile(const mixture_family& family, const prevariable& y, double spread) {
  const double x = mixture_quantile(family, value(y), spread);
  dvariable result;
  value(result) = x;
  // The solver's iterations are not recorded; this single entry stands for them, with the density
  // taken at the solved x.
  gradient_structure::GRAD_STACK1->set_gradient_stack(
      default_evaluation, &result.v->x, &y.v->x, 1.0 / family.density(x, spread), nullptr, 0.0);
  return result;
}

double robust_mixture_deviate(const mixture_family& family, double x, double spread) {
  // Beyond x = 30 this gives 0.99999999 + 5e-9 = 0.999999995, and below -30 it gives 5e-9.
  return mixture_quantile(family, 0.99999999 * cumd_norm(x) + 5e-9, spread);
}

dvariable robust_mixture_deviate(const mixture_family& family, const prevariable& x,
                                 double spread) {
  RETURN_ARRAYS_INCREMENT();
  // Past 30 in size, cumd_norm records slope 0, so z passes no derivative back to x.
  dvariable u = 0.99999999 * cumd_norm(x) + 5e-9;
  dvariable z = mixture_quantile(family, u, spread);
  RETURN_ARRAYS_DECREMENT();
  return z;
}
