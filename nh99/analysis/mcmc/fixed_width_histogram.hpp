// A histogram of n equal bins over [a, b], used by the Monte Carlo routines to
// summarise a vector of draws. Values outside the range land in the end bins.
#pragma once

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

// Counts 1..n: element x goes to bin trunc((x - a)/w) + 1 with w = (b - a)/n,
// clamped to 1..n. A NaN element is counted in bin 1. With n < 1 the result
// is an empty vector and nothing is counted.
ivector histogram(double a, double b, int n, const dvector& v);
