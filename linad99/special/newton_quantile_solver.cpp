// Newton iteration for quantiles of smooth distribution functions. The step
// limit keeps a flat or not-a-number start from looping; the size of the
// last step tells the caller how far from converged it was left.
#include "special/newton_quantile_solver.hpp"

#include <cmath>
#include <iostream>

namespace {
struct newton_result {
  double x;
  double last_step;
};

newton_result newton_iterate(double y, double a, quantile_function start, quantile_function F,
                             quantile_function f) {
  newton_result r{start(y, a), 0.0};
  for (int i = 0; i < 15; ++i) {
    r.last_step = (y - F(r.x, a)) / f(r.x, a);
    r.x += r.last_step;
    if (std::fabs(r.last_step) < 1e-12) break;
  }
  return r;
}
}  // namespace

double nr_generic(double y, double a, quantile_function start, quantile_function F,
                  quantile_function f) {
  const newton_result r = newton_iterate(y, a, start, F, f);
  if (std::fabs(r.last_step) > 1e-8) std::cerr << "nr_generic:unconverged" << std::endl;
  return r.x;
}

double nr_generic(double y, quantile_function start, quantile_function F, quantile_function f) {
  return newton_iterate(y, 3.0, start, F, f).x;
}
