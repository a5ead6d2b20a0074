// Limited-memory BFGS (Nocedal 1980; Liu and Nocedal 1989) with the Moré and
// Thuente (1994) line search, by reverse communication: lbfgs_ never calls
// the objective, it leaves a trial point in x and asks the caller for f and g
// there. The routines keep the published interface: names ending in an
// underscore, every argument by address, one global parameter record lb3_.
#pragma once

extern "C" {

// Parameters of the line search, read at every call. mp and lp name output
// units of the published interface and have no effect: nothing is printed.
struct lb3_record {
  int mp;
  int lp;
  double gtol;    // curvature tolerance; at or below 1e-4 it is reset to 0.9 at a start
  double stpmin;  // smallest step
  double stpmax;  // largest step
};
extern lb3_record lb3_;

// One step of the minimisation of f over n variables keeping m correction
// pairs. Request code iflag on entry: 1 = f and g are those of the last x,
// 2 = diag was filled, anything else = start (then iter must be 0). On
// return: 1 = evaluate f and g at x and call again with 1; 2 = (diagco != 0)
// fill diag and call again with 2; 0 = converged, |g| / max(1, |x|) <= eps;
// -1 = the line search failed; -2 = a diag element is not positive; -3 = n or
// m is not positive. w holds n(2m+1)+2m doubles; iprint is not read. One
// minimisation runs at a time: the state lives in static storage.
int lbfgs_(const int* n, const int* m, double* x, const double* f, const double* g,
           const int* diagco, double* diag, const int* iprint, const double* eps,
           const double* xtol, double* w, int* iflag, int* iter);

// The line search along s from the point saved in wa, by reverse
// communication through info (-1 on a return for evaluation and on the call
// that brings f and g back; any other value starts a search). Final info:
// 0 bad input or not a descent direction, 1 sufficient decrease and curvature
// hold, 2 interval narrower than xtol, 3 maxfev evaluations spent, 4 step at
// stpmin, 5 step at stpmax, 6 no further progress possible.
int mcsrch_(const int* n, double* x, const double* f, const double* g, double* s, double* stp,
            const double* ftol, const double* xtol, const int* maxfev, int* info, int* nfev,
            double* wa);

// One safeguarded step: updates the interval ends (stx, fx, dx), (sty, fy, dy),
// brackt and stp from the trial value fp and slope dp; info is the case taken
// (1 to 4), or 0 when the input is rejected and nothing changes.
int mcstep_(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
            const double* fp, const double* dp, int* brackt, const double* stpmin,
            const double* stpmax, int* info);

// Reference level-1 kernels: the dot product of dx and dy, and dy += da dx,
// with strides incx and incy (a negative stride starts from the far end).
double ddot_(const int* n, const double* dx, const int* incx, const double* dy, const int* incy);
int daxpy_(const int* n, const double* da, const double* dx, const int* incx, double* dy,
           const int* incy);

// The iteration report of the published interface: prints nothing.
int lb1_(const int* iprint, const int* iter, const int* nfun, const double* gnorm, const int* n,
         const int* m, const double* x, const double* f, const double* g, const double* stp,
         const int* finish);

}  // extern "C"
