// The standard normal distribution function for constants.
#pragma once

// Phi(x) by the Abramowitz and Stegun 26.2.17 polynomial (absolute error
// below 7.5e-8); exactly 1 above 30 and exactly 0 below -30.
double cumd_norm(const double& x);
