// The likelihood-profile run (-lprof). Each profiled quantity is walked away
// from its estimate in both directions, in steps measured in its standard
// deviation; at every point the objective is minimised again with the
// quantity pinned to the point by a quadratic penalty. The objective, the
// value reached and the norm of the quantity's gradient at each point go to
// the profile report, which turns them into densities and confidence limits.
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/result_files.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

// The move from point j - 1 to point j, in step sizes. With the default step
// of half a standard deviation the points lie at 0, 0.25, 0.75, 1.5, 2.5,
// 3.5, 4.25, 5.5 and 6.75 standard deviations: close together where the
// profile bends most, and then out into the tails.
double step_multiplier(int j) {
  static const double near_steps[] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.0, 1.5};
  return j < 7 ? near_steps[j] : 2.5;
}

// The largest non-zero step number of the profiled quantities, which sizes
// the tables of all profiles; the default when every quantity has none.
int largest_step_number() {
  int np = 0;
  for (int i = 0; i < likeprof_params::num_likeprof_params; ++i) {
    const int n = likeprof_params::likeprofptr[i]->get_stepnumber();
    if (n > np) np = n;
  }
  return np > 0 ? np : 8;
}

// The parameters at every point of one profile (-prsave): the label's ".pvl"
// file, one block per point.
void write_profile_values(const char* label, int np, const dvector& num_sigmas,
                          const dmatrix& pvals) {
  const std::string name = std::string(label) + ".pvl";
  result_file<std::ofstream> ofs(name);
  for (int t = -np; t <= np; ++t) {
    ofs << "#Step " << t << '\n';
    ofs << "#num sigmas " << num_sigmas(t) << '\n';
    ofs << pvals(t) << '\n';
  }
  ofs.commit();
}

}  // namespace

void function_minimizer::likeprof_routine(double global_min) {
  const dvector siglevel("{.90,.95,.975}");
  const int nlp = likeprof_params::num_likeprof_params;
  const int np_max = largest_step_number();
  initial_params::current_phase = initial_params::max_number_phases;
  // A random-effects model is profiled over its fixed effects (the Hessian
  // file's parameters); every point finds the random effects' mode anew.
  if (random_effects_flag) initial_params::set_inactive_random_effects();
  const int nvar = initial_params::nvarcalc();
  dvector xsave(1, nvar);
  initial_params::copy_all_values(xsave, 1);

  dmatrix lprof(0, nlp - 1, -np_max, np_max);
  dmatrix value(0, nlp - 1, -np_max, np_max);
  dmatrix penalties(0, nlp - 1, -np_max, np_max);
  dmatrix gradnorm(0, nlp - 1, -np_max, np_max);
  dmatrix unread(0, nlp - 1, -np_max, np_max);  // a table the report does not read
  lprof.initialize();
  value.initialize();
  penalties.initialize();
  gradnorm.initialize();
  unread.initialize();
  dvector num_sigmas(-np_max, np_max);
  dmatrix pvals(-np_max, np_max, 1, nvar);
  dmatrix gradients(-np_max, np_max, 1, nvar);
  dvector value0(0, nlp - 1);

  const adstring profile_name = program_file_name(".prf");
  result_file<std::ofstream> profile_file(static_cast<const char*>(profile_name));
  // The reader stops the run on a Hessian file it cannot use; should the
  // exit hook return, it gives no number, and the report is not written
  // with a determinant that was never read.
  const double udet = unrestricted_hess_determinant();
  if (std::isnan(udet)) return;

  for (int i = 0; i < nlp; ++i) value0(i) = likeprof_params::likeprofptr[i]->get_value();

  const bool save_points = option_match(ad_comm::argc, ad_comm::argv, "-prsave") > -1;
  int np = np_max;
  double stepsize = 0.5;
  dvector x(1, nvar);
  dvector scale(1, nvar);
  dvector g_f(1, nvar);
  for (int i = 0; i < nlp; ++i) {
    likeprof_params* profiled = likeprof_params::likeprofptr[i];
    if (profiled->get_stepnumber() != 0) np = profiled->get_stepnumber();
    if (profiled->get_stepsize() != 0.0) stepsize = profiled->get_stepsize();
    if (i > 0) initial_params::restore_all_values(xsave, 1);
    const double sigma = profiled->get_sigma();
    if (sigma == 0.0) std::cerr << "error standard dev of likeporf parameter is 0" << std::endl;

    for (int d = 1; d >= -1; d -= 2) {
      if (d == -1) initial_params::restore_all_values(xsave, 1);
      double target = value0(i);
      double offset = 0.0;  // in standard deviations
      int stop = 0;
      for (int j = d == 1 ? 0 : 1; j <= np; ++j) {
        const int t = d * j;
        const double c = step_multiplier(j);
        target += d * c * stepsize * sigma;
        offset += d * c * stepsize;

        double fprof = 0.0;
        double weight = 0.0;
        if (random_effects_flag) {
          random_effects_entries().profile_point(*this, i, sigma, target, fprof, stop, global_min,
                                                 penalties(i, t), weight);
        } else {
          prof_minimize(i, sigma, target, fprof, stop, global_min, penalties(i, t), weight);
        }

        num_sigmas(t) = offset;
        initial_params::xinit(x);
        initial_params::copy_all_values(pvals(t), 1);
        initial_params::stddev_scale(scale, x);
        lprof(i, t) = stop ? lprof(i, t - d) + 2.0 : fprof;
        value(i, t) = stop ? target : profiled->get_value();
        // Far out in a steep tail the density is nil: the points beyond are
        // not minimised, and their objective rises by 2 a step.
        if (fprof - lprof(i, 0) > 40.0) stop = 1;

        if (stop) {
          gradients(t) = gradients(t - d);
          gradnorm(i, t) = gradnorm(i, t - d);
        } else {
          get_particular_grad(i, nvar, g_f, gradients(t));
          gradnorm(i, t) = norm(elem_div(gradients(t), scale));
        }
      }
    }
    if (save_points) write_profile_values(profiled->label(), np, num_sigmas, pvals);
  }
  if (nlp > 0 && likeprof_params::likeprofptr[0]->get_sigma() == 0.0) {
    std::cerr << "Error standard dev of likeprof parameter is 0" << std::endl;
  }

  dvector rv(-np_max, np_max);
  normalize_posterior_distribution(udet, siglevel, profile_file, np_max, rv, value, global_min, 0,
                                   lprof, unread, gradnorm, penalties);
  profile_file.commit();
}
