// The settings of a quasi-Newton minimisation and their defaults, in one
// table. Three holders start from their own row: a minimiser object made on
// its own (fmm_control, fmm), the packed-state class fmmq, and an estimation
// run (function_minimizer), which hands its settings to the minimiser object
// of each quasi-Newton block and profile pass. Over an estimation run's
// settings the command line and the per-phase lists have the last word; the
// options are read in estimation/minimizer_options.cpp.
#pragma once

// Named as the fields of fmm_control and function_minimizer are.
struct minimizer_settings {
  int maxfn;           // limit on function evaluations
  int iprint;          // report interval in iterations; 0 silent; < 0 final report only
  double crit;         // converged when no |g(i)| exceeds crit
  int imax;            // limit on trial steps within one line search
  double dfn;          // expected first decrease: 0 means f, negative means |dfn f|
  int scroll_flag;     // 0: a long progress table is cut to 18 rows
  double min_improve;  // lack-of-progress threshold over ten iterations; 0 switches it off
};

// The rows, in the fields' order: maxfn, iprint, crit, imax, dfn, scroll_flag, min_improve.
inline constexpr minimizer_settings minimizer_defaults    = {500,  1, 1e-4, 30, 0.0,  1, 1e-7};
inline constexpr minimizer_settings packed_state_defaults = {500,  1, 1e-4, 30, 0.0,  1, 1e-6};
inline constexpr minimizer_settings estimation_defaults   = {1000, 1, 1e-4, 30, 0.01, 1, 0.0};

// Pairs of steps and gradient changes the limited-memory minimiser keeps when
// it is made from an integer parameter vector, which does not give the number.
inline constexpr int limited_memory_default_pairs = 5;
