// The phase loop: the model's parameters are estimated phase by phase, each
// phase minimising over the parameters whose start phase it has reached while
// the others hold their values. Per phase: the flat vector of independent
// variables from the registry, an optional simplex start, the quasi-Newton
// block (or L-BFGS with -lmn), one more evaluation at the result, the phase's
// parameter files and the model's report.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "arith/dvector_reductions.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/minimizer_options.hpp"
#include "estimation/model_evaluation.hpp"
#include "minimizers/evaluation_check.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "parallel/message_transport.hpp"
#include "program/ad_comm.hpp"
#include "program/minimizer_logs.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

// The value of the option's first argument when one follows it (an element
// that does not begin with "-"); found says whether the option is present.
struct option_value {
  bool found = false;
  bool has_value = false;
  const char* text = nullptr;
};

option_value find_option(const char* option) {
  option_value o;
  int nopt = 0;
  const int on = option_match(ad_comm::argc, ad_comm::argv, option, nopt);
  if (on < 0) return o;
  o.found = true;
  if (nopt > 0) {
    o.has_value = true;
    o.text = ad_comm::argv[on + 1];
  }
  return o;
}

// The highest phase to run (-maxph raises the model's own).
int highest_phase() {
  int last = initial_params::max_number_phases;
  const option_value o = find_option("-maxph");
  if (!o.found) return last;
  if (!o.has_value) {
    std::cerr << "Usage -maxph option needs integer  -- ignored\n";
  } else {
    const int n = std::atoi(o.text);
    if (n < 1) {
      std::cerr << "Usage -maxph option needs positive integer  -- ignored\n";
    } else {
      last = std::max(last, n);
    }
  }
  return last;
}

// -phase N: start in phase N, kept within 1..last. The element after the
// option is read whatever it begins with; a missing one counts as invalid.
void read_start_phase(int last) {
  const int on = option_match(ad_comm::argc, ad_comm::argv, "-phase");
  if (on < 0) return;
  int n = 0;
  if (on + 1 < ad_comm::argc && ad_comm::argv[on + 1] != nullptr) n = std::atoi(ad_comm::argv[on + 1]);
  if (n < 1) {
    std::cerr << " Invalid option following command line option -phase -- \n";
    std::cerr << " phase set equal to 1\n";
  }
  initial_params::current_phase = std::max(1, std::min(n, last));
  std::cout << "Set current phase to " << initial_params::current_phase << '\n';
}

// The -uhess probe: the model is evaluated at x + d v for each d typed on
// standard input, v read from the file "vector". The probe ends when standard
// input is exhausted or holds something that is not a number.
void probe_along_vector(function_minimizer& model, independent_variables& x, dvector& v,
                        dvector& xsave) {
  std::ifstream in("vector");
  if (!in) {
    std::cerr << "couldn't open file vector\n";
    return;
  }
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) {
    if (!(in >> v(i))) {
      std::cerr << "couldn't read vector\n";
      return;
    }
  }
  for (;;) {
    std::cout << "enter delta" << std::endl;
    double d = 0.0;
    if (!(std::cin >> d)) return;
    xsave = x;
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) += d * v(i);
    initial_params::reset(static_cast<const dvector&>(x));
    model.userfunction();
    x = xsave;
  }
}

// The block takes its criterion as an integer: c (0 or positive) truncated
// towards zero, saturating at the largest int where it does not fit, since
// converting a double beyond the int range is undefined.
int integer_criterion(double c) {
  if (c >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(c);
}

// Number of stored steps for -lmn.
int read_lbfgs_steps(const option_value& o) {
  if (!o.has_value) {
    std::cerr << "Usage -lmn option needs integer  -- set to default 10\n";
    return 10;
  }
  const int m = std::atoi(o.text);
  if (m <= 0) {
    std::cerr << "Usage -lmn option needs positive integer  -- set to defalt 10\n";
    return 10;
  }
  return m;
}

}  // namespace

