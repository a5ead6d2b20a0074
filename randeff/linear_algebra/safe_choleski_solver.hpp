// Symmetric systems H x = b for the Newton steps of the inner optimisation
// over the random effects, with H a band (banded Hessian) or a full matrix
// (dense or sparse).
// When H is not positive definite its diagonal is raised by delta, doubled
// after each failed factorisation, until the Cholesky factor exists; each
// success halves delta again, and after the first failure every solve starts
// with the current delta already on the diagonal (shift_used). So the step is
// always a descent direction, shrinking towards the gradient's as the shift
// grows. A matrix that is no factorisation away from positive definite (a NaN
// entry, a delta of 0) stops the doubling after max_doublings tries.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/compressed_triplet.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

class safe_choleski_solver {
 public:
  int shift_used;  // a factorisation has failed: later solves start shifted
  int modified;    // a solve has shifted the diagonal
  double delta;    // the current diagonal increment
  double angle;    // after a solve: (x . b) / (|x| |b|)

  static constexpr int max_doublings = 64;

  explicit safe_choleski_solver(double delta);

  // x with H x = b, H shifted in place as needed. H and b may start at any
  // index; they come back with the bases they had. Prints the size of one
  // step of iterative refinement (and "precisionerror" above 1e-10); the
  // unrefined x is returned. After max_doublings failed doublings: "Hessian
  // not positive definite after <n> doublings of the diagonal shift" on
  // standard error, then ierr = 1 and x = 0 (the first form ends the run
  // with status 1 instead).
  dvector solve(banded_symmetric_dmatrix& H, dvector& b);
  dvector solve(banded_symmetric_dmatrix& H, dvector& b, int& ierr);
  // The same for a full H whose rows and columns are numbered like b.
  dvector solve(dmatrix& H, dvector& b, int& ierr);
  // The same for the sparse form of a full H (b over 1..n).
  dvector solve(dcompressed_triplet& H, dvector& b, int& ierr);
};

// Adds d to every element of H's main diagonal (H shares its storage with
// the caller's matrix, which therefore changes).
void positivize(const banded_symmetric_dmatrix& H, double d);
void positivize(dmatrix& H, double d);
