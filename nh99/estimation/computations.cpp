// The run of a model program after its construction: estimation by the phase
// loop, then (unless options say otherwise) the Hessian, the reported-quantity
// derivatives, the covariance and the standard-deviation report, likelihood
// profiles and MCMC, with a new estimation whenever the Hessian analysis asks
// for one; a run that lost a parameter file ends with status 1. Also the
// MCMC dispatch. In a parallel run every evaluation of these analyses goes to
// the slaves too (the evaluation step sends them the point), so the master
// runs them as one process would, and the slaves serve it.
#include <cstdlib>
#include <iostream>
#include <string>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "program/ad_comm.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "analysis/profiles/likeprof_params.hpp"
#include "estimation/minimizer_options.hpp"
#include "estimation/phase_settings.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/parameter_files.hpp"
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"
#include "program/banner_pause.hpp"
#include "program/exchange_files_lock.hpp"
#include "program/minimizer_logs.hpp"
#include "random_effects/random_effects_entry_points.hpp"
#include "special/random_number_generator.hpp"
#include "tools/sleep.hpp"

namespace {

bool has_option(int argc, char** argv, const char* option) {
  return option_match(argc, argv, option) > -1;
}

}  // namespace

void function_minimizer::computations(int argc, char** argv) {
  // A slave serves the master's evaluations through the whole run and
  // writes nothing of its own.
  if (ad_comm::pvm_manager == parallel_slave) {
    if (random_effects_flag) {
      random_effects_entries().slave_evaluations(*this);
    } else {
      function_evaluation_block_pvm_slave();
    }
    return;
  }
  if (ad_comm::pvm_manager == parallel_master) note_slaves_serving();
  tracing_message(traceflag, "A1");
  if (!has_option(argc, argv, "-mceval")) {
    computations1(argc, argv);
  } else {
    initial_params::mceval_phase = 1;
    mcmc_eval();
    initial_params::mceval_phase = 0;
  }
  other_calculations();
  final_calcs();
  release_exchange_files_lock();
  // A lost parameter file loses estimates, so the run fails; it ends here,
  // after every other result it could write.
  if (parameter_file_failed()) {
    ad_fatal("Error -- the run could not write all of its parameter files\n", 1);
  }
}

int function_minimizer::computations1(int argc, char** argv) {
  tracing_message(traceflag, "B1");
  set_runtime();
  if (has_option(argc, argv, "-hbf")) gradient_structure::Hybrid_bounded_flag = 1;

  read_phase_list_options(*this, argc, argv);
  if (has_option(argc, argv, "-ttr")) test_trust_flag = 1;
  stddev_params::get_stddev_number_offset();

  tracing_message(traceflag, "C1");
  repeatminflag = 0;
  const bool no_estimation = has_option(argc, argv, "-noest");
  const bool estimation_only = has_option(argc, argv, "-est");
  const bool no_hessian = has_option(argc, argv, "-nohess");
  do {
    if (no_estimation) {
      initial_params::current_phase = initial_params::max_number_phases;
    } else if (have_constraints) {
      constraints_minimize();
    } else {
      minimize();
    }
    tracing_message(traceflag, "D1");
    tracing_message(traceflag, "E1");
    if (estimation_only || quit_flag != 0) continue;

    // Held until the run's analyses are done: they hand each other files
    // whose names another run in this directory would use too.
    hold_exchange_files_lock();
    if (!no_hessian && !no_estimation) {
      if (!has_option(argc, argv, "-sdonly")) hess_routine();
      initial_params::sd_phase = 1;
      depvars_routine();
      hess_inv();
      if (spminflag) continue;
      sd_routine();
    } else {
      initial_params::sd_phase = 1;
    }
    if (spminflag) continue;

    if (has_option(argc, argv, "-lprof") && likeprof_params::num_likeprof_params != 0) {
      likeprof_routine(ffbest);
      // A profile run ends here, after its profiles.
      ad_exit(1);
    }
    if (has_option(argc, argv, "-mcmc") || has_option(argc, argv, "-mcmc2")) {
      mcmc2_flag = has_option(argc, argv, "-mcmc2") ? 1 : 0;
      mcmc_computations();
    }
    int nopt = 0;
    const int on = option_match(argc, argv, "-sob", nopt);
    if (on > -1 && nopt > 0 && std::atoi(argv[on + 1]) < 1) {
      std::cerr << " Invalid option following command line option -sob -- \n ignored\n";
    }
    initial_params::sd_phase = 0;
  } while (spminflag || repeatminflag);
  return 0;
}

