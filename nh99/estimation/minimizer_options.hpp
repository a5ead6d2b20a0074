// The command-line options of the minimisers' settings, each read here and
// nowhere else. -maxfn and -crit come in two forms: computations1 reads the
// per-phase lists (one comma-separated argument) before estimating, and the
// phase loop reads the single number that sets function_minimizer::maxfn and
// the quasi-Newton block's integer criterion. The defaults they override
// are the table of minimizers/minimizer_settings.hpp; a value an option's
// reader reports as ignored is never used (estimation/phase_settings.hpp).
#pragma once

class function_minimizer;

// computations1's reading: -maxfn and -crit with exactly one argument become
// the per-phase lists, through the model's set_runtime_maxfn and
// set_runtime_crit; another count of arguments is reported and sets no list.
void read_phase_list_options(function_minimizer& model, int argc, char** argv);

// The phase loop's -maxfn: with an argument, its integer value (the first
// number of a list) when not negative; a negative one is reported and
// ignored. Returns maxfn itself when the option or its argument is absent.
int maxfn_option(int maxfn);

// Whether -maxfn is on the command line, with or without an argument.
bool has_maxfn_option();

// -crit as one number: the argument's leading number when positive; when it
// is not, or the argument is missing, a message and 0. 0 when absent.
double crit_option();

// -iprint N: iprint = N. Without an argument a message; iprint stays.
void read_iprint_option(int& iprint);

// -dd N: the derivative checker runs when the evaluation count reaches N.
// Without an argument the option is ignored.
void read_derivative_check_option(int& check_at_ifn);

// -nox: the progress table is not printed.
bool quiet_option();

// The Laplace calculator's switches: -shess (sparse Hessian), -pis (print the
// importance-sampling weights), -sp and -mm (the saddlepoint forms) and
// -lapqd (the mode from an external program). The slaves of a parallel
// run read them too, since they run the master's calculator steps.
void read_laplace_calculator_options();
