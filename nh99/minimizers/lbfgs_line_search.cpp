// The line search of the L-BFGS iteration: Moré and Thuente (1994), "Line
// search algorithms with guaranteed sufficient decrease". mcsrch_ keeps an
// interval of uncertainty and asks for f and g at each trial step by reverse
// communication; mcstep_ chooses the next trial step by safeguarded cubic and
// quadratic interpolation and updates the interval.
#include <cmath>

#include "minimizers/lbfgs.hpp"

namespace {

// What the line search keeps between its returns for evaluation.
struct line_search_state {
  int infoc = 1;   // status of the last mcstep_
  int brackt = 0;  // a minimiser lies in [stx, sty]
  int stage1 = 1;
  double stx = 0, fx = 0, dgx = 0;  // end with the lowest value so far
  double sty = 0, fy = 0, dgy = 0;  // the other end
  double stmin = 0, stmax = 0;
  double finit = 0, dginit = 0, dgtest = 0;
  double width = 0, width1 = 0;
};

line_search_state ls;

double dmax(double a, double b) { return a > b ? a : b; }
double dmin(double a, double b) { return a < b ? a : b; }

// The factor that keeps a bracketed step away from the far end, a single
// precision 0.66 in the published code.
const double far_end_factor = static_cast<double>(0.66f);

}  // namespace

extern "C" int mcsrch_(const int* n_, double* x, const double* f, const double* g, double* s,
                       double* stp, const double* ftol, const double* xtol, const int* maxfev,
                       int* info, int* nfev, double* wa) {
  const int n = *n_;
  const double gtol = lb3_.gtol, stpmin = lb3_.stpmin, stpmax = lb3_.stpmax;

  if (*info != -1) {
    ls.infoc = 1;
    if (n <= 0 || *stp <= 0 || *ftol < 0 || gtol < 0 || *xtol < 0 || stpmin < 0 ||
        stpmax < stpmin || *maxfev <= 0) {
      return 0;
    }
    double dginit = 0;
    for (int j = 0; j < n; ++j) dginit += g[j] * s[j];
    if (dginit >= 0) return 0;  // not a descent direction
    ls.dginit = dginit;
    ls.brackt = 0;
    ls.stage1 = 1;
    *nfev = 0;
    ls.finit = *f;
    ls.dgtest = *ftol * ls.dginit;
    ls.width = stpmax - stpmin;
    ls.width1 = ls.width / 0.5;
    for (int j = 0; j < n; ++j) wa[j] = x[j];
    ls.stx = 0;
    ls.fx = ls.finit;
    ls.dgx = ls.dginit;
    ls.sty = 0;
    ls.fy = ls.finit;
    ls.dgy = ls.dginit;
  } else {
    // f and g at the trial step have been supplied
    *info = 0;
    ++*nfev;
    double dg = 0;
    for (int j = 0; j < n; ++j) dg += g[j] * s[j];
    const double ftest1 = ls.finit + *stp * ls.dgtest;

    if ((ls.brackt && (*stp <= ls.stmin || *stp >= ls.stmax)) || ls.infoc == 0) *info = 6;
    if (*stp == stpmax && *f <= ftest1 && dg <= ls.dgtest) *info = 5;
    if (*stp == stpmin && (*f > ftest1 || dg >= ls.dgtest)) *info = 4;
    if (*nfev >= *maxfev) *info = 3;
    if (ls.brackt && ls.stmax - ls.stmin <= *xtol * ls.stmax) *info = 2;
    if (*f <= ftest1 && std::fabs(dg) <= gtol * (-ls.dginit)) *info = 1;
    if (*info != 0) return 0;

    // the first stage ends once the step has sufficient decrease and a
    // slope no steeper than min(ftol, gtol) times the initial one
    if (ls.stage1 && *f <= ftest1 && dg >= dmin(*ftol, gtol) * ls.dginit) ls.stage1 = 0;

    if (ls.stage1 && *f <= ls.fx && *f > ftest1) {
      // interpolate the modified function f(stp) - stp dgtest, whose
      // minimiser satisfies the sufficient-decrease condition
      const double fm = *f - *stp * ls.dgtest;
      double fxm = ls.fx - ls.stx * ls.dgtest;
      double fym = ls.fy - ls.sty * ls.dgtest;
      const double dgm = dg - ls.dgtest;
      double dgxm = ls.dgx - ls.dgtest;
      double dgym = ls.dgy - ls.dgtest;
      mcstep_(&ls.stx, &fxm, &dgxm, &ls.sty, &fym, &dgym, stp, &fm, &dgm, &ls.brackt, &ls.stmin,
              &ls.stmax, &ls.infoc);
      ls.fx = fxm + ls.stx * ls.dgtest;
      ls.fy = fym + ls.sty * ls.dgtest;
      ls.dgx = dgxm + ls.dgtest;
      ls.dgy = dgym + ls.dgtest;
    } else {
      mcstep_(&ls.stx, &ls.fx, &ls.dgx, &ls.sty, &ls.fy, &ls.dgy, stp, f, &dg, &ls.brackt,
              &ls.stmin, &ls.stmax, &ls.infoc);
    }

    // bisect when the interval has not shrunk enough in two steps
    if (ls.brackt) {
      if (std::fabs(ls.sty - ls.stx) >= 0.66 * ls.width1) *stp = ls.stx + 0.5 * (ls.sty - ls.stx);
      ls.width1 = ls.width;
      ls.width = std::fabs(ls.sty - ls.stx);
    }
  }

  // the next trial step
  if (ls.brackt) {
    ls.stmin = dmin(ls.stx, ls.sty);
    ls.stmax = dmax(ls.stx, ls.sty);
  } else {
    ls.stmin = ls.stx;
    ls.stmax = *stp + 4.0 * (*stp - ls.stx);
  }
  *stp = dmax(*stp, stpmin);
  *stp = dmin(*stp, stpmax);
  // when no further progress can be made, the best step so far is the trial
  if ((ls.brackt && (*stp <= ls.stmin || *stp >= ls.stmax)) || *nfev >= *maxfev - 1 ||
      ls.infoc == 0 || (ls.brackt && ls.stmax - ls.stmin <= *xtol * ls.stmax)) {
    *stp = ls.stx;
  }
  for (int j = 0; j < n; ++j) x[j] = wa[j] + *stp * s[j];
  *info = -1;
  return 0;
}

