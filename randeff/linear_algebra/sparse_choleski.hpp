// The Cholesky factorisation H = L L' of a sparse symmetric positive-definite
// matrix held as compressed triplets: each entry with row >= column stands
// for itself and its mirror (George and Liu, "Computer Solution of Large
// Sparse Positive Definite Systems", 1981: the elimination tree gives the
// factor's pattern with its fill, and the left-looking factorisation runs
// over column lists). The matrices are taken in their own order (no
// fill-reducing permutation). Besides solves and the log-determinant, the
// factor gives the selected inverse: the entries of H^-1 on the factor's
// pattern (Takahashi's recurrences), which contains H's, so the weight of
// every entry of H in 1/2 log det H costs no more than the factorisation.
#pragma once

#include <vector>

#include "containers/compressed_triplet.hpp"
#include "containers/dvector.hpp"

class sparse_choleski {
 public:
  // The pattern of the entries of t (rows and columns 1..t.get_n(), each
  // pair of rows at most once, as (i, j) or (j, i), in any order).
  explicit sparse_choleski(const dcompressed_triplet& t);

  // Factors the matrix whose entries are the values of t (the pattern of
  // construction); false when it is not positive definite.
  bool factor(const dcompressed_triplet& t);
  // log det H = 2 sum log L(j, j), after a successful factor.
  double log_det() const;
  // x with H x = b (b over 1..n).
  dvector solve(const dvector& b) const;
  // (H^-1)(i, j) for every entry of the construction's triplet, in the
  // triplet's index range.
  dvector inverse_on_pattern() const;
  // Entries of the factor (H's entries and the fill).
  int factor_entries() const { return static_cast<int>(rows_.size()); }

 private:
  // Position in rows_ of (i, j), i >= j, of the factor's pattern.
  int position(int i, int j) const;

  int n_ = 0;
  int first_entry_ = 1;
  std::vector<int> start_;     // per column j (0-based j - 1), its first position; n + 1 values
  std::vector<int> rows_;      // row of each position, ascending within a column, diagonal first
  std::vector<double> l_;      // the factor's values
  std::vector<int> entry_at_;  // per triplet entry, its position in the factor
};

// H x for the symmetric matrix whose entries t holds (each pair once), x
// over 1..n or any other base.
dvector symmetric_product(const dcompressed_triplet& t, const dvector& x);
// Adds d to every diagonal entry of t.
void positivize(dcompressed_triplet& t, double d);
