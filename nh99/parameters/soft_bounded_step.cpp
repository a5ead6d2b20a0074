// new_value_mc. The step and its neighbour at d + 1e-6 are both formed, and
// both squeezed when the step passes 90% of the room D:
// z -> 0.9 D + 0.1 D (z - 0.9 D)/(z - 0.9 D + 1), which tends to D.
#include "parameters/soft_bounded_step.hpp"

namespace {

double squeezed_step(double z, double room) {
  const double excess = z - 0.9 * room;
  return 0.9 * room + 0.1 * room * excess / (excess + 1.0);
}

}  // namespace

double new_value_mc(const double& jac, double x0, double lo, double hi, double d, double e) {
  const bool upwards = d > 0;
  // s carries the direction: with d <= 0 both s and d are of one sign or
  // zero, so the step itself is never negative.
  const double room = upwards ? hi - x0 : x0 - lo;
  const double s = upwards ? ssmin(0.5 * room, e) : -ssmin(0.5 * room, e);
  double step = s * d;
  double neighbour_step = s * (d + 1e-6);
  if (step > 0.9 * room) {
    step = squeezed_step(step, room);
    neighbour_step = squeezed_step(neighbour_step, room);
  }
  const double moved = upwards ? x0 + step : x0 - step;
  const double neighbour = upwards ? x0 + neighbour_step : x0 - neighbour_step;
  const_cast<double&>(jac) = (neighbour - moved) * 1000000.0;
  return moved;
}
