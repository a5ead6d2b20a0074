/*
 * Stores one Hessian block per separable call, with the random effects it covers, and runs secant
 * steps on them block by block. A pass opens with begin and hands over its blocks through keep;
 * step then solves each block against the gradient, and update corrects the blocks from the step
 * taken and the change in gradient. Blocks carry the generation they were kept in, and those of an
 * earlier one are skipped everywhere.
 */
#include "laplace/mode_block_hessians.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/exit_hooks.hpp"
#include "laplace/reused_room.hpp"
#include "linalg/lu_decomposition.hpp"

void mode_block_hessians::begin() {
  // Makes every stored block stale at once while its vectors stay allocated for the next keep.
  ++generation_;
  kept_ = 0;
}

void mode_block_hessians::keep(int k, int m, const int* effects, const double* H) {
  if (static_cast<int>(blocks_.size()) < k) blocks_.resize(static_cast<std::size_t>(k));
  block& b = blocks_[static_cast<std::size_t>(k - 1)];
  b.effects.assign(effects, effects + m);
  b.B.assign(H, H + static_cast<std::ptrdiff_t>(m) * m);
  // NaN means no slope is known. keep therefore comes before keep_curvature_slope for the same k,
  // or the slope would be lost.
  b.curvature_slope = std::numeric_limits<double>::quiet_NaN();
  b.secant_slope = false;
  // A call kept twice in one generation counts once, so kept_ can be compared with the number of
  // calls.
  if (b.generation != generation_) ++kept_;
  b.generation = generation_;
}

void mode_block_hessians::keep_curvature_slope(int k, double slope) {
  blocks_[static_cast<std::size_t>(k - 1)].curvature_slope = slope;
}

void mode_block_hessians::clear() {
  blocks_.clear();
  kept_ = 0;
}

bool mode_block_hessians::complete(int calls, int num_random_effects) const {
  if (kept_ != calls) return false;
  for (const block& b : blocks_) {
    if (b.generation != generation_) continue;
    for (const int e : b.effects) {
      if (e < 1 || e > num_random_effects) return false;
    }
  }
  return true;
}

bool mode_block_hessians::step(const dvector& g, double tolerance, dvector& s) {
  s.initialize();
  for (const block& b : blocks_) {
    if (b.generation != generation_) continue;
    const int m = b.size();
    double largest = 0.0;
    for (const int e : b.effects) largest = std::fmax(largest, std::fabs(g(e)));
    // A block already within the tolerance keeps the zero step set at the start.
    if (m == 0 || largest <= tolerance) continue;
    double* const gb = reused_room(gb_, static_cast<std::size_t>(m));
    double* const sb = reused_room(solved_, static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a) gb[a] = g(b.effect(a));
    // The update keeps a block positive definite; the test makes sure of
    // it before the solve, which would end the run on a singular one.
    if (!factors_.has_cholesky_factor(b.B.data(), m)) return false;
    if (!factors_.factor(b.B.data(), m)) {
      ad_fatal(singular_matrix_text, 1);
      return false;
    }
    factors_.solve(gb, sb);
    for (int a = 0; a < m; ++a) {
      // On a false result s may be filled for some blocks only and must not be used.
      if (!std::isfinite(sb[a])) return false;
      s(b.effect(a)) = -sb[a];
    }
  }
  return true;
}

void mode_block_hessians::update(const dvector& s, const dvector& y) {
  for (block& b : blocks_) {
    if (b.generation != generation_) continue;
    const int m = b.size();
    // Cleared first, so a block skipped below does not pass for one just updated.
    b.secant_slope = false;
    double curvature = 0.0;  // y's
    for (const int e : b.effects) curvature += y(e) * s(e);
    // The BFGS update keeps a block positive definite only if y's is positive; otherwise the old
    // block stays.
    if (!(curvature > 0.0) || !std::isfinite(curvature)) continue;
    double* const Bs = reused_room(Bs_, static_cast<std::size_t>(m));
    double sBs = 0.0;
    for (int a = 0; a < m; ++a) {
      Bs[a] = 0.0;
      for (int c = 0; c < m; ++c) Bs[a] += b.at(a, c) * s(b.effect(c));
      sBs += s(b.effect(a)) * Bs[a];
    }
    if (!(sBs > 0.0)) continue;
    double* const updated = reused_room(updated_, static_cast<std::size_t>(m * m));
    bool finite = true;
    for (int a = 0; a < m; ++a) {
      for (int c = 0; c < m; ++c) {
        double& cell = updated[a * m + c];
        cell = b.at(a, c);
        // With one effect, B = 4, s = 0.5 and y = 3 this gives 4 + 9/1.5 - 4/1 = 6, which is y/s,
        // the secant slope.
        cell += y(b.effect(a)) * y(b.effect(c)) / curvature - Bs[a] * Bs[c] / sBs;
        finite = finite && std::isfinite(cell);
      }
    }
    if (finite) {
      std::copy(updated, updated + m * m, b.B.begin());
      b.secant_slope = m == 1;
    }
  }
}

double mode_block_hessians::expected_gradient_after(const dvector& s, const dvector& last_s) const {
  double largest = 0.0;
  for (const block& b : blocks_) {
    if (b.generation != generation_) continue;
    const bool steps = std::any_of(b.effects.begin(), b.effects.end(), [&s](int e) { return s(e) != 0.0; });
    if (!steps) continue;  // at its mode already
    const int e = b.effect(0);
    if (b.size() > 1 || !b.secant_slope || !std::isfinite(b.curvature_slope)) {
      return std::numeric_limits<double>::infinity();
    }
    // The error of a secant step is about half the third derivative times s times (s + last_s):
    // slope 0.2 and B = 6 give 1.2, and with s = 0.01 and last_s = 0.5 the expected gradient is
    // 0.00306.
    const double third = b.curvature_slope * b.B[0];
    const double expected = 0.5 * std::fabs(third * s(e) * (s(e) + last_s(e)));
    // NaN is no small gradient.
    if (std::isnan(expected)) return std::numeric_limits<double>::infinity();
    largest = std::fmax(largest, expected);
  }
  return largest;
}
