// The gradients of the reported quantities with respect to the unconstrained
// parameters, from which the standard-deviation report forms their variances
// by the delta method. The model is evaluated once at the estimate with every
// reported element marked as a dependent variable; one reverse sweep per
// element writes its gradient line. The text file holds, in order: the counts
// "nvar  ndvar", the gradient lines, and one "label  size" line per object.
#include <fstream>

#include "analysis/reports/stddev_params.hpp"
#include "analysis/result_files.hpp"
#include "derivatives/jacobian.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "parallel/parallel_messages.hpp"
#include "parameters/initial_params.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

void function_minimizer::depvars_routine() {
  reset_gradient_stack();
  {
    dvector g(1, 1);
    gradcalc(0, g);
  }
  gradient_structure::set_YES_DERIVATIVES();
  initial_params::restore_start_phase();
  const int nvar = initial_params::nvarcalc();
  const int ndvar = stddev_params::num_stddev_calc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);

  const adstring name = result_file_name(".dep");
  result_file<std::ofstream> ofs(static_cast<const char*>(name));
  if (lapprox != nullptr) lapprox->dependent_pass_flag = 1;
  {
    // Each reported element is swept on its own, so in a parallel run the
    // slaves' parts, which no reported quantity depends on, come as constants.
    constant_slave_parts slave_parts;
    dvariable vf = recorded_objective(*this, x, model_entry::pre_userfunction);
    ofs << nvar << "  " << ndvar << '\n';
    for (int i = 0; i < stddev_params::num_stddev_params; ++i) {
      stddev_params::stddevptr[i]->set_dependent_variables();
    }
    gradient_structure::jacobcalc(nvar, ofs);
  }
  for (int i = 0; i < stddev_params::num_stddev_params; ++i) {
    stddev_params* p = stddev_params::stddevptr[i];
    ofs << p->label() << "  " << p->size_count() << '\n';
  }
  ofs.commit();
  if (lapprox != nullptr) lapprox->dependent_pass_flag = 0;
  gradient_structure::set_NO_DERIVATIVES();
}
