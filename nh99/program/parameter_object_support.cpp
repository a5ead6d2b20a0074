// The out-of-line pieces of parameter_object_support.hpp.
#include "program/parameter_object_support.hpp"

#include <iostream>

#include "program/bound_transforms.hpp"
#include "program/monte_carlo_transforms.hpp"

namespace parameter_object_support {

// Turns a random-step request into a message on standard error that still moves the caller's index
// past n places, and compares the slopes of two bounding maps.
void bounded_random_step_unavailable(const int& ii, int n) {
  std::cerr << "The random step of bounded parameters (add_value with a step scale) is not available yet\n";
  running(ii) += n;
}

double monte_carlo_slope_ratio(double v, double fmin, double fmax) {
  double unused_penalty = 0.0;
  // Each map is inverted at v first, so both slopes belong to the same model value although their
  // flat arguments differ.
  const double mc_slope = ndfboundp_mc(set_value_inv_mc(v, fmin, fmax), fmin, fmax, unused_penalty);
  return mc_slope / ndfboundp(boundpin(v, fmin, fmax), fmin, fmax, unused_penalty);
}

}  // namespace parameter_object_support
