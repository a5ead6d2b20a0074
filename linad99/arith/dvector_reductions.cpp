// Reductions of constant vectors, reading elements through the accessors.
#include "arith/dvector_reductions.hpp"

#include <cmath>
#include <limits>

#include "arith/dvector_arithmetic.hpp"
#include "engine/exit_hooks.hpp"

double sum(const dvector& v) {
  double total = 0.0;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) total += v(i);
  return total;
}

double norm2(const dvector& v) { return v * v; }

double norm(const dvector& v) {
  const double s = v * v;
  return s > 0 ? std::pow(s, 0.5) : s;
}

// The scan starts from the element at the lower index; an empty vector has
// no such element, which would be a read through a null block.
double min(const dvector& v) {
  if (v.size() <= 0) {
    ad_fatal("Error -- vector has no elements in min(_CONST dvector&)\n", 1);
    return std::numeric_limits<double>::quiet_NaN();
  }
  double smallest = v(v.indexmin());
  for (int i = v.indexmin() + 1; i <= v.indexmax(); ++i) {
    if (v(i) < smallest) smallest = v(i);
  }
  return smallest;
}

double max(const dvector& v) {
  if (v.size() <= 0) {
    ad_fatal("Error -- vector has no elements in max(_CONST dvector&)\n", 1);
    return std::numeric_limits<double>::quiet_NaN();
  }
  double largest = v(v.indexmin());
  for (int i = v.indexmin() + 1; i <= v.indexmax(); ++i) {
    if (v(i) > largest) largest = v(i);
  }
  return largest;
}

int norm2(const ivector& v) {
  int total = 0;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) total += v(i) * v(i);
  return total;
}
