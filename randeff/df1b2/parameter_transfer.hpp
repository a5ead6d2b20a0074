// What the random-effects parameter objects' transfers share: the running
// position declared const by the interfaces and advanced all the same, the
// scale-factor vector written although declared const, and the scale
// factors of unbounded and bounded elements.
#pragma once

#include "containers/dvector.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/monte_carlo_transforms.hpp"

namespace parameter_transfer {

inline int& advance(const int& ii) { return const_cast<int&>(ii); }
inline double& entry(const dvector& d, int i) { return const_cast<dvector&>(d)(i); }

// 1, or 1/s for a scale factor s.
inline double unbounded_scale(double s) { return s != 0.0 ? 1.0 / s : 1.0; }

// dv/dx of a bounded value at x, with the scale factor s (0: none).
inline double bounded_scale(double x, double minb, double maxb, double s, bool monte_carlo) {
  const double pen = 0.0;
  if (s == 0.0) return monte_carlo ? ndfboundp_mc(x, minb, maxb, pen) : ndfboundp(x, minb, maxb, pen);
  const double d = monte_carlo ? ndfboundp_mc(x / s, minb, maxb, pen) : ndfboundp(x / s, minb, maxb, pen);
  return d / s;
}

}  // namespace parameter_transfer
