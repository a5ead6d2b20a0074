// Smooth transforms of df1b2variables, composed of recorded operations: the
// logistic curve with its derivative and log-derivative, the
// double-exponential distribution function and its inverse, the scaled
// logistic map bounder and the probability tweaker.
#pragma once

#include "containers/dvector.hpp"
#include "df1b2/df1b2variable.hpp"

// a + (b - a)/(1 + e^-x); its derivative in x, (b - a) e^-x/(1 + e^-x)^2; the log of that.
df1b2variable logistic(double a, double b, const df1b2variable& x);
df1b2variable dflogistic(double a, double b, const df1b2variable& x);
df1b2variable log_der_logistic(double a, double b, const df1b2variable& x);
// 0.5 e^x for x <= 0, 1 - 0.5 e^-x above; its inverse, log(2p) for p <= 0.5, -log(2(1 - p)) above.
df1b2variable cumd_exponential(const df1b2variable& x);
df1b2variable inv_cumd_exponential(const df1b2variable& p);
// min + (max - min) e^y/(1 + e^y), y = x/scale.
df1b2variable bounder(const df1b2variable& x, double min, double max, double scale);

// Keeps a probability off 0 and 1: x itself on [eps, 1 - eps]; below, the
// lift x + mult eps + c1 x^3 + c2 x^4 + c3 x^5, which joins x at eps with
// equal value and first two derivatives and is mult eps at 0; above, its
// mirror 1 - lift(1 - x).
class df1b2function_tweaker {
 public:
  df1b2function_tweaker(double eps, double mult);
  df1b2variable operator()(const df1b2variable& x) const;

  double mult;
  double eps;
  dvector coffs;
};
