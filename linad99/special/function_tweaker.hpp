// Smooth end-point tweaks of the identity on [0, 1]: within eps of either end
// the identity is replaced by a polynomial that starts at eps * mult (ends at
// 1 - eps * mult) and joins the identity at eps (1 - eps) in value, slope and
// curvature, so that a probability passed through it never reaches 0 or 1.
// function_tweaker works on doubles, dfunction_tweaker on variables.
#pragma once

#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// Below eps the value is g(x) = eps mult + x + c1 x^3 + c2 x^4 + c3 x^5, with
// (c1, c2, c3) = coffs chosen so that g(eps) = eps, g'(eps) = 1 and g''(eps)
// = 0; above 1 - eps it is 1 - g(1 - x); in between, x itself.
class function_tweaker {
 public:
  double mult;
  double eps;
  dvector coffs;

  function_tweaker(double eps, double mult);
  double operator()(double x) const;
};

// The same construction; the value is built from recorded scalar operations,
// so its derivative is that of the piecewise formula.
class dfunction_tweaker {
 public:
  double mult;
  double eps;
  dvector coffs;

  dfunction_tweaker(double eps, double mult);
  dvariable operator()(const prevariable& x) const;
};
