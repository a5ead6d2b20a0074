// What the minimisers do with the values their caller evaluates. A trial
// point whose objective or gradient is not finite is a failed evaluation: it
// counts as failed_trial_value, is never kept as the best point, and the line
// search or the simplex backs off from it. A point a minimiser keeps (its
// start point, an accepted step) must be finite, or the run ends: everything
// computed from it would be meaningless, and a NaN passes no test at all, so
// it would otherwise slip through every "small enough" test as converged.
#pragma once

// The objective value a failed evaluation stands for; an objective that
// cannot be evaluated somewhere may also return it itself.
constexpr double failed_trial_value = 1.0e95;

// Whether f and the n values g[0..n-1] are all finite.
bool is_finite_evaluation(double f, const double* g, int n);

// f where it is finite, else failed_trial_value (for value-only searches).
double trial_value(double f);

// Returns true when f and g[0..n-1] are finite. Otherwise writes a message
// naming what is not finite, the point (such as "start point"), the
// estimation phase and the evaluation (counted from 1 in the minimisation),
// calls the exit hook with status 1 and returns false when the hook returns.
bool require_finite_evaluation(double f, const double* g, int n, const char* point,
                               int evaluation);

// Whether f stands for an evaluation that failed: not finite, or the
// failed-trial value an evaluation gives for a point it could not complete.
bool is_failed_evaluation(double f);

// While it lives, the messages of require_finite_evaluation (the inner
// minimisers of a random-effects model, say) name the draw of the chain that
// runs, "in draw 12 of the MCMC chain", in place of the estimation's phase,
// which a chain's failure is not.
class chain_draw_scope {
 public:
  explicit chain_draw_scope(const char* chain);
  ~chain_draw_scope();
  chain_draw_scope(const chain_draw_scope&) = delete;
  chain_draw_scope& operator=(const chain_draw_scope&) = delete;
  // The draw being evaluated, counted from 1; 0 is the chain's start point.
  void set_draw(int draw);
};

// Returns true when f, the objective at the start point of the chain, is a
// value. Otherwise writes "Error -- the objective function value is nan at
// the start point of the <chain>" (or "... cannot be evaluated at ..." for a
// failed evaluation), calls the exit hook with status 1 and returns false
// when the hook returns.
bool require_chain_start_value(double f, const char* chain);
