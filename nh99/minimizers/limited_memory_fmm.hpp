// The limited-memory quasi-Newton minimiser fmmt1: no Hessian is kept, only
// the last m steps and gradient changes, from which each search direction is
// formed by the two-loop recursion (Nocedal 1980) with the identity as the
// initial inverse Hessian; the line search and the stopping rules are those
// of the full-memory minimiser fmm. Like fmm it works by reverse
// communication through fmin. fmin2 is an exploratory driver that evaluates
// a model itself and prints its line-search diagnostics.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"
#include "minimizers/fmm.hpp"

class function_minimizer;
class lvector;

class fmmt1 : public fmm_control {
 public:
  dvector work;        // 1..4n: 1..n the gradient at a trial point, n+1..2n the direction d
  dvector fhist;       // 1..10: the last ten accepted function values, oldest first
  int m;               // number of pairs used for a direction
  dmatrix s_store;     // rows 0..m+1 of 1..n: steps x - x_prev, a ring over rows 0..m
  dvector rho;         // 0..m+1: 1 / (y's) of each row
  dvector search_dir;  // 1..n
  dmatrix y_store;     // like s_store: gradient changes g - g_prev
  dvector x_prev;      // 1..n: the point of the last update
  dvector g_prev;      // 1..n: its gradient

  // Working scalars of fmin, set by it before use.
  double fbest;            // least function value seen
  double fdrop;            // decrease achieved by the last iteration, which sets the next first step
  int first_intermediate;  // 1 until the first "Intermediate statistics" header
  int ic;                  // trial steps in the current iteration
  int conv;                // 1 converged, 2 not
  double slope_new;        // g'd at the trial point
  double slope;            // g'd at the base of the line search
  double slope0;           // g'd at the start of the iteration
  double step;             // step length along d
  double step_sum;         // steps already taken along d by extrapolation
  double f_trial;          // f at the trial point
  int iter;                // iterations begun
  double gmax;             // the gradient component of largest magnitude, with its sign
  double f_hold;           // f at the base point

  dvector x_trial;  // 0..n: the line search's base point, then its trial point
  dvector g_best;   // 0..n: gradient at the best point
  dvector x_hold;   // 0..n: the caller's x kept while a trial point is evaluated
  dvector g_hold;   // 0..n: the caller's g kept likewise
  int n;            // number of variables

  // fmm_control's defaults and a store of m pairs (a negative m keeps none:
  // every direction is then -g). Clears ctlc_flag.
  fmmt1(int nvar, int m);
  // Settings from ipar(1..5) as fmm_control(ipar), and a store of
  // limited_memory_default_pairs pairs (minimizer_settings.hpp), since ipar
  // does not say how many. Clears ctlc_flag.
  fmmt1(int nvar, const lvector& ipar);
  fmmt1(const fmmt1&) = delete;
  fmmt1& operator=(const fmmt1&) = delete;

  // One reverse-communication step, with the protocol of fmm::fmin:
  //   while (m.ireturn >= 0) {
  //     m.fmin(f, x, g);
  //     if (m.ireturn > 0) { f = objective at x; g = its gradient at x; }
  //   }
  // x and g are indexed from 1 with at least n elements. At the end x holds
  // the best point, g its gradient and f its value. An interrupt (when
  // ctlc_on is set) is answered at the next trial point: c runs the
  // derivative checker, q stops the minimisation, n stops it for the next
  // phase; the interrupt is forgotten once answered. A trial point whose value
  // or gradient is not finite counts as failed (failed_trial_value), and the
  // start point must be finite. Reports: with iprint > 0 statistics and table
  // at the start and every iprint-th iteration and the reasons for stopping;
  // with iprint < 0 the two statistics lines alone at the start and every
  // |iprint|-th iteration; the final statistics whenever iprint is not 0.
  void fmin(double& f, independent_variables& x, dvector& g);

  // The exploratory driver: from the current parameters of the model pfmin
  // (whose active parameters must number n) it moves along each update1
  // direction by Newton steps from the second derivative along it, cutting a
  // step a thousandfold while it does not lower the value, and prints every
  // value and slope on standard output. It stops once no gradient component
  // exceeds crit or maxfn evaluations are spent, and leaves the model's
  // parameters at the last point evaluated. Recording must be on. f, x and g
  // are not used.
  void fmin2(double& f, independent_variables& x, dvector& g, function_minimizer* pfmin);

 private:
  // The parts of fmin; each goes on into the part that follows it until the
  // caller must evaluate or the minimisation has ended.
  void start(independent_variables& x, dvector& g);
  void first_values(double& f, independent_variables& x, dvector& g);
  void trial_values(double& f, independent_variables& x, dvector& g);
  void interpolate(double& f, independent_variables& x, dvector& g);
  void begin_iteration(double& f, independent_variables& x, dvector& g);
  void take_step(double& f, independent_variables& x, dvector& g);
  void finish(double& f, independent_variables& x, dvector& g);
};

// Stores the pair of update number iter (iter > 0) in row (iter - 1) mod
// (m + 1) of s_store and y_store, with its rho, takes x and g as the new
// x_prev and g_prev, and returns the direction -H g from the min(iter, m)
// latest pairs by the two-loop recursion, H starting from the identity. With
// iter <= 0 it only takes x and g and returns -g. rho is 1 / (y's) unguarded.
// The stores, rho, x_prev and g_prev are written although passed as constants.
dvector update(int n, int iter, int m, const dvector& g, const dmatrix& s_store,
               const dmatrix& y_store, const dvector& x, const dvector& x_prev,
               const dvector& g_prev, const dvector& rho);
// The same direction scaled to unit length.
dvector update1(int n, int iter, int m, const dvector& g, const dmatrix& s_store,
                const dmatrix& y_store, const dvector& x, const dvector& x_prev,
                const dvector& g_prev, const dvector& rho);

// One evaluation of the model at x through the evaluation step: f its value,
// g(1..nvar) its gradient. Recording must be on.
void do_evaluation(double& f, independent_variables& x, dvector& g, int nvar,
                   function_minimizer* pfmin);

// The second derivative of the objective along r by central differences of
// the gradients at x + 1e-5 r and x - 1e-5 r; x is left at the second point,
// whose value is printed with the estimate on standard output. g is not
// changed.
double get_second_derivative(double f, independent_variables& x, const dvector& g,
                             const dvector& r, int nvar, function_minimizer* pfmin);