void function_minimizer::computationsx(int argc, char** argv) {
  ad_exit(0);
  computations(argc, argv);
}

void function_minimizer::computations() { minimize(); }

namespace {

// The chain settings common to both dispatches: length, multiplier and seed.
struct chain_settings {
  int n = 0;
  double multiplier = 1.0;
  int seed = 0;
};

void report_invalid_mcmc_option() {
  std::cerr << " Invalid option following command line option -mcmc -- \n ignored\n";
}

chain_settings read_chain_settings(int argc, char** argv, int on, int nopt) {
  chain_settings c;
  if (nopt > 0) {
    c.n = std::atoi(argv[on + 1]);
    if (c.n < 1) report_invalid_mcmc_option();
  }
  int mopt = 0;
  const int mon = option_match(argc, argv, "-mcmult", mopt);
  if (mon > -1 && mopt > 0) {
    c.multiplier = std::strtod(argv[mon + 1], nullptr);
    if (c.multiplier == 0.0) {
      std::cerr << "Invalid argument to option -mcmult\n";
      c.multiplier = 1.0;
    }
  }
  int sopt = 0;
  const int son = option_match(argc, argv, "-mcseed", sopt);
  if (son > -1 && sopt > 0) {
    c.seed = std::atoi(argv[son + 1]);
    if (c.seed < 1) {
      report_invalid_mcmc_option();
      c.seed = 0;
    }
  }
  return c;
}

}  // namespace

void function_minimizer::mcmc_computations() {
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  int nopt = 0;
  int on = option_match(argc, argv, "-mcmc", nopt);
  if (on < 0) on = option_match(argc, argv, "-mcmc2", nopt);
  if (on < 0) return;
  const chain_settings c = read_chain_settings(argc, argv, on, nopt);
  if (has_option(argc, argv, "-mcr")) {
    mcmc_routine(c.n, c.seed, c.multiplier, 1);
  } else if (has_option(argc, argv, "-hybrid")) {
    gradient_structure::Hybrid_bounded_flag = 1;
    hybrid_mcmc_routine(c.n, c.seed, c.multiplier, 0);
  } else {
    mcmc_routine(c.n, c.seed, c.multiplier, 0);
  }
}

void function_minimizer::pvm_master_mcmc_computations() {
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  int nopt = 0;
  const int on = option_match(argc, argv, "-mcmc", nopt);
  if (on < 0) return;
  const chain_settings c = read_chain_settings(argc, argv, on, nopt);
  pvm_master_mcmc_routine(c.n, c.seed, c.multiplier, has_option(argc, argv, "-mcr") ? 1 : 0);
}

void function_minimizer::pvm_slave_mcmc_computations() { pvm_slave_mcmc_routine(); }

void function_minimizer::write_banner_stuff() {
  if (!ad_printf) return;
  const std::string stars(53, '*');
  static const char* const notice[] = {
      "This is Zorvan, a toolkit for fitting nonlinear statistical models.",
      "Documentation and updates: https://zorvan.example.org",
      "Source and releases: https://zorvan.example.org",
      "Questions from users: users@zorvan.example.org",
      "(list archive at https://zorvan.example.org)",
  };
  ad_printf("\n%s\n", stars.c_str());
  for (const char* line : notice) ad_printf("%s\n", line);
  ad_printf("%s\n", stars.c_str());
  ad_printf("%s\n\n", stars.c_str());
  adwait(2.5);
}

void function_minimizer::test_mcmc_options_window() {
  dvector v(1, 1000);
  random_number_generator rng(908);
  for (int i = 5; i <= 1000; ++i) {
    rng.reinitialize(908);
    dvector head(1, i);
    head.fill_randn(rng);
    for (int k = 2; k <= i; ++k) head(k) = 0.9 * head(k - 1) + 0.435889 * head(k);
    for (int k = 1; k <= i; ++k) v(k) = head(k);
    ADSleep(500);
  }
}
