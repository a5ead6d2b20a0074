// The fixed-width histogram. The bin is clamped while it is still a double:
// converting a value beyond the range of int, or a NaN, to int is undefined.
#include "analysis/mcmc/fixed_width_histogram.hpp"

#include <cmath>

ivector histogram(double a, double b, int n, const dvector& v) {
  if (n < 1) return ivector(1, 0);
  ivector counts(1, n);
  counts.initialize();
  if (!v) return counts;
  const double width = (b - a) / n;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) {
    double bin = std::trunc((v(i) - a) / width) + 1.0;
    if (!(bin >= 1.0)) bin = 1.0;
    if (bin > n) bin = n;
    counts(static_cast<int>(bin)) += 1;
  }
  return counts;
}
