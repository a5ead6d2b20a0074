// Small functions of plain (non-differentiated) numbers: the average, low
// powers and the extrema of two values. The variable forms of the powers live
// with the elementary functions of scalar variables; these record nothing.
#pragma once

#include "arith/min_max.hpp"

inline double avg(double a, double b) { return (a + b) * 0.5; }

inline double square(double x) { return x * x; }
inline double cube(double x) { return x * (x * x); }
inline double fourth(double x) { return (x * x) * (x * x); }

// Older names of the extrema of two values; on a tie the second argument.
inline int admax(int a, int b) { return max(a, b); }
inline int admin(int a, int b) { return min(a, b); }
inline double dmax(double a, double b) { return max(a, b); }
inline double dmin(double a, double b) { return min(a, b); }
