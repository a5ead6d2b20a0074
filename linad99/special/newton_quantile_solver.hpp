// Newton's method for a quantile: the x with F(x, a) = y, from a starting
// value, for distribution functions given with their density as plain
// functions of (x, a). The mixture quantiles are built on it.
#pragma once

using quantile_function = double (*)(double, double);

// x = start(y, a), then steps (y - F(x, a))/f(x, a): at most 15, ending at a
// step below 1e-12 in size. A last step above 1e-8 in size writes
// "nr_generic:unconverged" on standard error; the last x is returned in every
// case (NaN when y or a is NaN).
double nr_generic(double y, double a, quantile_function start, quantile_function F,
                  quantile_function f);
// The same with a = 3.0 in every call of start, F and f, and no warning.
double nr_generic(double y, quantile_function start, quantile_function F, quantile_function f);
