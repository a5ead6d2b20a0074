// The L-BFGS iteration (Liu and Nocedal 1989): the two-loop recursion over the
// last m correction pairs gives the search direction, the Moré-Thuente line
// search (lbfgs_line_search.cpp) the step. The caller evaluates the objective
// between calls; positions in w below count from 1 as in the published code.
#include "minimizers/lbfgs.hpp"

#include <cmath>

lb3_record lb3_ = {6, 6, 0.9, 1e-20, 1e20};

namespace {

// What lasts from one call to the next. One minimisation at a time.
struct lbfgs_state {
  int point = 0;  // ring slot the current line search fills
  int ispt = 0;   // offset of the stored steps s in w
  int iypt = 0;   // offset of the stored gradient differences y in w
  int npt = 0;    // point * n of the slot last filled
  int info = 0;   // status of the line search
  int nfev = 0;   // evaluations of the current line search
  int maxfev = 20;
  int bound = 0;  // pairs used by the recursion
  int finish = 0;
  double stp = 0;   // current step
  double stp1 = 0;  // first step, 1 / |g|
  double ftol = 1e-4;
  double ys = 0, yy = 0, gnorm = 0, xnorm = 0;
};

lbfgs_state st;

const int one = 1;

double dot(int n, const double* a, const double* b) { return ddot_(&n, a, &one, b, &one); }
void axpy(int n, double a, const double* x, double* y) { daxpy_(&n, &a, x, &one, y, &one); }

}  // namespace

extern "C" int lbfgs_(const int* n_, const int* m_, double* x, const double* f, const double* g,
                      const int* diagco, double* diag, const int* /*iprint*/, const double* eps,
                      const double* xtol, double* w, int* iflag, int* iter) {
  const int n = *n_, m = *m_;
  // w(i) with i counted from 1
  auto W = [w](int i) -> double& { return w[i - 1]; };

  enum { start, resume_diag, resume_search } entry =
      *iflag == 1 ? resume_search : (*iflag == 2 ? resume_diag : start);

  if (entry == start) {
    if (n <= 0 || m <= 0) {
      *iflag = -3;
      return 0;
    }
    if (lb3_.gtol <= 1e-4) lb3_.gtol = 0.9;
    st.point = 0;
    st.finish = 0;
    st.ispt = n + 2 * m;
    st.iypt = st.ispt + n * m;
    if (*diagco) {
      for (int i = 0; i < n; ++i) {
        if (diag[i] <= 0) {
          *iflag = -2;
          return 0;
        }
      }
    } else {
      for (int i = 0; i < n; ++i) diag[i] = 1.0;
    }
    // the first direction, steepest descent scaled by diag, in slot 0
    for (int i = 1; i <= n; ++i) W(st.ispt + i) = -g[i - 1] * diag[i - 1];
    st.gnorm = std::sqrt(dot(n, g, g));
    st.stp1 = 1.0 / st.gnorm;
    st.ftol = 1e-4;
    st.maxfev = 20;
  }

  for (;;) {
    if (entry == start) {
      // a new iteration
      ++*iter;
      st.info = 0;
      st.bound = *iter - 1 < m ? *iter - 1 : m;
      if (*iter != 1) {
        st.ys = dot(n, &W(st.iypt + st.npt + 1), &W(st.ispt + st.npt + 1));
        if (st.ys == 0.0) st.ys = 1e-10;
        if (!*diagco) {
          st.yy = dot(n, &W(st.iypt + st.npt + 1), &W(st.iypt + st.npt + 1));
          for (int i = 0; i < n; ++i) diag[i] = st.ys / st.yy;
        } else {
          *iflag = 2;
          return 0;
        }
      }
    }
    if (entry == resume_diag || (entry == start && *iter != 1)) {
      if (entry == resume_diag && *diagco) {
        for (int i = 0; i < n; ++i) {
          if (diag[i] <= 0) {
            *iflag = -2;
            return 0;
          }
        }
      }
      // two-loop recursion: w(1..n) := -H g, H the inverse-Hessian estimate
      int cp = st.point == 0 ? m : st.point;
      W(n + cp) = 1.0 / st.ys;
      for (int i = 1; i <= n; ++i) W(i) = -g[i - 1];
      cp = st.point;
      for (int k = 0; k < st.bound; ++k) {
        cp = cp == 0 ? m - 1 : cp - 1;
        const double sq = dot(n, &W(st.ispt + cp * n + 1), &W(1));
        const int inmc = n + m + cp + 1;
        W(inmc) = W(n + cp + 1) * sq;
        axpy(n, -W(inmc), &W(st.iypt + cp * n + 1), &W(1));
      }
      for (int i = 1; i <= n; ++i) W(i) = diag[i - 1] * W(i);
      for (int k = 0; k < st.bound; ++k) {
        const double yr = dot(n, &W(st.iypt + cp * n + 1), &W(1));
        const double beta = W(n + m + cp + 1) - W(n + cp + 1) * yr;
        axpy(n, beta, &W(st.ispt + cp * n + 1), &W(1));
        cp = cp == m - 1 ? 0 : cp + 1;
      }
      for (int i = 1; i <= n; ++i) W(st.ispt + st.point * n + i) = W(i);
    }
    if (entry != resume_search) {
      // a new line search: step 1, or 1/|g| in the first iteration; w(1..n)
      // keeps the gradient at its start
      st.nfev = 0;
      st.stp = *iter == 1 ? st.stp1 : 1.0;
      for (int i = 1; i <= n; ++i) W(i) = g[i - 1];
    }

    mcsrch_(&n, x, f, g, &W(st.ispt + st.point * n + 1), &st.stp, &st.ftol, xtol, &st.maxfev,
            &st.info, &st.nfev, diag);
    if (st.info == -1) {
      *iflag = 1;
      return 0;
    }
    if (st.info != 1) {
      *iflag = -1;
      return 0;
    }

    // the step taken and the change of gradient become the newest pair
    st.npt = st.point * n;
    for (int i = 1; i <= n; ++i) {
      W(st.ispt + st.npt + i) *= st.stp;
      W(st.iypt + st.npt + i) = g[i - 1] - W(i);
    }
    st.point = st.point == m - 1 ? 0 : st.point + 1;
    st.gnorm = std::sqrt(dot(n, g, g));
    st.xnorm = std::sqrt(dot(n, x, x));
    if (st.xnorm < 1.0) st.xnorm = 1.0;
    if (st.gnorm / st.xnorm <= *eps) st.finish = 1;
    if (st.finish) {
      *iflag = 0;
      return 0;
    }
    entry = start;  // the next iteration, within this call
  }
}

extern "C" int lb1_(const int*, const int*, const int*, const double*, const int*, const int*,
                    const double*, const double*, const double*, const double*, const int*) {
  return 0;
}
