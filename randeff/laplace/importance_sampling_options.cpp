// The importance-sampling options of a random-effects fit. -is N [seed]
// turns importance sampling on with N samples; -isf G groups them into G
// funnels (the funnel-grouped estimate); -isdiag asks for the file
// "is_diagnostics" after each phase. The standard-normal draws are made here,
// once for the calculator of each phase from the same seed, and every
// evaluation reuses them, so the estimate is a smooth function of the fixed
// effects that the outer minimiser can work with.
#include <cstdlib>
#include <iostream>

#include "cmdline/option_match.hpp"
#include "laplace/importance_sampling.hpp"
#include "program/ad_comm.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "special/random_number_generator.hpp"

namespace {

// The seed of the draws when -is gives none.
constexpr int default_importance_sampling_seed = 3457;

// The integer argument number k (1, 2, ...) after option "on", when present.
bool integer_argument(int on, int nopt, int k, int& value) {
  if (nopt < k) return false;
  char* end = nullptr;
  const long v = std::strtol(ad_comm::argv[on + k], &end, 10);
  if (end == ad_comm::argv[on + k] || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

void read_importance_sampling_options(laplace_approximation_calculator& calc) {
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  int nopt = 0;
  int on = option_match(argc, argv, "-is", nopt);
  if (on < 0) return;
  int n = 0;
  if (!integer_argument(on, nopt, 1, n) || n < 1) {
    std::cerr << "Usage -is option needs positive integer  -- ignored\n";
    return;
  }
  int seed = default_importance_sampling_seed;
  if (nopt >= 2 && !integer_argument(on, nopt, 2, seed)) {
    std::cerr << "Usage -is option: the seed must be an integer  -- default seed used\n";
    seed = default_importance_sampling_seed;
  }
  calc.num_importance_samples = n;

  on = option_match(argc, argv, "-isf", nopt);
  if (on > -1) {
    int groups = 0;
    if (!integer_argument(on, nopt, 1, groups) || groups < 1) {
      std::cerr << "Usage -isf option needs positive integer  -- ignored\n";
    } else if (groups > n) {
      // A group needs a sample at least.
      std::cerr << "Usage -isf option: more groups than samples  -- " << n << " groups used\n";
      calc.is_funnel_groups = n;
    } else {
      calc.is_funnel_groups = groups;
    }
  }
  if (option_match(argc, argv, "-isdiag") > -1) calc.is_diagnostics_flag = 1;

  const int nu = calc.num_random_effects;
  calc.epsilon.allocate(1, n, 1, nu);
  random_number_generator rng(seed);
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= nu; ++i) calc.epsilon(k, i) = randn(rng);
  }
}
