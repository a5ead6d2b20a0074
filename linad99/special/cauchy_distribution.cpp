// Cauchy distribution function with scale sqrt(2). The rounded 3.1415927 for
// pi is kept so that results match the rest of the system's Cauchy family.
#include "special/cauchy_distribution.hpp"

#include <cmath>

double cumd_cauchy(const double& x) { return 0.5 + std::atan(x / 1.4142135623730951) / 3.1415927; }
