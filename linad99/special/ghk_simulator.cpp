// The GHK simulator. With Sigma = L L', X = L eta for independent standard
// normals eta, and lower < L eta <= upper holds coordinate by coordinate:
// given eta_1 ... eta_(j-1), eta_j must lie between the bounds less the part
// already fixed, over L(j, j). Each weight is the product of those normal
// masses, each eta_j drawn from its truncated range by inverting Phi at a
// uniform number, so the weights average to the box probability.
#include "special/ghk_simulator.hpp"

#include <cstdlib>
#include <iostream>

#include "linalg/cholesky.hpp"
#include "special/normal_distribution.hpp"

namespace {

// The weight of row i of e; l and u are working vectors over 1 ... n.
double ghk_weight(const dvector& lower, const dvector& upper, const dmatrix& L, const dmatrix& e,
                  int i, dvector& l, dvector& u) {
  const int n = lower.indexmax();
  for (int j = 1; j <= n; ++j) {
    l(j) = lower(j);
    u(j) = upper(j);
  }
  double weight = 1.0;
  for (int j = 1; j <= n; ++j) {
    l(j) /= L(j, j);
    u(j) /= L(j, j);
    const double pl = cumd_norm(l(j));
    const double pu = cumd_norm(u(j));
    weight *= pu - pl;
    const double z = inv_cumd_norm(pl + (pu - pl) * e(i, j));
    for (int k = j + 1; k <= n; ++k) {
      l(k) -= z * L(k, j);
      u(k) -= z * L(k, j);
    }
  }
  return weight;
}

}  // namespace

double ghk(const dvector& lower, const dvector& upper, const dmatrix& Sigma, const dmatrix& e) {
  const int n = lower.indexmax();
  const int m = e.rowmax();
  if (n < 1) return 1.0;
  const dmatrix L = choleski_decomp(Sigma);
  dvector l(1, n), u(1, n);
  double sum = 0.0;
  for (int i = 1; i <= m; ++i) sum += ghk_weight(lower, upper, L, e, i, l, u);
  return sum / m;
}

double ghk(const dvector& lower, const dvector& upper, const dmatrix& Sigma, const dmatrix& e,
           int i) {
  ghk_test(e, i);
  const int n = lower.indexmax();
  if (n < 1) return 1.0;
  const dmatrix L = choleski_decomp(Sigma);
  dvector l(1, n), u(1, n);
  return ghk_weight(lower, upper, L, e, i, l, u);
}

void ghk_test(const dmatrix& e, int i) {
  if (i < e.rowmin()) {
    std::cerr << "Index too low in function ghk -- min is " << e.rowmin() << " you have " << i
              << std::endl;
    std::exit(21);
  }
  if (i > e.rowmax()) {
    std::cerr << "Index too high in function ghk -- max is " << e.rowmax() << " you have " << i
              << std::endl;
    std::exit(21);
  }
}
