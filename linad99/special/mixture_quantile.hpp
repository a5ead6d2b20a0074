// What the quantiles and robust deviates of the heavy-tailed mixtures with a
// spread share: a family is its starting value, distribution function and
// density, each a plain function of (x, spread); the quantile solves by
// nr_generic, and the variable quantile records the implicit derivative 1/f.
#pragma once

#include "special/newton_quantile_solver.hpp"
#include "variables/prevariable.hpp"

struct mixture_family {
  quantile_function start;
  quantile_function cdf;
  quantile_function density;
};

// The x with F(x, spread) = y.
double mixture_quantile(const mixture_family& family, double y, double spread);
// The same x as a new variable, with dx/dy = 1/f(x, spread) as one entry.
dvariable mixture_quantile(const mixture_family& family, const prevariable& y, double spread);
// The quantile of 0.99999999 Phi(x) + 5e-9: the mixture variate of the same
// probability as the standard normal variate x, kept off 0 and 1.
double robust_mixture_deviate(const mixture_family& family, double x, double spread);
dvariable robust_mixture_deviate(const mixture_family& family, const prevariable& x, double spread);
