// The dense work on one small block of a block-diagonal Hessian (a separable
// call's block, a kept mode block) in room that is kept from block to block,
// so that a pass over a thousand calls allocates nothing: the test that a
// block has a Cholesky factor, and one LU decomposition by the elimination
// the constant solve, inverse and log-determinant use, from which its solves,
// its inverse and log |det| all come. The results are bit for bit those of
// solve(); those of inv() and ln_det() where the block has at most
// lu_panel_width rows (the plain and the blocked elimination agree there).
#pragma once

#include <vector>

#include "linalg/lu_block.hpp"

class block_factors {
 public:
  // Whether the m x m block a, stored by rows, has a Cholesky factor
  // (choleski_decomp_error accepts it).
  bool has_cholesky_factor(const double* a, int m);
  // The LU factors of a; false when a pivot came out exactly 0, where the
  // general routines take the block for singular (the caller then goes
  // their way, for their message or their replaced pivot).
  bool factor(const double* a, int m);
  // Whether the factors are those ln_det() and inv() would find.
  bool as_plain_elimination() const { return f_.size() <= lu_panel_width; }

  // log |det A| from the factors.
  double log_abs_det() const;
  // x = A^-1 b; b and x hold m elements from 0 and do not overlap.
  void solve(const double* b, double* x);
  // Column j (0-based) of A^-1 into x.
  void inverse_column(int j, double* x);

 private:
  std::vector<double> cholesky_;  // m x m, the test's factor
  std::vector<double> lu_;        // m x m
  std::vector<int> perm_;
  std::vector<double> forward_;   // the forward substitution's result
  std::vector<double> unit_;      // a column of the identity
  square_factors f_;
};
