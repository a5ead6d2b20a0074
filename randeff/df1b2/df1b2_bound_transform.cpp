// The recorded bound transform of second-order variables.
#include "df1b2/df1b2_bound_transform.hpp"

#include <cmath>

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "engine/gradient_structure.hpp"

namespace {

const double half_pi = 1.5707963267948966;

}  // namespace

df1b2variable boundp(const df1b2variable& x, double fmin, double fmax, df1b2variable& pen) {
  const double r = fmax - fmin;
  if (gradient_structure::Hybrid_bounded_flag != 0) {
    // Both branches are the same logistic curve; switching to exp(x) far below zero avoids a huge
    // exp(-x).
    if (value(x) > -20) return fmin + r * (1.0 / (1.0 + exp(-x)));
    const df1b2variable e = exp(x);
    return fmin + r * (e / (1.0 + e));
  }
  // The factor just under one half holds z strictly inside 0..1. At x = 0, z is 0.5, the logs sum
  // to -log 4 and the penalty vanishes.
  const df1b2variable z = 0.5 + 0.4999999999999999 * sin(x * half_pi);
  pen -= (1e-6 / r) * (log(z + 1e-40) + log(1.0 + (-1.0) * z + 1e-40) + std::log(4.0));
  return fmin + r * z;
}
