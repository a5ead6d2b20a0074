// Clearing a run of a variable's parts, as a replay pass does where it closes
// one life of a block (tape/variable_records.cpp).
#pragma once

// Sets the n doubles from p to 0 and returns p.
inline double* zero_it(double* p, int n) {
  for (int j = 0; j < n; ++j) p[j] = 0.0;
  return p;
}
