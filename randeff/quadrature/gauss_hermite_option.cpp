// The -gh option of a random-effects fit.
#include "quadrature/gauss_hermite_option.hpp"

#include <cstdlib>
#include <iostream>

#include "cmdline/option_match.hpp"
#include "program/ad_comm.hpp"

int gauss_hermite_points_option() {
  int nopt = 0;
  const int on = option_match(ad_comm::argc, ad_comm::argv, "-gh", nopt);
  if (on < 0) return 0;
  // This test must precede the read of argv[on + 1], which is no argument when -gh ends the
  // command line.
  if (nopt < 1) {
    std::cerr << "Usage -gh option needs integer  -- ignored\n";
    return 0;
  }
  // atoi gives 0 for text without leading digits, which the next test rejects; 12abc passes as 12.
  const int points = std::atoi(ad_comm::argv[on + 1]);
  if (points < 1) {
    std::cerr << "Usage -gh option needs positive integer  -- ignored\n";
    return 0;
  }
  return points;
}
