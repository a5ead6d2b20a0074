// The bounded random step and the slope ratios of the sampling map (see the
// header).
#include "parameters/sampling_steps.hpp"

#include "parameters/bound_transforms.hpp"
#include "parameters/monte_carlo_transforms.hpp"
#include "parameters/soft_bounded_step.hpp"

namespace sampling_steps {

// The index is read and moved on before the call, so jac, y and scale share one entry i and the
// caller's next value finds ii + 1.
double bounded_random_step(const dvector& jac, const dvector& y, const dvector& scale, const int& ii,
                           double x0, double lo, double hi) {
  const int i = registry_walk::running(ii)++;
  return new_value_mc(jac(i), x0, lo, hi, y(i), scale(i));
}

// Each slope is taken at that map's own flat value for v, found by its inverse; the penalty
// argument is only required by the calls and is dropped.
double monte_carlo_slope_ratio(double v, double fmin, double fmax) {
  double unused_penalty = 0.0;
  const double mc_slope = ndfboundp_mc(set_value_inv_mc(v, fmin, fmax), fmin, fmax, unused_penalty);
  return mc_slope / ndfboundp(boundpin(v, fmin, fmax), fmin, fmax, unused_penalty);
}

double monte_carlo_slope_ratio_at_flat(double w, double fmin, double fmax) {
  double unused_penalty = 0.0;
  const double b = set_value_mc(w, fmin, fmax);
  // w is already the arctangent map's flat value, so only the sine map needs an inverse.
  const double mc_slope = ndfboundp_mc(w, fmin, fmax, unused_penalty);
  return mc_slope / ndfboundp(boundpin(b, fmin, fmax), fmin, fmax, unused_penalty);
}

}  // namespace sampling_steps