void function_minimizer::minimize() {
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  read_laplace_calculator_options();
  if (initial_params::restart_phase) {
    initial_params::current_phase = initial_params::restart_phase;
    initial_params::restart_phase = 0;
  }
  const int last_phase = highest_phase();

  option_value o = find_option("-ndv");
  if (o.found) {
    if (!o.has_value) {
      std::cerr << "Usage -ndv option needs integer  -- ignored\n";
    } else if (std::atoi(o.text) < 1) {
      std::cerr << "Usage -ndv option needs positive integer  -- ignored\n";
    } else {
      gradient_structure::NUM_DEPENDENT_VARIABLES = std::atoi(o.text);
    }
  }
  maxfn = maxfn_option(maxfn);
  // Handed to the quasi-Newton block; 0 when absent or ignored.
  const double c = crit_option();
  o = find_option("-bw");
  if (o.found) {
    if (!o.has_value) {
      std::cerr << "Usage -bw option needs number  -- ignored\n";
    } else if (std::atoi(o.text) < 1) {
      std::cerr << "Usage -bw option needs positive number  -- ignored\n";
    } else {
      ad_comm::bandwidth = std::atoi(o.text);
    }
  }
  read_start_phase(last_phase);

  tracing_message(traceflag, "A2");
  while (last_phase >= initial_params::current_phase) {
    between_phases_calculations();
    if (random_effects_flag) initial_params::set_inactive_random_effects();
    const int nvar = initial_params::nvarcalc();
    if (nvar == 0) {
      std::cerr << "Error -- no active parameters. There must be at least 1\n";
      std::exit(1);
    }
    dvector g(1, nvar);
    independent_variables x(1, nvar);
    tracing_message(traceflag, "B2");
    initial_params::xinit(x);
    dvector v(1, nvar);
    dvector xsave(1, nvar);
    if (option_match(argc, argv, "-uhess") > -1) probe_along_vector(*this, x, v, xsave);

    double f = 0.0;
    if (option_match(argc, argv, "-simplex") > -1) {
      gradient_structure::set_NO_DERIVATIVES();
      dmatrix p(1, nvar + 1, 1, nvar);
      dvector y(1, nvar + 1);
      set_initial_simplex(p, y, nvar, x, 1e-4);
      adamoeba(p, y, nvar, 1e-16, maxfn);
      const double ymin = min(y);
      for (int k = 1; k <= nvar + 1; ++k) {
        if (y(k) == ymin) {
          for (int j = 1; j <= nvar; ++j) x(j) = p(k, j);
          break;
        }
      }
    }

    const option_value lmn = find_option("-lmn");
    if (lmn.found) {
      if (random_effects_flag) {
        ad_fatal("At present you can not use the -lmn option for the outer\n"
                 " optimiation in a random-effects model\n",
                 1);
      }
      const int m = read_lbfgs_steps(lmn);
      if (maxfn > 0) limited_memory_quasi_newton(x, m);
    } else {
      if (negative_eigenvalue_flag) {
        random_effects_entries().shifted_hessian_step(*this, nvar, integer_criterion(c), x, g, f);
      }
      do {
        if (spminflag) {
          repeatminflag = 1;
          spminflag = 0;
        } else {
          repeatminflag = 0;
        }
        // The block's criterion is an integer: a -crit below 1 does not reach it.
        if (maxfn > 0 && ad_comm::pvm_manager == parallel_master && random_effects_flag) {
          quasi_newton_block_pvm_master_random_effects(nvar, integer_criterion(c), x, g, f);
        } else if (maxfn > 0 && ad_comm::pvm_manager == parallel_master) {
          quasi_newton_block_pvm_master(nvar, integer_criterion(c), x, g, f);
        } else if (maxfn > 0) {
          quasi_newton_block(nvar, integer_criterion(c), x, g, f);
        }
      } while (repeatminflag);
    }

    tracing_message(traceflag, "M2");
    gradient_structure::set_NO_DERIVATIVES();
    // The phase's result is written to its parameter files and report, so it
    // must be a proper evaluation; with -maxfn 0 no minimiser has tested it.
    const char* result_point = maxfn > 0 ? "accepted point" : "start point";
    if (random_effects_flag) {
      // With no minimisation (-maxfn 0) the phase has built no calculator yet.
      if (lapprox == nullptr) random_effects_entries().build_laplace_calculator(*this, nvar);
      initial_params::reset(dvar_vector(x));
      *objective_function_value::pobjfun = 0.0;
      // The calculator marks an evaluation it could not complete, at a point
      // without a mode, as not finite. At the point of its last evaluation,
      // from the mode that one found, it gives what it gave.
      lapprox->may_repeat_last_evaluation = true;
      const dvector g_final = random_effects_entries().laplace_approximation(*lapprox, x, f, *this);
      if (!require_finite_evaluation(f, nvar > 0 ? &g_final.elem(1) : nullptr, nvar, result_point,
                                     ifn + 1)) {
        return;
      }
      *objective_function_value::pobjfun = f;
      initial_params::set_inactive_only_random_effects();
      print_is_diagnostics(lapprox);
    } else {
      if (ad_comm::pvm_manager == parallel_master) {
        pvm_master_function_evaluation_no_derivatives(f, x, nvar);
      } else {
        f = objective_value(*this, x);
      }
      if (!require_finite_evaluation(f, nullptr, 0, result_point, ifn + 1)) return;
    }
    initial_params::save();
    report();
    initial_params::reset(dvar_vector(x));

    if (quit_flag == 0 || quit_flag == 'N') {
      ++initial_params::current_phase;
    } else if (quit_flag == 'Q') {
      initial_params::current_phase =
          std::min(initial_params::max_number_phases, initial_params::current_phase);
      tracing_message(traceflag, "N2");
      return;
    }
  }
  initial_params::current_phase =
      std::min(initial_params::max_number_phases, initial_params::current_phase);
  tracing_message(traceflag, "N2");
}

void function_minimizer::set_initial_simplex(const dmatrix& p_const, const dvector& y_const,
                                             int nvar, const dvector& x, double delta) {
  dmatrix& p = const_cast<dmatrix&>(p_const);
  dvector& y = const_cast<dvector&>(y_const);
  for (int k = 1; k <= nvar + 1; ++k) {
    for (int j = 1; j <= nvar; ++j) p(k, j) = x(j);
    if (k > 1) p(k, k - 1) += delta;
  }
  for (int k = 1; k <= nvar + 1; ++k) {
    dvector row(1, nvar);
    for (int j = 1; j <= nvar; ++j) row(j) = p(k, j);
    const double v = objective_value(*this, row);
    // x itself is the start point; the other vertices are trial points.
    if (k == 1 && !require_finite_evaluation(v, nullptr, 0, "start point", 1)) return;
    y(k) = trial_value(v);
  }
}
