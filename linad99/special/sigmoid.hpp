// The constant squashing function: a smooth step from -pi/5.6 to pi/5.6
// (about +-0.561). The recorded form for variables is with the elementary
// functions of scalar variables (arith/scalar_functions.hpp).
#pragma once

#include <cmath>

inline double sigmoid(double x) { return std::atan(x) / 2.8; }
