// How the seeded fills walk their containers, shared by the constant and the
// variable forms: elements in increasing index order, matrices row by row with
// row k (counted from 0) drawing through the seed s + 2k, 3-dimensional arrays
// slice by slice with slice i's rows through s + 2i + 2j. Every walk draws
// through a copy of its seed, so the caller's seed never changes. Row and
// column fills write only elements their row has.
#pragma once

#include <algorithm>

#include "engine/exit_hooks.hpp"
#include "special/auto_rand.hpp"

namespace seeded_fill {

struct uniform {
  double operator()(long& seed) const { return auto_rand(seed, 1); }
};
struct normal {
  double operator()(long& seed) const { return randn(seed); }
};
// 1 when p >= u for one uniform u, else 0.
struct bernoulli {
  double p;
  double operator()(long& seed) const { return p >= auto_rand(seed, 1) ? 1.0 : 0.0; }
};

// A fill without _ni: the fill, then the generator's reset, so the next
// seeded fill starts afresh from its own seed.
template <class Fill>
void resetting(Fill fill) {
  fill();
  reinitialize_auto_rand();
}

// The 0/1 fills need 0 <= p <= 1; otherwise the message and status 1.
inline bool success_proportion_valid(double p) {
  if (p >= 0 && p <= 1) return true;
  ad_fatal("Error in dvar_vector::fill_randbi proportions of successes must lie between 0 and 1\n", 1);
  return false;
}

// Element assignment goes through elem(), which for a variable vector is the
// recorded assignment from a double: the elements become constants.
template <class Vector, class Draw>
void vector(Vector& v, long seed, Draw draw) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem(i) = draw(seed);
}

template <class Matrix, class Draw>
void matrix(Matrix& m, long seed, Draw draw) {
  if (!m.get_shape()) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) vector(m.elem(i), seed + 2L * (i - m.rowmin()), draw);
}

template <class Array, class Draw>
void array3(Array& a, long seed, Draw draw) {
  if (!a.get_shape()) return;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) matrix(a.elem(i), seed + 2L * (i - a.indexmin()), draw);
}

// Row i over the first row's column range, clipped to row i's own range. The
// row index goes through the tested row access.
template <class Matrix, class Draw>
void row(Matrix& m, int i, long seed, Draw draw) {
  if (!m.get_shape() || m.rowmax() < m.rowmin()) return;
  auto& r = m(i);
  const int lo = std::max(m.colmin(), r.indexmin());
  const int hi = std::min(m.colmax(), r.indexmax());
  for (int j = lo; j <= hi; ++j) r.elem(j) = draw(seed);
}

// Element j of every row that has it.
template <class Matrix, class Draw>
void column(Matrix& m, int j, long seed, Draw draw) {
  if (!m.get_shape()) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    auto& r = m.elem(i);
    if (j >= r.indexmin() && j <= r.indexmax()) r.elem(j) = draw(seed);
  }
}

}  // namespace seeded_fill
