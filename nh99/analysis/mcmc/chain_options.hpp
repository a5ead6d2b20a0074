// The command-line options the MCMC chains read themselves, with their
// defaults in one place (the length, seed and multiplier arrive from the
// estimation driver as arguments). A bad value gets its message on standard
// error and the default.
#pragma once

// An option of the command line: whether it is there, how many values
// follow it, and the first of them (null without values).
struct chain_option {
  bool given;
  int values;
  const char* first_value;
};
chain_option find_chain_option(const char* name);

// The Metropolis chain's options.
struct metropolis_options {
  bool no_histograms = false;  // -nosdmcmc
  int adaptation_limit = 2500;  // -mcscale N: adapt only below N draws
  bool adaptation = true;       // off with -mcnoscale
  bool uniform = false;         // -mcu
  bool probing = false;         // -mcgrope [p]
  double probing_weight = 0.05;
  int save_interval = 0;        // -mcsave N: every N-th state to P".psv"; 0 saves nothing
  bool continue_saved = false;  // -mcr: append to the existing P".psv"
};
metropolis_options read_metropolis_options();

// The Hamiltonian chain's options.
struct hybrid_options {
  double step_size = 0.1;  // -hyeps
  int mean_steps = 10;     // -hynstep
};
hybrid_options read_hybrid_options();
