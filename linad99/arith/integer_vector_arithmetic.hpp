// Arithmetic and reductions of the integer vectors: ivector with ints and with
// other ivectors, integer powers, and the sums and extrema that index
// bookkeeping and counting code use. Results are new vectors over the (first)
// vector operand's range. Sums and differences wrap as 32-bit (for lvector,
// 64-bit) machine integers do; nothing records derivatives.
#pragma once

#include <climits>

#include "containers/ivector.hpp"
#include "containers/lvector.hpp"

// x truncated toward zero. A value that no int can hold (or a NaN) gives
// INT_MIN, which is what the target's conversion instruction yields.
inline int truncate_to_int(double x) {
  if (!(x > static_cast<double>(INT_MIN) - 1.0 && x < static_cast<double>(INT_MAX) + 1.0)) return INT_MIN;
  return static_cast<int>(x);
}

ivector operator+(int k, const ivector& v);
ivector operator+(const ivector& v, int k);
ivector operator-(int k, const ivector& v);
ivector operator-(const ivector& v, int k);
// Over a's range; b is read at every index of a's range (its accessor tests
// the index in the safe build).
ivector operator+(const ivector& a, const ivector& b);
ivector operator-(const ivector& a, const ivector& b);

// Powers computed in double and truncated toward zero: (2, 3) to the power
// -1 gives (0, 0).
ivector pow(const ivector& v, int e);
ivector pow(int b, const ivector& v);

// Compound additions change v in place and return it. With a vector the lower
// and upper indexes must be equal: otherwise " Incompatible array sizes in
// ivector::operator +=" is written and the process exits with status 1
// directly, not through the exit hook.
ivector& operator+=(ivector& v, int k);
ivector& operator+=(ivector& v, const ivector& w);
// The same on a temporary handle, such as the view v(lb, ub) of a parent.
inline ivector& operator+=(ivector&& v, int k) { return v += k; }
inline ivector& operator+=(ivector&& v, const ivector& w) { return v += w; }

// 0 for an empty vector.
int sum(const ivector& v);
// The largest (smallest) element: the element at the lower index, replaced
// only by a strictly larger (smaller) later one. The vector must not be empty.
int max(const ivector& v);
int Max(const ivector& v);
int min(const ivector& v);

// The sum of the elements as a long; 0 for an empty or unallocated vector.
long sum(const lvector& v);
