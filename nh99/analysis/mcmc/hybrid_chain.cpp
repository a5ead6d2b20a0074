// The hybrid (Hamiltonian) chain of -mcmc with -hybrid: leapfrog trajectories
// in coordinates u whitened by the Cholesky factor chd of the covariance,
// y = x + chd u about the estimate x, driven by the exact gradient of the
// potential V, the negative log posterior of the unconstrained variables
// (the bound transforms' log-Jacobian included); each trajectory's end is
// accepted by the change of the total energy 0.5 |z|^2 + V. Every state of
// the chain goes to P".psv". The leapfrog scheme and the randomised
// trajectory length follow Duane, Kennedy, Pendleton and Roweth (1987) and
// Neal's review of Hamiltonian dynamics (2011).
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis/mcmc/chain_options.hpp"
#include "analysis/mcmc/chain_setup.hpp"
#include "analysis/mcmc/proposal_covariance_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dvar_vector_functions.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "io/binary_array_io.hpp"
#include "linalg/cholesky.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"
#include "special/random_number_generator.hpp"

double function_minimizer::get_hybrid_monte_carlo_value(int nvar, const independent_variables& y, dvector& g) {
  if (mcmc2_flag == 0 && lapprox != nullptr) {
    ad_fatal("error not implemented\n", 1);
    return 0.0;
  }
  return objective_and_gradient(*this, y, g, model_entry::userfunction,
                                [nvar](dvariable& v, const dvar_vector& xv) {
                                  dvar_vector slopes(1, nvar);
                                  initial_params::stddev_vscale(slopes, xv);
                                  v -= sum(log(slopes));
                                });
}

namespace {

std::string program_file(const char* extension) {
  return std::string(static_cast<const char*>(ad_comm::adprogram_name)) + extension;
}

// The old scale of the covariance: the stored one of the covariance file,
// or of P".bgs" (1 beyond the covariance file's count); the other sources
// are on the new scale already, so they are not rescaled.
dvector old_scale_of(const chain_covariance& c, const dvector& new_scale) {
  const int nvar = new_scale.indexmax();
  dvector old(1, nvar);
  if (c.source == covariance_source::covariance_file) {
    old = c.old_scale;
  } else if (c.source == covariance_source::bgs_file) {
    old = 1.0;
    int n = 0;
    const dvector stored = read_old_scale(n);
    for (int i = 1; i <= n && i <= nvar; ++i) old(i) = stored(i);
  } else {
    old = new_scale;
  }
  return old;
}

// y = x + chd u.
void move_to(independent_variables& y, const dvector& x, const dmatrix& chd, const dvector& u) {
  y = x + chd * u;
}

}  // namespace

void function_minimizer::hybrid_mcmc_routine(int nmcmc, int iseed0, double dscale, int) {
  robust_hybrid_flag = 0;
  if (mcmc2_flag == 1) {
    initial_params::restore_start_phase();
    initial_params::nvarcalc();
  }
  if (!chain_has_reported_quantities()) return;
  const chain_counts counts = count_chain_parameters(mcmc2_flag);
  const int nvar = counts.sampled;
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  initial_params::reset(dvector(x));
  initial_params::mc_phase = 1;
  const hybrid_options o = read_hybrid_options();

  chain_covariance cov = choose_chain_covariance(nvar, dscale, mcmc2_flag);
  // The saved records hold every parameter's value (the random effects'
  // too, which the chain does not move), and the header says how many.
  result_file<uostream> psv(program_file(".psv"));
  psv << counts.all_values;

  initial_params::xinit(x);
  dvector new_scale(1, nvar);
  initial_params::mc_phase = 0;
  initial_params::stddev_scale(new_scale, x);
  initial_params::mc_phase = 1;
  const dvector old_scale = old_scale_of(cov, new_scale);
  dmatrix& S = cov.S;
  for (int i = 1; i <= nvar; ++i) {
    for (int k = 1; k <= nvar; ++k) S(i, k) *= old_scale(i) * old_scale(k) / (new_scale(i) * new_scale(k));
  }
  const dmatrix chd = choleski_decomp(S);

  dvector u(1, nvar);
  u.initialize();
  dvector parsave(1, counts.all_values);
  initial_params::restore_start_phase();
  if (mcmc2_flag == 0) initial_params::set_inactive_random_effects();

  random_number_generator rng(iseed0 != 0 ? iseed0 : 2197);
  gradient_structure::set_YES_DERIVATIVES();
  result_file<std::ofstream> sims("sims");

  independent_variables y(1, nvar);
  move_to(y, x, chd, u);
  get_monte_carlo_value(nvar, y);
  get_monte_carlo_value(nvar, y);
  dvector g(1, nvar);
  double current_potential = get_hybrid_monte_carlo_value(nvar, y, g);
  // G and G0, u and u0 are separate vectors: a copy would share the elements.
  dvector G(1, nvar);
  G = g * chd;
  dvector G0(1, nvar);
  G0 = G;

  const int iterations = nmcmc >= 1 ? nmcmc : 100000;
  dvector z(1, nvar);
  z.fill_randn(rng);
  double H0 = 0.5 * norm2(z) + current_potential;
  initial_params::copy_all_values(parsave, 1);
  dvector u0(1, nvar);
  u0 = u;
  int accepted = 0;
  const double eps = o.step_size;

  for (int k = 1; k <= iterations; ++k) {
    randu(rng);
    const int steps = static_cast<int>(o.mean_steps * std::exp(0.2 * randn(rng)));
    double V = current_potential;
    for (int s = 0; s < steps; ++s) {
      const dvector half = z - (0.5 * eps) * G;
      u += eps * half;
      move_to(y, x, chd, u);
      V = get_hybrid_monte_carlo_value(nvar, y, g);
      G = g * chd;
      z = half - (0.5 * eps) * G;
    }
    const double H = 0.5 * norm2(z) + V;
    const double w = randu(rng);
    const double delta = H0 - H;
    z.fill_randn(rng);
    const double K = 0.5 * norm2(z);
    std::cout << accepted / static_cast<double>(k) << " " << delta << " " << H << std::endl;
    if (std::exp(delta) > w) {
      ++accepted;
      u0 = u;
      H0 = K + V;
      G0 = G;
      initial_params::copy_all_values(parsave, 1);
      current_potential = V;
    } else {
      u = u0;
      move_to(y, x, chd, u);
      H0 = current_potential + K;
      G = G0;
    }
    psv << parsave;
  }
  psv.commit();
  sims.commit();
}
