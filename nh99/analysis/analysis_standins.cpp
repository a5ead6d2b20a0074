// Stand-ins for the post-estimation analyses that the run starts but that are
// not written yet: likelihood profiles and their report, the Monte Carlo
// routine and MCMC (Metropolis and hybrid). Each says on standard error that
// its feature is not available yet and returns, so a run goes on to its
// model's final calculations. A stand-in is deleted from this file when its
// real body is written.
#include <iostream>

#include "estimation/function_minimizer.hpp"

namespace {

void not_available(const char* feature) {
  std::cerr << "Not available yet: " << feature << std::endl;
}

}  // namespace

void function_minimizer::likeprof_routine(double) {
  not_available("Likelihood profiles (likeprof_routine)");
}

void function_minimizer::normalize_posterior_distribution(double, const dvector&,
                                                          const std::ofstream&, int,
                                                          const dvector&, const dmatrix&, double,
                                                          int, const dmatrix&, const dmatrix&,
                                                          const dmatrix&, const dmatrix&) {
  not_available("The profile report (normalize_posterior_distribution)");
}

void function_minimizer::monte_carlo_routine() {
  not_available("The Monte Carlo routine (monte_carlo_routine)");
}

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
