// Crout's decomposition with implicit row scaling and partial pivoting on a
// square row-major block, blocked for the cache, and the inverse from its
// factors. The pivots follow the plain form's rule (the largest scaled
// candidate, ties to the later row, an exact zero pivot replaced by 1e-20);
// only the order in which the products reach each element differs, so that
// the columns of a panel are factored one by one and the rest of the matrix
// is updated by matrix products. Up to one panel's width the arithmetic is
// the plain form's, operation for operation.
#pragma once

#include "linalg/lu_decomposition.hpp"

// The columns factored one by one before the rest of the matrix is updated:
// a matrix of at most this order gets the plain form's factors exactly.
inline constexpr int lu_panel_width = 16;

// a: n x n, element (i, j) at a[i * n + j], replaced by U on and above the
// diagonal and the multipliers of L below it. perm[i] = the row of the input
// that row i of the factors came from; d = +-1, the parity.
lu_outcome factor_block(double* a, int n, int* perm, double& d, const singular_rule& rule);

// The factors of a square matrix over lb..ub in one row-major block, in
// storage that only grows and stays valid until the next factorisation (the
// routines that factor never nest).
struct square_factors {
  int lb = 1;
  int ub = 0;
  double* lu = nullptr;  // element (i, j) at lu[(i - lb) * size() + (j - lb)]
  int* indx = nullptr;   // indx[i], i in lb..ub: row i of the factors came from row indx[i]
  double d = 1.0;        // the parity
  lu_outcome outcome;
  int size() const { return ub >= lb ? ub - lb + 1 : 0; }
};

// Factors the square lb..ub x lb..ub whose element (i, j) is value(i, j)
// under rule.
template <class Value>
square_factors factor_square(int lb, int ub, Value value, const singular_rule& rule);

// x solves A x = b from the factors f: y(i) = b(indx(i)) - sum_{j<i} L(i,j)
// y(j), then x(i) = (y(i) - sum_{j>i} U(i,j) x(j)) / U(i,i). b, y and x are
// indexed lb..ub of f; y keeps the forward result.
void permuted_substitution(const square_factors& f, const double* b, double* y, double* x);

// log of the absolute product of the pivots, none of them 0, negating sign
// for each pivot not above 0: a pivot that is not a number makes the sum not
// a number, so it cannot pass for a determinant.
double log_abs_pivots(const square_factors& f, int& sign);

// w = (L U)^-1 = U^-1 L^-1 from the factors lu of factor_block, both n x n
// row-major: the inverse of the row-permuted matrix, so that column i of w
// is column perm[i] of the input's inverse.
void invert_factors(const double* lu, int n, double* w);

namespace lu_block_detail {
// Grow-only room for the factors of an n x n matrix.
square_factors room_for(int lb, int ub);
}  // namespace lu_block_detail

template <class Value>
square_factors factor_square(int lb, int ub, Value value, const singular_rule& rule) {
  square_factors f = lu_block_detail::room_for(lb, ub);
  const int n = f.size();
  if (n == 0) return f;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) f.lu[i * n + j] = value(lb + i, lb + j);
  }
  int* const perm = f.indx + lb;
  f.outcome = factor_block(f.lu, n, perm, f.d, rule);
  for (int i = 0; i < n; ++i) perm[i] += lb;
  return f;
}