extern "C" int mcstep_(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy,
                       double* stp, const double* fp_, const double* dp_, int* brackt,
                       const double* stpmin_, const double* stpmax_, int* info) {
  const double fp = *fp_, dp = *dp_, stpmin = *stpmin_, stpmax = *stpmax_;
  *info = 0;
  if ((*brackt && (*stp <= dmin(*stx, *sty) || *stp >= dmax(*stx, *sty))) ||
      *dx * (*stp - *stx) >= 0.0 || stpmax < stpmin) {
    return 0;
  }
  const double sgnd = dp * (*dx / std::fabs(*dx));
  int bound = 0;
  double stpf = 0;

  if (fp > *fx) {
    // case 1: a higher value; the minimum is bracketed. The cubic step is
    // taken when it is closer to stx than the quadratic one, else their mean.
    *info = 1;
    bound = 1;
    const double theta = 3.0 * (*fx - fp) / (*stp - *stx) + *dx + dp;
    const double s = dmax(dmax(std::fabs(theta), std::fabs(*dx)), std::fabs(dp));
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dx / s) * (dp / s));
    if (*stp < *stx) gamma = -gamma;
    const double p = gamma - *dx + theta;
    const double q = gamma - *dx + gamma + dp;
    const double r = p / q;
    const double stpc = *stx + r * (*stp - *stx);
    const double stpq = *stx + *dx / ((*fx - fp) / (*stp - *stx) + *dx) / 2.0 * (*stp - *stx);
    if (std::fabs(stpc - *stx) < std::fabs(stpq - *stx)) {
      stpf = stpc;
    } else {
      stpf = stpc + (stpq - stpc) / 2.0;
    }
    *brackt = 1;
  } else if (sgnd < 0.0) {
    // case 2: slopes of opposite sign; the minimum is bracketed. The step
    // farther from stp of the cubic and the secant is taken.
    *info = 2;
    bound = 0;
    const double theta = 3.0 * (*fx - fp) / (*stp - *stx) + *dx + dp;
    const double s = dmax(dmax(std::fabs(theta), std::fabs(*dx)), std::fabs(dp));
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dx / s) * (dp / s));
    if (*stp > *stx) gamma = -gamma;
    const double p = gamma - dp + theta;
    const double q = gamma - dp + gamma + *dx;
    const double r = p / q;
    const double stpc = *stp + r * (*stx - *stp);
    const double stpq = *stp + dp / (dp - *dx) * (*stx - *stp);
    stpf = std::fabs(stpc - *stp) > std::fabs(stpq - *stp) ? stpc : stpq;
    *brackt = 1;
  } else if (std::fabs(dp) < std::fabs(*dx)) {
    // case 3: same sign, the slope decreases in magnitude. The cubic step
    // is used only when it heads towards the minimum of the cubic.
    *info = 3;
    bound = 1;
    const double theta = 3.0 * (*fx - fp) / (*stp - *stx) + *dx + dp;
    const double s = dmax(dmax(std::fabs(theta), std::fabs(*dx)), std::fabs(dp));
    double gamma = s * std::sqrt(dmax(0.0, (theta / s) * (theta / s) - (*dx / s) * (dp / s)));
    if (*stp > *stx) gamma = -gamma;
    const double p = gamma - dp + theta;
    const double q = gamma + (*dx - dp) + gamma;
    const double r = p / q;
    double stpc;
    if (r < 0.0 && gamma != 0.0) {
      stpc = *stp + r * (*stx - *stp);
    } else if (*stp > *stx) {
      stpc = stpmax;
    } else {
      stpc = stpmin;
    }
    const double stpq = *stp + dp / (dp - *dx) * (*stx - *stp);
    if (*brackt) {
      stpf = std::fabs(*stp - stpc) < std::fabs(*stp - stpq) ? stpc : stpq;
    } else {
      stpf = std::fabs(*stp - stpc) > std::fabs(*stp - stpq) ? stpc : stpq;
    }
  } else {
    // case 4: same sign, the slope does not decrease. Bracketed: the cubic
    // step through stp and sty; else the step goes to the limit.
    *info = 4;
    bound = 0;
    if (*brackt) {
      const double theta = 3.0 * (fp - *fy) / (*sty - *stp) + *dy + dp;
      const double s = dmax(dmax(std::fabs(theta), std::fabs(*dy)), std::fabs(dp));
      double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dy / s) * (dp / s));
      if (*stp > *sty) gamma = -gamma;
      const double p = gamma - dp + theta;
      const double q = gamma - dp + gamma + *dy;
      const double r = p / q;
      stpf = *stp + r * (*sty - *stp);
    } else if (*stp > *stx) {
      stpf = stpmax;
    } else {
      stpf = stpmin;
    }
  }

  // the interval that contains a step of sufficient decrease
  if (fp > *fx) {
    *sty = *stp;
    *fy = fp;
    *dy = dp;
  } else {
    if (sgnd < 0.0) {
      *sty = *stx;
      *fy = *fx;
      *dy = *dx;
    }
    *stx = *stp;
    *fx = fp;
    *dx = dp;
  }

  stpf = dmin(stpmax, stpf);
  stpf = dmax(stpmin, stpf);
  *stp = stpf;
  if (*brackt && bound) {
    const double c = *stx + far_end_factor * (*sty - *stx);
    *stp = *sty > *stx ? dmin(c, *stp) : dmax(c, *stp);
  }
  return 0;
}
