// The hooks of a library call and the reset between the models that one
// process fits one after another.
#include "program/library_call.hpp"

#include <cstdio>
#include <cstdlib>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/reports/covariance_registration.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "parameters/parameter_files.hpp"
#include "program/ad_comm.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Takes the pointer by reference so that the global itself becomes null. A stale pointer would be
// used again by the next model: switch_file calls tellg on and deletes whatever non-null file it
// finds. A file that was never opened is null, and deleting null does nothing.
template <class Stream>
void close_global_file(Stream*& file) {
  delete file;
  file = nullptr;
}

void forget_phase_list(dvector& list) {
  if (list.allocated()) list.deallocate();
}

}  // namespace

// option_match gives -1 when the option is absent. -sp is tested first, so it wins when -spexit is
// given too.
void do_dll_housekeeping(int argc, char** argv) {
  if (option_match(argc, argv, "-sp") > -1) {
    get_sp_printf();
    ad_exit = spdll_exit;
  } else if (option_match(argc, argv, "-spexit") > -1) {
    ad_printf = std::printf;
    ad_exit = spdll_exit;
  } else {
    // Set without a test, so that a spdll_exit left by an earlier call in the process does not
    // stay in force. The print hook below is kept if one is already set.
    ad_exit = std::exit;
    if (!ad_printf) ad_printf = std::printf;
  }
}

// Run this after the model is destroyed, since it empties the registries and closes files that a
// running model uses.
void ad_make_code_reentrant() {
  initial_params::num_initial_params = 0;
  initial_params::varsptr.clear();
  initial_params::mc_phase = 0;
  initial_params::mceval_phase = 0;
  initial_params::sd_phase = 0;
  // Phases count from 1, so these two restart at 1 while the other counters restart at 0.
  initial_params::current_phase = 1;
  initial_params::max_number_phases = 1;
  initial_params::restart_phase = 0;
  likeprof_params::num_likeprof_params = 0;
  stddev_params::num_stddev_params = 0;
  stddev_params::num_stddev_number_params = 0;

  close_global_file(ad_comm::global_datafile);
  close_global_file(ad_comm::global_parfile);
  close_global_file(ad_comm::global_bparfile);
  close_global_file(ad_comm::global_savefile);
  close_global_file(ad_comm::global_bsavefile);

  forget_phase_list(function_minimizer::convergence_criteria);
  forget_phase_list(function_minimizer::maximum_function_evaluations);
  objective_function_value::pobjfun = nullptr;
  objective_function_value::gmax = 0.0;
  // Only the pointer is dropped here; the matrix is not freed.
  GAUSS_varcovariance_matrix = nullptr;

  function_minimizer::random_effects_flag = 0;
  function_minimizer::negative_eigenvalue_flag = 0;
  function_minimizer::test_trust_flag = 0;
  gradient_structure::Hybrid_bounded_flag = 0;
  laplace_approximation_calculator::saddlepointflag = 0;
  laplace_approximation_calculator::sparse_hessian_flag = 0;
  laplace_approximation_calculator::print_importance_sampling_weights_flag = 0;
  ADqd_flag = 0;
  ad_comm::bandwidth = 0;
  forget_parameter_file_failure();

  // The host frees the argument vector after the call; nothing may search it.
  ad_comm::argc = 0;
  ad_comm::argv = nullptr;
}

void ssbul_l(char*) {}
