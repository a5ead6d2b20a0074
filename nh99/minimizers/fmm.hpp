// State of the quasi-Newton minimisers, which work by reverse communication:
// the caller owns x, f and g, calls fmin, and while ireturn comes back
// positive evaluates f and g at the x it was handed and calls again; ireturn
// negative means done. fmm_control holds the settings and result counters
// shared by every minimiser class; fmm adds the full-memory method's state.
#pragma once

#include <iosfwd>

#include "containers/dfsdmat.hpp"
#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"
#include "minimizers/minimizer_settings.hpp"

class dvar_vector;
class lvector;

// How the last minimisation of fmin ended (fmm_control::iexit). The progress
// table prints the code as "Exit code = ..."; a run that converged after
// taking steps ends with iexit_after_step.
enum iexit_code : int {
  iexit_before_first_step = 0,    // ended before any step (at the start point's tests)
  iexit_after_step = 1,           // ended by the convergence or progress test after a step
  iexit_no_descent_direction = 2, // the search direction was not downhill
  iexit_step_not_taken = 3,       // stopped before a step: step length 0 or evaluation limit
};

// Settings and counters shared by the quasi-Newton minimisers. Fields marked
// (result) are written by a minimisation for its caller to read.
class fmm_control {
 public:
  int quiet_flag;      // non-zero: the progress table is not printed (-nox)
  int maxfn;           // limit on function evaluations
  int iprint;          // report interval in iterations; 0 silent; < 0 final report only
  double crit;         // converged when no |g(i)| exceeds crit
  double fslack;       // slack on the base value in the full-memory method's increase test
  int imax;            // limit on trial steps within one line search
  double dfn;          // expected first decrease: 0 means f, negative means |dfn f|
  int ifn;             // evaluations made so far (result)
  int iexit;           // an iexit_code (result)
  int ialph;           // 1 when the step length became 0 (result)
  int ihflag;          // 1 when imax trial steps did not finish an iteration (result)
  int ihang;           // 1 when the minimiser stopped for lack of progress (result)
  int scroll_flag;     // 0: a long progress table is cut to 18 rows
  int maxfn_flag;      // 1 when maxfn evaluations were used up (result)
  int quit_flag;       // 'Q' or 'N' typed after an interrupt, else 0 (result)
  double min_improve;  // lack-of-progress threshold over the last ten iterations
  int ireturn;         // 0 before the first call, > 0 evaluate, < 0 done
  int check_at_ifn;    // evaluation count at which the derivative checker runs; -1 never
  int ctlc_on;         // non-zero: the limited-memory method answers interrupts

  fmm_control();
  // Copies the settings and counters the minimisers hand on; the interrupt
  // answer, the flags of one run, fslack and ctlc_on get their defaults.
  fmm_control(const fmm_control& t);
  // Defaults, then maxfn, iprint, 10^-crit, imax and scroll_flag from
  // ipar(1..5), which must exist.
  explicit fmm_control(const lvector& ipar);
  fmm_control& operator=(const fmm_control&) = default;

  // The counters and flags cleared, the settings from minimizer_defaults.
  void set_defaults();
  // The seven settings of minimizer_settings, from s or as they stand.
  void set_settings(const minimizer_settings& s);
  minimizer_settings settings() const;
  // The report "values of fmm_control structure:" with one line per setting.
  void writeon(std::ostream& s) const;
};

std::ostream& operator<<(std::ostream& s, const fmm_control& fmc);

// The full-memory quasi-Newton minimiser (BFGS and DFP updates of an L D L'
// factorisation of the Hessian approximation, cubic line search).
class fmm : public fmm_control {
 public:
  dfsdmat hess;    // the factors: hess(i,i) = D(i), hess(i,j) = L(i,j) for j < i
  dvector work;    // 1..4n: new gradient, search direction, update vectors v and b
  dvector fhist;   // 1..10: the last ten accepted function values, oldest first

  // Working scalars of fmin, set by it before use.
  double dmin;     // smallest diagonal element of D so far
  double fbest;    // least function value seen; 1e100 at construction and each start
  double df;       // expected decrease, then the value at a line search's start
  int llog;        // 1 until the first intermediate report
  int ic;          // evaluations in the current line search
  int iter;        // iterations (search directions) so far
  double alpha;    // step length along the search direction
  double tot;      // steps accumulated by extrapolation in the current line search
  double gso;      // s'g at the start of the line search
  double gs;       // s'g at the current base point
  double gys;      // s'g at the trial point
  double dgs;      // gys - gso at acceptance
  double sig;      // scale of the current outer-product update
  double f1;       // value at the trial point
  double fsave;    // f when an evaluation was requested
  double gmax;     // signed largest gradient component at the last convergence test

