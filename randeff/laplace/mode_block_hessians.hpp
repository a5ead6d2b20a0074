// The Hessian block of every separable call at the last mode, in the random
// effects' model values, as the Laplace pass found it. The next evaluation's
// fixed effects are near, and so is its mode: steps with these blocks,
// corrected by the gradients' changes, reach it from first-order evaluations
// alone (secant_mode_search.cpp), where Newton steps would record every call
// again.
#pragma once

#include <limits>
#include <vector>

#include "containers/dvector.hpp"
#include "laplace/block_factors.hpp"

class mode_block_hessians {
 public:
  // A new set of blocks begins: the ones kept so far no longer count.
  void begin();
  // Call k's m x m block H, stored by rows, over its random effects (m
  // numbers 1..n_u, in H's order); a call without random effects (m = 0)
  // keeps an empty block.
  void keep(int k, int m, const int* effects, const double* H);
  // Call k's 1 x 1 block's relative change along its random effect u,
  // (dH/du) / H, as the Laplace pass found it at the mode (a block kept
  // without it has none).
  void keep_curvature_slope(int k, double slope);
  // Nothing is kept (the last pass failed).
  void clear();
  // Whether calls blocks were kept since begin(), each over random effects
  // numbered 1..num_random_effects (in a parallel run a process keeps the
  // blocks of its own calls).
  bool complete(int calls, int num_random_effects) const;

  // The step -B^-1 g of every block kept, g the gradient by the model values
  // (s is zero elsewhere);
  // false when a block is not positive definite or a step not finite. A
  // block whose gradient is at most tolerance already takes no step.
  bool step(const dvector& g, double tolerance, dvector& s);
  // The blocks corrected by the step s and the change y of the gradient it
  // brought, block by block (the update that keeps a block symmetric and
  // positive definite where its curvature y's is positive, and keeps it as it
  // was where that is not).
  void update(const dvector& s, const dvector& y);
  // The largest gradient component expected after the step s, which
  // followed the step last_s and the update by it: a 1 x 1 block B made by
  // that update is the secant slope through the last two points, so the
  // gradient after the step is about 1/2 f''' s (s + last_s), with f''' =
  // B times the block's curvature slope. Infinite while a block that steps
  // is larger than 1 x 1, was not updated by the last step, or has no slope.
  double expected_gradient_after(const dvector& s, const dvector& last_s) const;

 private:
  struct block {
    std::vector<int> effects;  // m numbers
    std::vector<double> B;     // m x m, by rows
    int generation = 0;
    double curvature_slope = std::numeric_limits<double>::quiet_NaN();  // (dH/du) / H at the mode
    bool secant_slope = false;  // B the secant slope of the last update
    int size() const { return static_cast<int>(effects.size()); }
    int effect(int a) const { return effects[static_cast<std::size_t>(a)]; }
    double at(int a, int c) const { return B[static_cast<std::size_t>(a * size() + c)]; }
  };
  std::vector<block> blocks_;  // call k at k - 1
  // Room for one block's work in step and update, reused from block to
  // block and from step to step.
  block_factors factors_;
  std::vector<double> gb_;      // the block's gradient
  std::vector<double> solved_;  // its step, negated
  std::vector<double> Bs_;
  std::vector<double> updated_;
  int generation_ = 0;
  int kept_ = 0;  // calls kept since begin()
};
