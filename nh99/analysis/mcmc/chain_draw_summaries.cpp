/*
 * Keeps selected values of successive draws in a matrix used as a ring of columns and,
 * independently of that, refines a log Bayes factor by fixed-point iteration.
 */
#include "analysis/mcmc/chain_draw_summaries.hpp"

#include <cmath>
#include <iostream>

void save_mcmc_for_gui1(const dvector& v, dmatrix& store, int& pos, int& wrapped, ivector& index) {
  // The wrap is tested before the write, so pos may stand one past the last column on return.
  if (pos > store(store.rowmin()).indexmax()) {
    pos = 1;
    wrapped = 1;
  }
  for (int k = 1; k <= index.indexmax(); ++k) store(k, pos) = v(index(k));
  ++pos;
}

void newton_raftery_bayes_estimate_new(double lbf, int n, const dvector& v, double d) {
  for (;;) {
    std::cout << "initial log bayes factor " << lbf << std::endl;
    double a = 0.0;
    double b = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double e = std::exp(lbf - v(k));
      a += 1.0 / (d * e + 1.0 - d);
      b += 1.0 / ((1.0 - d) / e + d);
    }
    // When every v(k) equals lbf, each e is 1, a and b both come to n, and next equals lbf, which
    // ends the loop on its first pass.
    const double next = lbf + std::log(a + n * d) - std::log(b + n * d);
    if (!std::isfinite(next) || std::fabs(next - lbf) < 1e-5) return;
    lbf = next;
  }
}
