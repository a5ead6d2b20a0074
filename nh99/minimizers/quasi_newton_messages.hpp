// What the full-memory and the limited-memory quasi-Newton minimisers print
// alike: the errors of the arguments at the start of a minimisation and the
// statistics lines of their reports. Internal to the minimisers; not part of
// quillet.hpp.
#pragma once

class dvector;

// At the start of a minimisation over n variables: x and g must be indexed
// from 1 and hold at least n elements, and n must be positive. Otherwise the
// message on standard error and the exit hook with status 1; false when the
// hook returns, and the minimisation must then not go on.
bool check_minimizer_sizes(int n, const dvector& x, const dvector& g);

// "<n> variables; iteration <iter>; function evaluation <ifn>", through
// ad_printf when it is set.
void print_counts(int n, int iter, int ifn);

// Why a minimisation stopped, a line for each reason that holds: no
// progress (followed by the criterion min_improve when show_min_improve), no
// descent direction, the evaluation limit, and the user's q after an
// interrupt; through ad_printf when it is set.
void print_stop_reasons(bool no_progress, bool show_min_improve, double min_improve,
                        bool no_descent, bool evaluation_limit, bool user_quit);

// The closing lines of a report: the counts, the function value and largest
// gradient component, and the exit code with the criterion, through ad_printf
// when it is set.
void print_final_statistics(int n, int iter, int ifn, double f, double gmax, int iexit,
                            double crit);
