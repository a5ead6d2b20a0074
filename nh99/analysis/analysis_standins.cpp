// Stand-ins for the post-estimation analyses that the run starts but that are
// not written yet: MCMC (Metropolis and hybrid). Each says on standard error
// that its feature is not available yet and returns, so a run goes on to its
// model's final calculations. A stand-in is deleted from this file when its
// real body is written.
#include <iostream>

#include "estimation/function_minimizer.hpp"

namespace {

void not_available(const char* feature) {
  std::cerr << "Not available yet: " << feature << std::endl;
}

}  // namespace

void function_minimizer::mcmc_routine(int, int, double, int) {
  not_available("MCMC (mcmc_routine)");
}

void function_minimizer::hybrid_mcmc_routine(int, int, double, int) {
  not_available("Hybrid MCMC (hybrid_mcmc_routine)");
}

double function_minimizer::get_hybrid_monte_carlo_value(int, const independent_variables&,
                                                        dvector&) {
  not_available("The hybrid MCMC objective (get_hybrid_monte_carlo_value)");
  return 0.0;
}
