// The downhill simplex search: rank the vertices, reflect the worst through
// the centre of the others, expand when the reflection is the new best,
// contract when it is no better than the second worst, and shrink towards the
// best vertex when the contraction fails too. The search also stops once its
// evaluations reach the limit, so a tolerance the values cannot meet ends.
// A value that is not finite counts as the failure value, which no
// comparison prefers, so such a point never becomes the best vertex.
#include "minimizers/simplex.hpp"

#include <cmath>
#include <iostream>
#include <utility>

#include "minimizers/evaluation_check.hpp"

namespace {

// psum(j) = sum of p(i, j) over the vertices i = 1..n+1.
void column_sums(const dmatrix& p, dvector& psum, int n) {
  for (int j = 1; j <= n; ++j) {
    double sum = 0.0;
    for (int i = 1; i <= n + 1; ++i) sum += p(i, j);
    psum(j) = sum;
  }
}

// Exchanges vertex i with vertex 1 and their values; the rows' elements are
// swapped, so every shallow copy of p sees the new order.
void move_to_first(dmatrix& p, dvector& y, int n, int i) {
  std::swap(y(1), y(i));
  for (int j = 1; j <= n; ++j) std::swap(p(1, j), p(i, j));
}

}  // namespace

double simplex_trial(dmatrix& p, dvector& y, dvector& psum, int n, int ihi, double fac,
                     const simplex_objective& f) {
  dvector ptry(1, n);
  const double fac1 = (1.0 - fac) / n;
  const double fac2 = fac1 - fac;
  for (int j = 1; j <= n; ++j) ptry(j) = psum(j) * fac1 - p(ihi, j) * fac2;
  const double ytry = trial_value(f(ptry));
  if (ytry < y(ihi)) {
    y(ihi) = ytry;
    for (int j = 1; j <= n; ++j) {
      psum(j) += ptry(j) - p(ihi, j);
      p(ihi, j) = ptry(j);
    }
  }
  return ytry;
}

int simplex_minimize(dmatrix& p, dvector& y, int n, double ftol, const simplex_objective& f) {
  if (n < 1) return 0;
  const int npts = n + 1;
  dvector psum(1, n);
  column_sums(p, psum, n);
  int nfunk = 0;
  for (;;) {
    // the best (ilo), worst (ihi) and second-worst (inhi) vertices
    int ilo = 1, ihi, inhi;
    if (y(1) > y(2)) {
      ihi = 1;
      inhi = 2;
    } else {
      ihi = 2;
      inhi = 1;
    }
    for (int i = 1; i <= npts; ++i) {
      if (y(i) <= y(ilo)) ilo = i;
      if (y(i) > y(ihi)) {
        inhi = ihi;
        ihi = i;
      } else if (y(i) > y(inhi) && i != ihi) {
        inhi = i;
      }
    }
    // equal values have no spread, also when both are 0 (where the
    // relative spread would be 0/0)
    const double rtol =
        y(ihi) == y(ilo) ? 0.0
                         : 2.0 * std::fabs(y(ihi) - y(ilo)) / (std::fabs(y(ilo)) + std::fabs(y(ihi)));
    if (rtol < ftol) {
      move_to_first(p, y, n, ilo);
      return nfunk;
    }
    if (nfunk >= simplex_max_evaluations) {
      std::cerr << "NMAX exceeded" << std::endl;
      move_to_first(p, y, n, ilo);
      return nfunk;
    }
    nfunk += 2;
    double ytry = simplex_trial(p, y, psum, n, ihi, -1.0, f);
    if (ytry <= y(ilo)) {
      simplex_trial(p, y, psum, n, ihi, 2.0, f);
    } else if (ytry >= y(inhi)) {
      const double ysave = y(ihi);
      ytry = simplex_trial(p, y, psum, n, ihi, 0.5, f);
      if (ytry >= ysave) {
        for (int i = 1; i <= npts; ++i) {
          if (i == ilo) continue;
          for (int j = 1; j <= n; ++j) {
            psum(j) = 0.5 * (p(i, j) + p(ilo, j));
            p(i, j) = psum(j);
          }
          y(i) = trial_value(f(psum));
        }
        nfunk += n;
        column_sums(p, psum, n);
      }
    } else {
      --nfunk;
    }
  }
}
