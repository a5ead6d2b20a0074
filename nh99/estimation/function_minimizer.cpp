// Construction and destruction of the function minimizer: the engine-size
// options -ams, -cbs and -gbs are read first, because the engine's setters act
// only before the one gradient_structure is built, then the engine is made.
// Also the option-number reader, the evaluation wrapper that the analyses use
// in place of userfunction, and the default random-effects hooks.
#include "estimation/function_minimizer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/gradient_structure.hpp"
#include "minimizers/fmm.hpp"
#include "parameters/objective_function_value.hpp"
#include "parallel/message_transport.hpp"
#include "program/ad_comm.hpp"
#include "program/minimizer_logs.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

dvector function_minimizer::convergence_criteria;
dvector function_minimizer::maximum_function_evaluations;
int function_minimizer::random_effects_flag = 0;
int function_minimizer::negative_eigenvalue_flag = 0;
int function_minimizer::test_trust_flag = 0;
int function_minimizer::inner_opt_flag = 0;
int function_minimizer::have_constraints = 0;
int function_minimizer::first_hessian_flag = 0;
int function_minimizer::sd_flag = 0;
adstring function_minimizer::user_data_file;
adstring function_minimizer::user_par_file;

long arrmblsize = 0;

namespace {

// Option messages of the engine sizes go where get_option_number sends its own.
void option_message(const char* message) {
  if (ad_printf) {
    ad_printf("%s\n", message);
  } else {
    std::cerr << message << '\n';
  }
}

}  // namespace

function_minimizer::function_minimizer(long arrmblsize)
    : negdirections(nullptr),
      lapprox(nullptr),
      multinomial_weights(nullptr),
      spminflag(0),
      repeatminflag(0),
      mcmc2_flag(0),
      robust_hybrid_flag(0),
      ifn(0),
      maxfn(estimation_defaults.maxfn),
      iprint(estimation_defaults.iprint),
      crit(estimation_defaults.crit),
      imax(estimation_defaults.imax),
      dfn(estimation_defaults.dfn),
      iexit(iexit_before_first_step),
      ihflag(0),
      ihang(0),
      scroll_flag(estimation_defaults.scroll_flag),
      maxfn_flag(0),
      quit_flag(0),
      min_improve(estimation_defaults.min_improve),
      ffbest(0.0),
      pgs(nullptr) {
  // Every estimation run leaves the (normally empty) value log; the slaves of
  // a parallel run leave none.
  if (ad_comm::pvm_manager != parallel_slave) open_value_log();

  int n = 0;
  if (get_option_number("-ams", "-ams option needs positive integer -- ignored", n) > -1 && n > 0) {
    arrmblsize = n;
  }
  n = 0;
  if (get_option_number("-cbs", "-cbs option needs positive integer -- ignored", n) > -1 && n > 0) {
    gradient_structure::set_CMPDIF_BUFFER_SIZE(n);
  }
  // -gbs is a byte count; the stack holds whole entries, so a count that
  // gives no entry at all is refused like a missing number.
  static const char gbs_message[] = "-gbs option needs positive integer -- ignored";
  n = 0;
  if (get_option_number("-gbs", gbs_message, n) > -1 && n > 0) {
    const long entries = static_cast<long>(static_cast<unsigned long>(n) / sizeof(grad_stack_entry));
    if (entries >= 1) {
      gradient_structure::set_GRADSTACK_BUFFER_SIZE(entries);
    } else {
      option_message(gbs_message);
    }
  }

  pgs = new gradient_structure(arrmblsize != 0 ? arrmblsize : 100000L);
}

function_minimizer::~function_minimizer() {
  delete multinomial_weights;
  multinomial_weights = nullptr;
  if (lapprox != nullptr) random_effects_entries().delete_calculator(lapprox);
  lapprox = nullptr;
  delete pgs;
  pgs = nullptr;
  delete negdirections;
  negdirections = nullptr;
}

int function_minimizer::get_option_number(const char* option, const char* message, int& value) {
  int nopt = 0;
  const int on = option_match(ad_comm::argc, ad_comm::argv, option, nopt);
  if (on < 0) return -1;
  if (nopt > 0) {
    // A word that is not a number reads as 0, as it always has; only a
    // number too large for an int is refused.
    errno = 0;
    const long long n = std::strtoll(ad_comm::argv[on + 1], nullptr, 10);
    if (errno != ERANGE && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
      value = static_cast<int>(n);
      return on;
    }
  }
  option_message(message);
  return -1;
}

void function_minimizer::pre_userfunction() {
  const bool separable = lapprox != nullptr && lapprox->block_diagonal_layout();
  if (separable) lapprox->num_separable_calls = 0;
  userfunction();
  if (!separable) return;

  lapprox->num_separable_values = lapprox->num_separable_calls;
  const int inner = inner_opt();
  double sum = 0.0;
  const dvector& values = *lapprox->separable_function_values;
  for (int i = 1; i <= lapprox->num_separable_values; ++i) sum += values(i);
  // Written straight into the objective's value: nothing is recorded.
  double& objective = value(*objective_function_value::pobjfun);
  if (laplace_approximation_calculator::saddlepointflag == 2) {
    if (inner != 0) objective = -sum;
  } else {
    objective = sum;
  }
}

dvariable function_minimizer::user_randeff(const dvar_vector&) {
  ad_fatal_stdout(
      "You must define the function user_randeff in your TPL file to use the random effects "
      "optimization\n",
      1);
  return dvariable();
}

dvar_vector function_minimizer::user_dfrandeff(const dvar_vector&) {
  ad_fatal_stdout(
      "You must define the function user_dfrandeff in your TPL file to use the random effects "
      "optimization\n",
      1);
  return dvar_vector();
}

dvar_matrix function_minimizer::user_d2frandeff(const dvar_vector&) {
  ad_fatal_stdout(
      "You must define the function user_d2frandeff in your TPL file to use the random effects "
      "optimization\n",
      1);
  return dvar_matrix();
}

void admaster_slave_variable_interface() {}
void admaster_slave_variable_interface(const ad_comm&) {}
