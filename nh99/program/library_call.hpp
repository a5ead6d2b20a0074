// The set-up around a model called as a library routine by a host program,
// which may call it many times in one process: the exit and print hooks of
// such a call, and the reset of everything a fit leaves in static storage, so
// that the next model in the process fits as if it ran alone. A call runs
//   char** argv = parse_dll_options(name, nopt, options);
//   do_dll_housekeeping(nopt, argv);
//   { construct the model on nopt, argv; run its computations }
//   cleanup_argv(nopt, &argv);
//   ad_make_code_reentrant();
#pragma once

// The hooks for a library call (options found with option_match): with -sp
// the host's print hook is requested (get_sp_printf) and the exit hook
// becomes spdll_exit, which reports the status and returns; with -spexit the
// print hook becomes printf and the exit hook spdll_exit; otherwise the exit
// hook ends the process with exit(status) and the print hook becomes printf
// when none is set.
void do_dll_housekeeping(int argc, char** argv);

// Forgets every model object, setting and file a fit leaves behind: the
// parameter registry and its phase counters (current phase 1, one phase, no
// restart, and the sd, Monte Carlo and replay phases off), the
// reported-quantity and profile registries, the per-phase -crit and -maxfn
// lists, the objective (pobjfun) and its gmax, the registered covariance
// matrix, the flags that options and analyses set and nothing clears
// (-hbf, -ttr, a negative-eigenvalue Hessian, the random-effects switches,
// -bw), a lost parameter file, and the stored command line; the data,
// initial-value and parameter files still open are closed.
void ad_make_code_reentrant();

// Takes a text and does nothing.
void ssbul_l(char*);
