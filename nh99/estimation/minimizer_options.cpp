// The minimisers' options (see the header), and the per-phase lists that
// -crit and -maxfn set through the function minimizer.
#include "estimation/minimizer_options.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "program/ad_comm.hpp"
#include "cmdline/option_match.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/phase_settings.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The option's position on the program's command line, or -1; nopt
// receives its count of arguments.
int find_option(const char* option, int& nopt) {
  nopt = 0;
  return option_match(ad_comm::argc, ad_comm::argv, option, nopt);
}

const char* first_argument(int on) { return ad_comm::argv[on + 1]; }

// One per-phase list option read from argv: exactly one argument goes to set.
void read_list_option(int argc, char** argv, const char* option, const char* shown_as,
                      function_minimizer& model,
                      void (function_minimizer::*set)(const char*)) {
  int nopt = 0;
  const int on = option_match(argc, argv, option, nopt);
  if (on < 0) return;
  if (nopt == 1) {
    (model.*set)(argv[on + 1]);
  } else {
    std::cerr << "Wrong number of options to " << shown_as << " -- must be 1 you have " << nopt
              << '\n';
  }
}

// A braced list "{a,b,...}" made from the option's text becomes elements 1..n.
// An entry that is not usable is left out where the list is used; the
// option's reader reports the first one, so the later ones are reported here.
void set_phase_list(dvector& list, const char* s, bool (*usable)(double), const char* report) {
  const std::string literal = std::string("{") + (s ? s : "") + "}";
  dvector values(literal.c_str());
  if (list.allocated()) list.deallocate();
  if (!values.allocated()) return;
  list.allocate(values.indexmin(), values.indexmax());
  list = values;
  for (int i = list.indexmin() + 1; i <= list.indexmax(); ++i) {
    if (!usable(list(i))) std::cerr << report << "  -- entry " << i << " ignored\n";
  }
}

}  // namespace

void read_phase_list_options(function_minimizer& model, int argc, char** argv) {
  // The -maxfn message names the option "-mafxn", as it always has.
  read_list_option(argc, argv, "-maxfn", "-mafxn", model, &function_minimizer::set_runtime_maxfn);
  read_list_option(argc, argv, "-crit", "-crit", model, &function_minimizer::set_runtime_crit);
}

void function_minimizer::set_runtime_crit(const char* s) {
  set_phase_list(convergence_criteria, s, usable_criterion, "Usage -crit option needs positive number");
}

void function_minimizer::set_runtime_maxfn(const char* s) {
  set_phase_list(maximum_function_evaluations, s, usable_evaluation_limit,
                 "Usage -maxfn option needs positive integer");
}

int maxfn_option(int maxfn) {
  int nopt = 0;
  const int on = find_option("-maxfn", nopt);
  if (on < 0 || nopt == 0) return maxfn;
  const int n = std::atoi(first_argument(on));
  if (n < 0) {
    std::cerr << "Usage -maxfn option needs positive integer  -- ignored\n";
    return maxfn;
  }
  return n;
}

bool has_maxfn_option() { return option_match(ad_comm::argc, ad_comm::argv, "-maxfn") > -1; }

double crit_option() {
  int nopt = 0;
  const int on = find_option("-crit", nopt);
  if (on < 0) return 0.0;
  if (nopt == 0) {
    std::cerr << "Usage -crit option needs number  -- ignored\n";
    return 0.0;
  }
  const double c = std::strtod(first_argument(on), nullptr);
  if (!usable_criterion(c)) {
    std::cerr << "Usage -crit option needs positive number  -- ignored\n";
    return 0.0;
  }
  return c;
}

void read_iprint_option(int& iprint) {
  int nopt = 0;
  const int on = find_option("-iprint", nopt);
  if (on < 0) return;
  if (nopt > 0) {
    iprint = std::atoi(first_argument(on));
  } else {
    std::cerr << "Usage -iprint option needs integer  -- ignored\n";
  }
}

void read_derivative_check_option(int& check_at_ifn) {
  int nopt = 0;
  const int on = find_option("-dd", nopt);
  if (on > -1 && nopt > 0) check_at_ifn = std::atoi(first_argument(on));
}

bool quiet_option() { return option_match(ad_comm::argc, ad_comm::argv, "-nox") > -1; }

void read_laplace_calculator_options() {
  int nopt = 0;
  if (find_option("-shess", nopt) > -1) laplace_approximation_calculator::sparse_hessian_flag = 1;
  if (find_option("-pis", nopt) > -1) {
    laplace_approximation_calculator::print_importance_sampling_weights_flag = 1;
  }
  if (find_option("-sp", nopt) > -1) laplace_approximation_calculator::saddlepointflag = 1;
  if (find_option("-mm", nopt) > -1) laplace_approximation_calculator::saddlepointflag = 2;
  if (find_option("-lapqd", nopt) > -1) ADqd_flag = 1;
}
