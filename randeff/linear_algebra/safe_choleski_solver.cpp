// The shift-and-retry loop once, over the two matrix kinds: what differs is
// the factorisation, the triangular solves and the product of the
// refinement's residual (a band product for the band, never a full matrix;
// the triplets' own product for the sparse form).
#include "linear_algebra/safe_choleski_solver.hpp"

#include <cmath>
#include <iostream>
#include <string>

#include "arith/banded_products.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/banded_cholesky.hpp"
#include "linalg/banded_solve.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/triangular_solve.hpp"
#include "linear_algebra/sparse_choleski.hpp"

namespace {

// The factorisations accept a NaN pivot (it is not <= 0): a factor whose
// diagonal is not finite counts as failed.
template <class Factor>
bool finite_diagonal(const Factor& l, int lo, int hi) {
  for (int i = lo; i <= hi; ++i) {
    if (!std::isfinite(l(i, i))) return false;
  }
  return true;
}

// Holds the matrix by reference, so each factor() sees the shifts made to it since the last one; l
// is usable only after factor() has returned true.
struct band_system {
  banded_symmetric_dmatrix& h;
  banded_lower_triangular_dmatrix l;
  bool factor() {
    int ierr = 0;
    l = quiet_choleski_decomp(h, ierr);
    return ierr == 0 && finite_diagonal(l, h.indexmin(), h.indexmax());
  }
  // The inner call needs the :: because the member solve hides the free function of that name.
  dvector solve(const dvector& b) const { return solve_trans(l, ::solve(l, b)); }
  dvector product(const dvector& x) const { return h * x; }
};

// The same interface over a full matrix, again by reference to the caller's h.
struct full_system {
  dmatrix& h;
  dmatrix l;
  bool factor() {
    int ierr = 0;
    l = choleski_decomp_error(h, ierr);
    return ierr == 0 && finite_diagonal(l, h.rowmin(), h.rowmax());
  }
  dvector solve(const dvector& b) const {
    return lower_triangular_solve_trans(l, lower_triangular_solve(l, b));
  }
  dvector product(const dvector& x) const { return h * x; }
};

// log_det sums the logarithms of the factor's diagonal, so one finiteness test on it covers the
// whole diagonal.
struct sparse_system {
  dcompressed_triplet& h;
  sparse_choleski l;
  bool factor() { return l.factor(h) && std::isfinite(l.log_det()); }
  dvector solve(const dvector& b) const { return l.solve(b); }
  dvector product(const dvector& x) const { return symmetric_product(h, x); }
};

// The shifts add up on h's diagonal. Starting from delta = 0.5 with no earlier failure, two failed
// factorisations add 1 and then 2, so the diagonal is up by 3; the success leaves delta = 1, which
// the next solve adds before its first try. system must refer to the same h that is passed here,
// or the shifts would not reach its factorisation.
template <class System, class Matrix>
dvector shifted_solve(safe_choleski_solver& s, System system, Matrix& h, const dvector& b,
                      int& ierr) {
  ierr = 0;
  if (s.shift_used && s.delta > 0.0) {
    positivize(h, s.delta);
    s.modified = 1;
  }
  for (int doublings = 0; !system.factor(); ++doublings) {
    // Tested after a failure and before the next shift, so at most 64 shifts and 65 factorisations
    // are made.
    if (doublings == safe_choleski_solver::max_doublings) {
      std::cerr << "Hessian not positive definite after " << doublings
                << " doublings of the diagonal shift\n";
      ierr = 1;
      dvector zero(b.indexmin(), b.indexmax());
      zero.initialize();
      return zero;
    }
    s.delta *= 2.0;
    positivize(h, s.delta);
    s.modified = 1;
    s.shift_used = 1;
  }
  // Also halves when no shift was needed, so a run of easy solves makes the next first shift
  // smaller.
  s.delta *= 0.5;
  const dvector x = system.solve(b);
  // One step of refinement, as a check of the solve's accuracy.
  const dvector dx = system.solve(b - system.product(x));
  // Norm of the correction H^-1 (b - H x), taken with the shifted H that was factored; it is
  // absolute, not relative to x.
  const double correction = norm(dx);
  std::cout << correction << std::endl;
  if (correction > 1e-10) std::cout << "precisionerror" << std::endl;
  // The cosine of the angle between x and b.
  s.angle = (x * b) / (norm(x) * norm(b));
  return x;
}

}  // namespace

safe_choleski_solver::safe_choleski_solver(double d)
    : shift_used(0), modified(0), delta(d), angle(0.0) {}

// The work is done with H and b based at 1; both get their own bases back, on failure too, and x
// takes b's.
dvector safe_choleski_solver::solve(banded_symmetric_dmatrix& H, dvector& b, int& ierr) {
  const int m = H.indexmin();
  const int bmin = b.indexmin();
  H.shift(1);
  b.shift(1);
  // Built after the shift of H, which it refers to; its factor starts empty and is filled by
  // factor().
  dvector x = shifted_solve(*this, band_system{H, {}}, H, b, ierr);
  H.shift(m);
  b.shift(bmin);
  x.shift(bmin);
  return x;
}

// Passing the failure on would hand the caller a zero step, so the run ends here instead.
dvector safe_choleski_solver::solve(banded_symmetric_dmatrix& H, dvector& b) {
  int ierr = 0;
  dvector x = solve(H, b, ierr);
  if (ierr) ad_exit(1);
  return x;
}

dvector safe_choleski_solver::solve(dmatrix& H, dvector& b, int& ierr) {
  return shifted_solve(*this, full_system{H, {}}, H, b, ierr);
}

// The factor's pattern is worked out anew from H on each call, then reused by the retries, since a
// shift changes values only.
dvector safe_choleski_solver::solve(dcompressed_triplet& H, dvector& b, int& ierr) {
  return shifted_solve(*this, sparse_system{H, sparse_choleski(H)}, H, b, ierr);
}

void positivize(const banded_symmetric_dmatrix& H, double d) {
  // A matrix without storage has no diagonal to raise.
  if (!H.diagonals().get_shape()) return;
  // H(0) is the main diagonal; the loop changes H through the storage it shares.
  dvector diagonal = H(0);
  for (int i = diagonal.indexmin(); i <= diagonal.indexmax(); ++i) diagonal.elem(i) += d;
}

void positivize(dmatrix& H, double d) {
  for (int i = H.rowmin(); i <= H.rowmax(); ++i) H(i, i) += d;
}
