// Room for one separable call's dense work in the block-diagonal passes: its
// Hessian block, cross block and gradients, the seeds of the log-determinant
// term, and the factors of the block. The calculator keeps one and each call
// sizes it to its m random and p fixed effects; it only grows, so after the
// largest call of a fit the passes allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "laplace/block_factors.hpp"
#include "laplace/reused_room.hpp"

struct separable_block_room {
  std::vector<double> H;        // m x m, by rows
  std::vector<double> D;        // m x p, by rows: d2f / du dx
  std::vector<double> seeds;    // m x m, by rows: d (1/2 log det H) / dH
  std::vector<double> gu;       // m
  std::vector<double> solved;   // m
  std::vector<double> gx;       // p
  std::vector<int> effects;     // m: the random effects' numbers 1..n_u
  block_factors factors;

  void size_for(int m, int p) {
    const auto mm = static_cast<std::size_t>(m);
    const auto pp = static_cast<std::size_t>(p);
    reused_room(H, mm * mm);
    reused_room(D, mm * pp);
    reused_room(seeds, mm * mm);
    reused_room(gu, mm);
    reused_room(solved, mm);
    reused_room(gx, pp);
    reused_room(effects, mm);
  }
};
