#include "laplace/mode_block_hessians.hpp"

#include <cmath>

#include "linalg/cholesky.hpp"
#include "linalg/linear_solve.hpp"

void mode_block_hessians::begin() {
  ++generation_;
  kept_ = 0;
}

void mode_block_hessians::keep(int k, const ivector& effects, const dmatrix& H) {
  if (static_cast<int>(blocks_.size()) < k) blocks_.resize(static_cast<std::size_t>(k));
  block& b = blocks_[static_cast<std::size_t>(k - 1)];
  const int m = effects.indexmax();
  b.effects.clear();
  b.B.clear();
  for (int a = 1; a <= m; ++a) {
    b.effects.push_back(effects(a));
    for (int c = 1; c <= m; ++c) b.B.push_back(H(a, c));
  }
  if (b.generation != generation_) ++kept_;
  b.generation = generation_;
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

bool mode_block_hessians::step(const dvector& g, double tolerance, dvector& s) const {
  s.initialize();
  for (const block& b : blocks_) {
    if (b.generation != generation_) continue;
    const int m = b.size();
    double largest = 0.0;
    for (const int e : b.effects) largest = std::fmax(largest, std::fabs(g(e)));
    if (m == 0 || largest <= tolerance) continue;
    dmatrix B(1, m, 1, m);
    dvector gb(1, m);
    for (int a = 0; a < m; ++a) {
      gb(a + 1) = g(b.effect(a));
      for (int c = 0; c < m; ++c) B(a + 1, c + 1) = b.at(a, c);
    }
    // The update keeps a block positive definite; the test makes sure of
    // it before the solve, which would end the run on a singular one.
    int ierr = 0;
    choleski_decomp_error(B, ierr);
    if (ierr != 0) return false;
    const dvector sb = solve(B, gb);
    for (int a = 0; a < m; ++a) {
      if (!std::isfinite(sb(a + 1))) return false;
      s(b.effect(a)) = -sb(a + 1);
    }
  }
  return true;
}

void mode_block_hessians::update(const dvector& s, const dvector& y) {
  for (block& b : blocks_) {
    if (b.generation != generation_) continue;
    const int m = b.size();
    double curvature = 0.0;  // y's
    for (const int e : b.effects) curvature += y(e) * s(e);
    if (!(curvature > 0.0) || !std::isfinite(curvature)) continue;
    dvector Bs(0, m - 1);
    Bs.initialize();
    double sBs = 0.0;
    for (int a = 0; a < m; ++a) {
      for (int c = 0; c < m; ++c) Bs(a) += b.at(a, c) * s(b.effect(c));
      sBs += s(b.effect(a)) * Bs(a);
    }
    if (!(sBs > 0.0)) continue;
    block updated = b;
    bool finite = true;
    for (int a = 0; a < m; ++a) {
      for (int c = 0; c < m; ++c) {
        double& cell = updated.at(a, c);
        cell += y(b.effect(a)) * y(b.effect(c)) / curvature - Bs(a) * Bs(c) / sBs;
        finite = finite && std::isfinite(cell);
      }
    }
    if (finite) b = updated;
  }
}
