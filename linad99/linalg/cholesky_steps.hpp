// The one Cholesky algorithm behind the constant factorisations and the
// recorded ones on variable matrices (forward steps and the recomputation in
// their derivative routines), with the pivot rules the forms choose from.
// Rows are reached through pointers numbered from 0, so the inner sums run
// over consecutive doubles whatever container holds them. Private to linalg/.
#pragma once

#include <cmath>

#include "engine/exit_hooks.hpp"

namespace cholesky_steps {

// The pivot rules. accept(i, p) takes the pivot p of row i, possibly raised,
// or refuses it; stops(p) ends a pivot's sum early, where the terms left could
// only lower a pivot the rule replaces anyway.

// A pivot <= 0 ends the run: first_text for the first row, later_text after.
struct fatal_pivot {
  const char* first_text;
  const char* later_text;
  bool accept(int i, double p) const {
    if (!(p <= 0.0)) return true;  // a pivot that is not a number goes on
    ad_fatal(i == 0 ? first_text : later_text, 1);
    return false;
  }
  bool stops(double) const { return false; }
};

// A pivot <= 0 is refused without a message.
struct refused_pivot {
  bool accept(int, double p) const { return !(p <= 0.0); }
  bool stops(double) const { return false; }
};

// A pivot <= eps is raised to eps.
struct raised_pivot {
  double eps;
  bool accept(int, double& p) const {
    if (p <= eps) p = eps;
    return true;
  }
  bool stops(double p) const { return p <= eps; }
};

// What the derivative routines keep of the factorisation: nothing here.
struct keep_nothing {
  void numerator(int, int, double) const {}
  void pivot(int, double) const {}
};

// L with L L' = sign M for the n x n matrix M (n >= 1, sign = 1 or -1): m(i)[j]
// is M(i, j) and l(i)[j] receives L(i, j), only for j <= i. The first column
// is divided out for every row, then rows are completed in increasing order;
// each sum is subtracted from its matrix element term by term in increasing
// k, each product formed first. keep sees every off-diagonal numerator
// t(i, j) = M(i, j) - sum_{k<j} L(i, k) L(j, k) and every pivot before the
// pivot rule does. Returns the row whose pivot was refused, else n; after a
// refusal at row i, row i holds its off-diagonal entries and L(i, i) is
// untouched.
template <class MRows, class LRows, class Pivot, class Keep>
int factor(int n, const MRows& m, const LRows& l, double sign, const Pivot& pivot, Keep& keep) {
  double p = sign * m(0)[0];
  keep.pivot(0, p);
  if (!pivot.accept(0, p)) return 0;
  double* const l0 = l(0);
  l0[0] = std::sqrt(p);
  for (int i = 1; i < n; ++i) l(i)[0] = sign * m(i)[0] / l0[0];
  for (int i = 1; i < n; ++i) {
    const double* const mi = m(i);
    double* const li = l(i);
    for (int j = 1; j < i; ++j) {
      const double* const lj = l(j);
      double t = sign * mi[j];
      for (int k = 0; k < j; ++k) t -= li[k] * lj[k];
      keep.numerator(i, j, t);
      li[j] = t / lj[j];
    }
    p = sign * mi[i];
    for (int k = 0; k < i && !pivot.stops(p); ++k) p -= li[k] * li[k];
    keep.pivot(i, p);
    if (!pivot.accept(i, p)) return i;
    li[i] = std::sqrt(p);
  }
  return n;
}

template <class MRows, class LRows, class Pivot>
int factor(int n, const MRows& m, const LRows& l, double sign, const Pivot& pivot) {
  keep_nothing keep;
  return factor(n, m, l, sign, pivot, keep);
}

}  // namespace cholesky_steps
