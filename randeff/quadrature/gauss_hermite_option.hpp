// How a user asks for Gauss-Hermite quadrature of the random effects in
// place of the Laplace approximation: -gh N, N nodes per random effect.
#pragma once

// N of -gh N on the program's command line; 0 (no quadrature) when the
// option is absent, and 0 with a message when its argument is missing or not
// a positive integer.
int gauss_hermite_points_option();
