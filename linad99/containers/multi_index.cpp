// Advance and linear offset of the digit odometer. The offset weighs digit k
// by (maxd - mind + 1)^(k-1), summed only up to the deepest digit reached: on
// a counter advanced by increments alone the digits above it still hold mind.
#include "containers/multi_index.hpp"

#include <algorithm>
#include <cmath>

multi_index::multi_index(int min, int max, int dim)
    : mind(min), maxd(max), depth(min), index(1, dim) {
  index = min;
}

void multi_index::initialize() {
  index = mind;
  depth = mind;
}

void multi_index::operator++() {
  const int dim = index.indexmax();
  index(1) += 1;
  int i = 1;
  if (index(1) > maxd) {
    // Carry upward; past the last digit the counter wraps to all mind.
    for (i = 2;; ++i) {
      if (i <= dim) index(i) += 1;
      index(i - 1) = mind;
      if (i > dim || index(i) <= maxd) break;
    }
  }
  if (i > depth) depth = i;
}

int multi_index::get_offset() const {
  const int dim = index.indexmax();
  int offset = index(1) - mind;
  const int k_max = std::min(depth, dim);
  const double base = maxd - mind + 1;
  for (int k = 2; k <= k_max; ++k) {
    offset = static_cast<int>(offset + (index(k) - mind) * std::pow(base, k - 1.0));
  }
  return offset;
}
