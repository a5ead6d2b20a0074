// Elementwise functions of variable vectors; each returns a new vector over
// the argument's range. The recorded ones leave one gradient-stack entry per
// call, whatever the length, and their routines handle every element at once;
// the composites call the scalar function on each element and assign it, so
// each element leaves the scalar function's record and the assignment's.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// ---- Recorded as a whole ------------------------------------------------------

dvar_vector exp(const dvar_vector& v);
dvar_vector log(const dvar_vector& v);
dvar_vector sin(const dvar_vector& v);
dvar_vector cos(const dvar_vector& v);
dvar_vector tan(const dvar_vector& v);
dvar_vector atan(const dvar_vector& v);
// sqr is the square root, like sqrt, and records the same routine.
dvar_vector sqrt(const dvar_vector& v);
dvar_vector sqr(const dvar_vector& v);
dvar_vector square(const dvar_vector& v);
dvar_vector cube(const dvar_vector& v);
dvar_vector fourth(const dvar_vector& v);

// pow(v(i), n) and pow(v(i), e); the two differ only in the routine named.
dvar_vector pow(const dvar_vector& v, int n);
dvar_vector pow(const dvar_vector& v, double e);
// pow(v(i), x): x receives an adjoint as well.
dvar_vector pow(const dvar_vector& v, const prevariable& x);
// pow(c(i), x), over c's range.
dvar_vector pow(const dvector& c, const prevariable& x);

// exp(v(i)) below 60; from 60 on, with t = v(i) - 60, exp(60)(1 + 2t)/(1 + t),
// which keeps value and slope at 60 and tends to 2 exp(60). No lower bound.
dvar_vector mfexp(const dvar_vector& v);
// exp(v(i)) while b > v(i), else exp(b) with a line on standard output. The
// derivative treats every element as an exponential, so a capped element
// still passes exp(b) times its adjoint back to its argument.
dvar_vector mfexp(const dvar_vector& v, double b);

// The derivative routines, run by the reverse sweep.
void DF_dvexp();
void DF_dvlog();
void DF_dvsin();
void DF_dvcos();
void DF_dvtan();
void DF_dvatan();
void DF_dvsqrt();
void DF_dvsquare();
void DF_dvcube();
void DF_dvfourth();
void DF_dvcpow();
void DF_dvpow();
void DF_dvdvpow();
void DF_cdvpow();
void DF_dvmfexp();

// ---- Composed of recorded scalar operations -------------------------------------

dvar_vector sinh(const dvar_vector& v);
dvar_vector cosh(const dvar_vector& v);
dvar_vector tanh(const dvar_vector& v);
dvar_vector asin(const dvar_vector& v);
dvar_vector acos(const dvar_vector& v);
dvar_vector log10(const dvar_vector& v);
dvar_vector fabs(const dvar_vector& v);
// The smoothed absolute value of each element.
dvar_vector sfabs(const dvar_vector& v);
// pow(x, v(i)).
dvar_vector pow(const prevariable& x, const dvar_vector& v);
// pow(v(i), w(i)); the ranges must agree, else the run ends (status 1)
// before anything is allocated.
dvar_vector pow(const dvar_vector& v, const dvar_vector& w);
