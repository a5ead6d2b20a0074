// Reading the chains' own options.
#include "analysis/mcmc/chain_options.hpp"

#include <cstdlib>
#include <iostream>

#include "cmdline/option_match.hpp"
#include "program/ad_comm.hpp"

// The result points into argv and holds no copy of the text. first_value is null when no value
// follows the option, so callers test values before converting it.
chain_option find_chain_option(const char* name) {
  int nopt = 0;
  const int on = option_match(ad_comm::argc, ad_comm::argv, name, nopt);
  if (on < 0) return {false, 0, nullptr};
  return {true, nopt, nopt > 0 ? ad_comm::argv[on + 1] : nullptr};
}

metropolis_options read_metropolis_options() {
  metropolis_options o;
  o.no_histograms = find_chain_option("-nosdmcmc").given;
  const chain_option scale = find_chain_option("-mcscale");
  if (scale.values > 0) {
    // Text that is not a number converts to 0 and so takes the same path as a zero or negative
    // limit, leaving the default in place.
    const int n = std::atoi(scale.first_value);
    if (n > 0) {
      o.adaptation_limit = n;
    } else {
      std::cerr << " Invalid option following command line option -mcball -- " << std::endl;
      std::cerr << " ignored" << std::endl;
    }
  }
  o.uniform = find_chain_option("-mcu").given;
  o.adaptation = !find_chain_option("-mcnoscale").given;
  const chain_option grope = find_chain_option("-mcgrope");
  if (grope.given) {
    if (grope.values > 0) {
      const double p = std::strtod(grope.first_value, nullptr);
      // The test also turns away NaN and text that converts to 0. A rejected weight leaves probing
      // off, whereas -mcgrope with no value at all turns it on with the default weight: 0.3 is
      // accepted, 0.5 is refused.
      if (p > 1e-5 && p <= 0.499) {
        o.probing = true;
        o.probing_weight = p;
      } else {
        std::cerr << "Invalid argument to option -mcgrope" << std::endl;
      }
    } else {
      o.probing = true;
    }
  }
  const chain_option save = find_chain_option("-mcsave");
  if (save.given) {
    // A missing value is turned into 0 here so that it shares the message of a bad one and atoi
    // never receives a null pointer.
    const int n = save.values > 0 ? std::atoi(save.first_value) : 0;
    if (n > 0) {
      o.save_interval = n;
    } else {
      std::cerr << " Invalid option following command line option -mcsave -- " << std::endl;
    }
  }
  o.continue_saved = find_chain_option("-mcr").given;
  return o;
}

hybrid_options read_hybrid_options() {
  hybrid_options o;
  const chain_option eps = find_chain_option("-hyeps");
  if (eps.given) {
    // This case has to come first, because first_value is null when no value follows.
    if (eps.values == 0) {
      std::cerr << "Usage -hyeps option needs number  -- ignored" << std::endl;
    } else {
      const double e = std::strtod(eps.first_value, nullptr);
      // Written as a positive test so that NaN fails it along with zero, negative numbers and
      // unreadable text.
      if (e > 0) {
        o.step_size = e;
      } else {
        std::cerr << "Usage -hyeps option needs positive number  -- ignored" << std::endl;
      }
    }
  }
  const chain_option steps = find_chain_option("-hynstep");
  if (steps.values > 0) {
    const int n = std::atoi(steps.first_value);
    if (n > 0) {
      o.mean_steps = n;
    } else {
      std::cerr << " -hynstep argument must be integer between > 0 -- using default of 10" << std::endl;
    }
  }
  return o;
}
