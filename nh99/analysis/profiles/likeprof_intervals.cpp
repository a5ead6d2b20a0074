// Confidence limits read off a profile density tabulated on a grid: the
// minimum-width interval grown from the mode, and the two one-sided bounds.
// The profile report calls them for each level on each profiled quantity.
#include <iostream>

#include "analysis/profiles/likeprof_params.hpp"

void get_confidence_interval(const dvector& lower_, const dvector& upper_, const dmatrix& m,
                             const dvector& x, const dvector& level, const int& n, int row) {
  dvector lower(lower_), upper(upper_);  // shallow: the caller's storage
  const dvector y = m(row);
  const int lo = y.indexmin(), hi = y.indexmax();

  int imax = lo;
  for (int i = lo + 1; i <= hi; ++i) {
    if (y(i) > y(imax)) imax = i;
  }
  // j is the next cell on the left, k the next on the right
  int j = imax == lo ? lo : imax - 1;
  int k = imax == lo ? lo + 1 : imax;

  double sum = 0.0;
  for (int i = lo + 1; i <= hi; ++i) sum += (x(i) - x(i - 1)) * y(i);
  std::cout << sum << '\n';

  const double target = level(n);
  double total = 0.0;
  for (;;) {
    // the left side is used up below the first cell; the right side never
    // takes the row's last cell
    const bool left_done = j < lo;
    const bool right_done = k >= hi;
    if ((j <= lo && k > hi) || (left_done && right_done)) {
      // the whole row holds less than the level
      lower(n) = x(lo);
      upper(n) = x(hi);
      return;
    }
    if (!left_done && (right_done || y(j) >= y(k))) {
      const double w = j > lo ? x(j) - x(j - 1) : x(lo + 1) - x(lo);
      const double mass = w * y(j) / sum;
      if (mass >= target - total) {
        lower(n) = j > lo ? x(j) - ((target - total) / mass) * w : x(lo);
        upper(n) = x(k);
        return;
      }
      total += mass;
      --j;
    } else {
      const double w = x(k) - x(k - 1);
      const double mass = w * y(k) / sum;
      if (mass >= target - total) {
        lower(n) = x(j);
        upper(n) = x(k) + ((target - total) / mass) * w;
        return;
      }
      total += mass;
      ++k;
    }
  }
}

void get_onesided_intervals(const dvector& lower_, const dvector& upper_, const dmatrix& m,
                            const dvector& x, const dvector& level, const int& n, int row) {
  dvector lower(lower_), upper(upper_);  // shallow: the caller's storage
  const dvector y = m(row);
  const int lo = y.indexmin(), hi = y.indexmax();

  double sum = 0.0;
  for (int i = lo + 2; i <= hi; ++i) sum += (x(i) - x(i - 1)) * y(i);
  const double tail = 1.0 - level(n);

  double total = 0.0;
  for (int i = lo + 2; i <= hi; ++i) {
    const double w = x(i) - x(i - 1);
    const double mass = w * y(i) / sum;
    if (mass >= tail - total) {
      lower(n) = x(i) + ((tail - total) / mass) * w;
      break;
    }
    total += mass;
  }

  if (hi - lo + 1 >= 3) {
    total = 0.0;
    for (int i = hi; i >= lo + 2; --i) {
      const double w = x(i) - x(i - 1);
      const double mass = w * y(i - 1) / sum;
      if (mass >= tail - total) {
        upper(n) = x(i - 1) + ((tail - total) / mass) * w;
        break;
      }
      total += mass;
    }
  }
}
