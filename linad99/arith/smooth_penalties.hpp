// Smooth stand-ins for operations whose derivatives misbehave: a positive
// floor that charges a penalty for how far it had to push (posfun family), an
// exponential that levels off beyond a bound (mfexp), an absolute value
// smoothed near 0 (sfabs) and a smooth periodic step (torvs_kludge1). Each
// has a form on doubles and, where offered, a recorded form on variables.
#pragma once

#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// Positive floor: x when x >= eps, else eps/(2 - x/eps), which joins x at eps
// with slope 1, is eps/2 at 0 and stays positive as x falls. Below eps,
// 0.01*(x - eps)^2 is added to pen, which is written although it is declared
// constant.
double posfun(const double& x, double eps, const double& pen);
dvariable posfun(const dvariable& x, double eps, const prevariable& pen);
dvariable posfun(const dvariable& x, double eps, const dvariable& pen);
// The slope of posfun's value in x, and of its penalty increment in x.
double dfposfun(const double& x, double eps);
dvariable dfposfun(const prevariable& x, double eps);
double dfposfun1(const double& x, double eps);
// A flatter floor: with r = (eps - x)/eps below eps, eps/(1 + r + r^2 + r^3)
// and a penalty of 0.01*r^9.
double posfun2(const double& x, double eps, const double& pen);
dvariable posfun2(const dvariable& x, double eps, const prevariable& pen);

// exp(x) on [-b, b] (b = 60 when not given), continued beyond with equal
// value and slope by rational functions that tend to 2 exp(b) and exp(-b)/2.
double mfexp(double x);
double mfexp(double x, double b);
dvariable mfexp(const prevariable& x);
dvariable mfexp(const prevariable& x, double b);

// |x| when |x| > 0.001, a cubic with value and slope 0 at 0 inside.
double sfabs(double x);
dvector sfabs(const dvector& v);
prevariable& sfabs(const prevariable& x);

// A smooth step of the fractional part a = x - trunc(x) (so a <= 0 for
// negative x): p(a) = 24a^3 - 64a^4 + 48a^5 up to 0.5, 1 - p(1 - a) above.
prevariable& torvs_kludge1(const prevariable& x);

// The mean of two variables, and the square of a double.
dvariable avg(const prevariable& x, const prevariable& y);
double upick(double x);
