// Functions of df1b2variables given as objects that carry the function and
// its derivatives as plain function pointers: the record of an application
// holds the object's address, and the readers call the derivatives again at
// the recorded point in each pass. So an object must outlive the replay of
// every record naming it (the library's own are static), and its functions
// must be free of side effects.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "strings/adstring.hpp"

// z = f(x), with f's first three derivatives ("CX" records).
class df1b2function1 {
 public:
  using function = double (*)(double);
  df1b2function1(function f, function df, function d2f, function d3f, const adstring& name);

  // z.u = f(x.u), z.u_dot = f'(x.u) x.u_dot; recorded unless derivatives are off.
  df1b2variable operator()(const df1b2variable& x);

  function f;
  function df;
  function d2f;
  function d3f;
  adstring funname;
};

// z = f(x, y), with its partials f_1, f_2, f_11, f_12, f_22, f_111, f_112,
// f_122, f_222 (index 1 the first argument; "BY" records).
class df1b2function2 {
 public:
  using function = double (*)(double, double);
  df1b2function2(function f, function f1, function f2, function f11, function f12, function f22, function f111,
                 function f112, function f122, function f222, const adstring& name);

  // z.u = f(x.u, y.u), z.u_dot = f_1 x.u_dot + f_2 y.u_dot; recorded unless
  // derivatives are off.
  df1b2variable operator()(const df1b2variable& x, const df1b2variable& y);

  function f;
  function f1;
  function f2;
  function f11;
  function f12;
  function f22;
  function f111;
  function f112;
  function f122;
  function f222;
  adstring funname;
};

// z = f(x, c) or z = f(c, y) for a constant c, with the first three partials
// of f in the variable argument, always called with the arguments in f's own
// order ("BY" records of their own layout).
class df1b2function2c {
 public:
  using function = double (*)(double, double);
  df1b2function2c(function f, function d1, function d11, function d111, const adstring& name);

  df1b2variable operator()(const df1b2variable& x, double c);
  df1b2variable operator()(double c, const df1b2variable& y);

  function f;
  function d1;
  function d11;
  function d111;
  adstring name;
};

// The square root as a function object: sqrt(x) applies it.
extern df1b2function1 ADf1b2_sqrt;
// 0.5/sqrt(x), -0.25/(sqrt(x) x), 3/(8 sqrt(x) x^2): its derivatives.
double sqrt_m5(double x);
double sqrt_m32(double x);
double sqrt_m52(double x);

// The power function x^a as a function object, and its partials.
extern df1b2function2 ADf1b2_pow;
double ADpow_fun(double x, double a);
double AD_pow_1(double x, double a);
double AD_pow_2(double x, double a);
double AD_pow_11(double x, double a);
double AD_pow_12(double x, double a);
double AD_pow_22(double x, double a);
double AD_pow_111(double x, double a);
double AD_pow_112(double x, double a);
double AD_pow_122(double x, double a);
double AD_pow_222(double x, double a);
