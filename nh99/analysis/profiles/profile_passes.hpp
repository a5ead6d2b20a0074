// The passes of one likelihood-profile point, shared by the profile of an
// ordinary model and that of a random-effects model: the profiled quantity p
// is held near its target by the penalty w (target - p)^2, w growing over
// three passes (120, 120^2, 120^3 over sigma^2; the powers alone when sigma
// is 0), each a quasi-Newton minimisation from where the last one ended.
// The model's kind decides how a pass is set up, what one evaluation is and
// what the point's value is.
#pragma once

#include <cmath>

#include "analysis/profiles/likeprof_params.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/independent_variables.hpp"
#include "estimation/function_minimizer.hpp"
#include "minimizers/fmm.hpp"
#include "parameters/initial_params.hpp"

// When minimise is false the passes only evaluate the point. begin_pass()
// readies the model and returns the number of parameters minimised over; evaluate(x, g, w) returns the pinned objective at x and
// fills g with its gradient; end_pass() runs after each minimisation;
// point_value(x) returns the objective at x (the pinning term aside). fprof
// receives the pinned value of the last pass, penalty its pinning term and
// weight its w. A 'Q' typed in a pass ends the point with that pass; another
// answer than 'N' repeats the pass.
template <class BeginPass, class Evaluate, class EndPass, class PointValue>
void run_profile_passes(function_minimizer& model, int iprof, double sigma, double target,
                        double& fprof, double& penalty, double& weight, bool minimise,
                        BeginPass begin_pass,
                        Evaluate evaluate, EndPass end_pass, PointValue point_value) {
  initial_params::current_phase = initial_params::max_number_phases;
  likeprof_params* profiled = likeprof_params::likeprofptr[iprof];
  int pass = 1;
  while (pass <= 3) {
    const int nvar = begin_pass();
    independent_variables x(1, nvar);
    initial_params::xinit(x);
    dvector g(1, nvar);
    fmm fmc(nvar, 0);
    fmc.set_settings(model.block_settings(0));
    gradient_structure::set_YES_DERIVATIVES();
    const double w = sigma == 0.0 ? std::pow(120.0, pass) : std::pow(120.0, pass) / (sigma * sigma);
    weight = w;

    double f = 0.0;
    while (minimise && fmc.ireturn >= 0) {
      fmc.fmin(f, x, g);
      // The value alone: a recorded copy of p here would stay on the stack
      // under the next evaluation.
      const double d = target - profiled->get_value();
      if (fmc.iter > 0 && std::pow(0.1, iprof) * sigma > d) fmc.ifn = fmc.imax;
      if (fmc.ireturn > 0) f = evaluate(x, g, w);
    }
    end_pass();
    gradient_structure::set_NO_DERIVATIVES();
    model.take_exit_state(fmc);

    fprof = point_value(x);
    const double gap = target - profiled->get_value();
    penalty = w * gap * gap;
    fprof += penalty;

    if (model.quit_flag == 'Q') return;
    if (model.quit_flag == 0 || model.quit_flag == 'N') ++pass;
  }
}