  dvector x_trial;  // 0..n: the line search's base point, then its trial point
  dvector g_best;   // 0..n: gradient at the best point
  dvector x_hold;   // 0..n: the caller's x kept while a trial point is evaluated
  dvector g_hold;   // 0..n: the caller's g kept likewise
  int n;            // number of variables
  int hess_on_disk; // the constructor's disk_save: hess is left for fmin to allocate

  // With disk_save 0 the Hessian store is allocated for nvar at once.
  // Clears the interrupt flag ctlc_flag.
  explicit fmm(int nvar, int disk_save = 0);
  fmm(int nvar, const lvector& ipar, int disk_save = 0);
  fmm(const fmm&) = delete;
  fmm& operator=(const fmm&) = delete;

  // One reverse-communication step; every caller runs
  //   while (m.ireturn >= 0) {
  //     m.fmin(f, x, g);
  //     if (m.ireturn > 0) { f = objective at x; g = its gradient at x; }
  //   }
  // On entry ireturn <= 0 starts from x; 1 or 2: f and g are the values at
  // the x last handed out; >= 3: the derivative checker's protocol. On return ireturn > 0: evaluate f and g at
  // x and call again; -1: finished, x, f, g and the counters hold the result.
  // x and g are indexed from 1 with at least n elements; f, x and g are
  // written through, and the caller passes the same objects at every call.
  void fmin(double& f, independent_variables& x, dvector& g);

  // Minimises pf from x with a gradient structure of its own; returns the
  // final value. The object must be fresh (ireturn 0).
  double minimize(independent_variables& x, double (*pf)(const dvar_vector&));

 private:
  // The blocks of fmin (fmin.cpp); each names the block that runs next.
  enum class block { converge, direction, step, finish, to_caller };
  void start(independent_variables& x, dvector& g);
  block first_values(double& f, independent_variables& x, dvector& g);
  block trial_values(double& f, independent_variables& x, dvector& g);
  void accept_step(double& f, dvector& g);
  block converge_test(double& f, independent_variables& x, dvector& g);
  block new_direction(double& f, independent_variables& x, dvector& g);
  block take_step(double& f, independent_variables& x, dvector& g);
  void finish(double& f, independent_variables& x, dvector& g);
  void run_from(block b, double& f, independent_variables& x, dvector& g);
  void update_factors(double scale);
  void save_hessian();
  void restore_hessian();
};

// A further state class with a packed Hessian vector; it has no minimising
// member of its own.
class fmmq : public fmm_control {
 public:
  dvector hess;    // 1..n(n+1)/2 packed Hessian
  dvector work;    // 1..4n
  dvector fhist;   // 1..10, zeros

  double dmin;
  double fbest;
  double df;
  double z;
  double zz;
  double gs;
  double gso;
  double alpha;
  double gys;
  double dgs;
  double sig;
  double tot;
  double f1;
  double fsave;
  double gmax;
  int llog;
  int ic;
  int iter;
  int i;
  int j;
  int link;
  int is;
  int iu;
  int iv;
  int ib;

  dvector x_trial;
  dvector g_best;
  dvector x_hold;
  dvector g_hold;
  dvector scale;  // all ones
  dvector xa;
  dvector xb;
  dvector d;
  dvector ga;
  dvector gb;
  int mp;         // 1
  int lp;         // 2
  int n;

  explicit fmmq(int nvar);
  fmmq(const fmmq&) = delete;
  fmmq& operator=(const fmmq&) = delete;
};

// The interrupt handler of the full-memory minimiser, installed at the start
// of each minimisation: a second interrupt ends the program; the first sets
// ctlc_flag, and when the evaluation in progress returns fmin prints the
// prompt and reads the answer (q quit, n next phase, c derivative checker).
void onintr(int signal_number);
// The answer to an interrupt, read when the evaluation in progress has
// returned: the prompt when it is still to be printed, then one character of
// standard input, upper-cased; 0 at the end of the input.
int read_interrupt_answer();

// sqrt(x) for x > 0, else 0.
double dafsqrt(double x);
