// The random step of a bounded parameter while its values are sampled: a
// standardized step d scaled by e, but never more than half the distance to
// the bound in the direction of travel, and beyond 90% of that distance
// squeezed so that the bound is approached only asymptotically.
#pragma once

// The value after the step from x0 inside [lo, hi]; jac (written through the
// constant reference) receives the derivative of the new value by d, by a
// forward difference with step 1e-6 in d.
double new_value_mc(const double& jac, double x0, double lo, double hi, double d, double e);

// a when a < b, else b.
inline double ssmin(double a, double b) { return a < b ? a : b; }
// b when b > a, else a.
inline double ssmax(double a, double b) { return b > a ? b : a; }
