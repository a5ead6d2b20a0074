// The argument errors and statistics lines shared by the quasi-Newton minimisers.
#include "minimizers/quasi_newton_messages.hpp"

#include <string>

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

// Checks the arguments at the start of a quasi-Newton minimisation and prints the lines of its
// reports. The check takes n first, then the index base and the size of x, then those of g, and
// stops at the first failure, so a call reports at most one error, through ad_fatal. The printing
// functions keep no state and write through the ad_printf hook, doing nothing while it is null.
bool check_minimizer_sizes(int n, const dvector& x, const dvector& g) {
  if (n <= 0) {
    ad_fatal("Error -- the number of active parameters fmin must be > 0\n", 1);
    return false;
  }
  if (x.indexmin() != 1) {
    ad_fatal("Error -- minimum valid index for independent_variables in fmin must be 1\n it is " +
                 std::to_string(x.indexmin()) + "\n",
             1);
    return false;
  }
  // With the lower index known to be 1, this test ensures that elements 1 to n exist. A longer
  // vector passes: n = 3 accepts one indexed 1 to 5.
  if (x.size() < n) {
    ad_fatal("Error -- the size of the independent_variables which is " + std::to_string(x.size()) +
                 " must be >= " + std::to_string(n) + "\n the number of independent variables in fmin\n",
             1);
    return false;
  }
  if (g.indexmin() != 1) {
    ad_fatal("Error -- minimum valid index for the gradient vector in fmin must be 1\n it is " +
                 std::to_string(g.indexmin()) + "\n",
             1);
    return false;
  }
  if (g.size() < n) {
    ad_fatal("Error -- the size of the gradient vector which is " + std::to_string(g.size()) +
                 " must be >=\n the number of independent variables in fmin\n",
             1);
    return false;
  }
  return true;
}

void print_counts(int n, int iter, int ifn) {
  if (!ad_printf) return;
  // The casts match %ld, since variable arguments are not converted to the type the format names.
  ad_printf("%d variables; iteration %ld; function evaluation %ld\n", n, static_cast<long>(iter),
            static_cast<long>(ifn));
}

// The flags are tested independently, so one call can print several reasons.
void print_stop_reasons(bool no_progress, bool show_min_improve, double min_improve,
                        bool no_descent, bool evaluation_limit, bool user_quit) {
  if (!ad_printf) return;
  if (no_progress) {
    ad_printf("Function minimizer not making progress ... is minimum attained?\n");
    if (show_min_improve) ad_printf("Minimprove criterion = %12.4le\n", min_improve);
  }
  if (no_descent) {
    ad_printf("*** grad transpose times delta x greater >= 0\n"
              " --- convergence critera may be too strict\n");
  }
  if (evaluation_limit) ad_printf("Maximum number of function evaluations exceeded");
  if (user_quit) ad_printf("User initiated interrupt");
}

void print_final_statistics(int n, int iter, int ifn, double f, double gmax, int iexit,
                            double crit) {
  // The calls below use the hook directly, so the test inside print_counts would not protect them.
  if (!ad_printf) return;
  print_counts(n, iter, ifn);
  ad_printf("Function value %12.4le; maximum gradient component mag %12.4le\n", f, gmax);
  ad_printf("Exit code = %ld;  converg criter %12.4le\n", static_cast<long>(iexit), crit);
}
