// The shared test and option of the searches for the mode (see the header).
#include "laplace/inner_search.hpp"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "cmdline/option_match.hpp"
#include "program/ad_comm.hpp"

bool mode_found(double largest) {
  // A NaN fails this test and the infinity test after it, so it is reported as a gradient
  // component and the answer is false.
  if (largest <= mode_gradient_tolerance) return true;
  if (std::isinf(largest)) {
    std::cerr << "The inner optimization did not find the mode of the random effects: a Hessian "
                 "of the random effects is not positive definite\n";
  } else {
    std::cerr << "The inner optimization did not find the mode of the random effects: largest "
                 "gradient component "
              << largest << '\n';
  }
  return false;
}

int newton_steps_option() {
  int nopt = 0;
  const int on = option_match(ad_comm::argc, ad_comm::argv, "-nr", nopt);
  if (on < 0) return default_newton_steps;
  // The argument is read only once nopt says there is one.
  if (nopt < 1) {
    std::cerr << "Usage -nr option needs integer  -- ignored\n";
    return default_newton_steps;
  }
  char* end = nullptr;
  const long steps = std::strtol(ad_comm::argv[on + 1], &end, 10);
  // The whole argument must be a number: for "x" end stays at the start, for "12x" it stops at the
  // x. The upper limit refuses the LONG_MAX that strtol gives on overflow and keeps the cast to
  // int in range.
  if (end == ad_comm::argv[on + 1] || *end != '\0' || steps < 1 || steps > 1000000) {
    std::cerr << "Usage -nr option needs positive integer  -- ignored\n";
    return default_newton_steps;
  }
  return static_cast<int>(steps);
}
