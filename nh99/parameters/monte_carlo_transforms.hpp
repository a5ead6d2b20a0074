// The arctangent map between a bounded model value and an unbounded flat
// value that bounded vectors use while the system samples parameters
// (initial_params::mc_phase set), in place of the sine map of the bound
// transforms, and without penalty. The constants are a truncated pi,
// pi~ = 3.1415927, and k = 0.31830988148145367, the double nearest 1/pi~:
// v = fmin + (fmax - fmin) (atan(y) k + 1/2), y = tan(((v - fmin)/r - 1/2) pi~).
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

double set_value_mc(double y, double fmin, double fmax);
// Recorded: t = atan(y) k + 1/2, result fmin + (fmax - fmin) t.
dvariable set_value_mc(const prevariable& y, double fmin, double fmax);
double set_value_inv_mc(double v, double fmin, double fmax);
// On the value of v; nothing is recorded.
double set_value_inv_mc(const prevariable& v, double fmin, double fmax);

// Every element of t from the next flat entry through the map, recorded; ii
// advances by one per element (it is written through although declared const).
void set_value_mc(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax);
// Every element of t through the inverse map into y(ii), ii advancing.
void set_value_inv_mc(const dvar_vector& t, const dvector& y, const int& ii, double fmin, double fmax);

// The map's derivative at y by differences with step h = 1e-6: central,
// except one-sided (second order) beyond +-0.99999. pen is not read.
double ndfboundp_mc(double y, double fmin, double fmax, const double& pen);
