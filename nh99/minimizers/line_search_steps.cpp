// The shared line search and stopping tests of the quasi-Newton minimisers.
#include "minimizers/line_search_steps.hpp"

#include <algorithm>
#include <cmath>

#include "containers/dvector.hpp"
#include "minimizers/fmm.hpp"

double expected_first_decrease(double dfn, double f) {
  double d = dfn;
  if (dfn == 0.0) d = f;
  if (dfn < 0.0) d = std::fabs(dfn * f);
  if (d <= 0.0) d = 1.0;
  return d;
}

// For (t - 1)^2 tried at step 4, the values 1 and 9 and slopes -2 and 6 give z = -2, root = 4 and
// a factor of 0.25, which puts the step at the minimum, 1.
double cubic_step_factor(double f_base, double f_trial, double step, double slope_base,
                         double slope_trial) {
  const double z = 3.0 * (f_base - f_trial) / step + slope_trial + slope_base;
  const double root = dafsqrt(z * z - slope_base * slope_trial);
  return 1.0 - (slope_trial + root - z) / (slope_trial - slope_base + 2.0 * root);
}

double extrapolation_factor(double slope_base, double slope_trial) {
  // Slopes -4 then -3 give 3. The strict comparison also keeps equal slopes from dividing by zero.
  if (slope_trial > slope_base) return std::min(10.0, slope_trial / (slope_base - slope_trial));
  return 10.0;
}

void move_to_trial(int n, double step, const double* d, dvector& x_trial, dvector& x_hold,
                   dvector& g_hold, dvector& x, const dvector& g) {
  for (int i = 1; i <= n; ++i) {
    x_trial.elem(i) += step * d[i];
    // x must be kept before it is overwritten below.
    x_hold.elem(i) = x.elem(i);
    g_hold.elem(i) = g.elem(i);
    x.elem(i) = x_trial.elem(i);
  }
}

void return_from_trial(int n, dvector& x, dvector& g, const dvector& x_hold, const dvector& g_hold,
                       double* w) {
  for (int i = 1; i <= n; ++i) {
    x.elem(i) = x_hold.elem(i);
    // The trial gradient must reach w before g is restored.
    w[i] = g.elem(i);
    g.elem(i) = g_hold.elem(i);
  }
}

bool lacks_progress(dvector& fhist, double f, int iter, double min_improve) {
  for (int k = 1; k <= 9; ++k) fhist.elem(k) = fhist.elem(k + 1);
  fhist.elem(10) = f;
  // Each call pushes one value, so with one call per iteration all ten slots are filled long
  // before iter exceeds 15.
  return iter > 15 && std::fabs(fhist.elem(1) - fhist.elem(10)) < min_improve;
}

bool within_criterion(const dvector& g, int n, double crit, double& gmax) {
  gmax = 0.0;
  bool within = true;
  for (int i = 1; i <= n; ++i) {
    const double gi = g.elem(i);
    if (!(std::fabs(gi) <= crit)) within = false;
    // The strict comparison keeps the first of equal magnitudes: -5 then 5 leaves -5.
    if (std::fabs(gi) > std::fabs(gmax)) gmax = gi;
  }
  return within;
}
