// The model-trust step of the inner optimisation: from uhat, the best step
// along a direction of length about 1 found by minimising the quadratic
// model of the objective on the sphere (local_minimization_routine), with
// the step length grown while it helps and shrunk until it does.
#include <cmath>
#include <iostream>

#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "engine/independent_variables.hpp"
#include "laplace/search_counters.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Shrinking the step length stops after this many divisions by 5.
constexpr int max_step_shrinks = 60;

}  // namespace

dvector laplace_approximation_calculator::local_minimization_routine(dvector& s, dmatrix& H,
                                                                     dvector& g, double lambda) {
  const int n = num_random_effects;
  dvector result(1, n);
  dvector p(1, n);
  result = s;
  p.initialize();
  // A zero direction has no length to normalise: start downhill (along the
  // first axis when there is no gradient).
  if (norm(s) == 0.0) {
    const double gn = norm(g);
    if (gn > 0.0) {
      s = (-1.0 / gn) * g;
    } else {
      s(1) = 1.0;
    }
  }
  independent_variables sv(1, n);
  for (int i = 1; i <= n; ++i) sv(i) = s(i);
  clear_search_counters(inner_fmm);
  inner_fmm.crit = 1e-12;
  const int saved_maxfn = inner_fmm.maxfn;
  inner_fmm.maxfn = 1000;
  inner_fmm.dfn = 0.01;
  // The search reports only its largest gradient, below.
  inner_fmm.iprint = 0;
  double best = 1e100;
  double F = 0.0;
  for (;;) {
    inner_fmm.fmin(F, sv, p);
    if (inner_fmm.ireturn < 0) break;
    if (inner_fmm.ireturn == 0) continue;
    dvector x(1, n);
    for (int i = 1; i <= n; ++i) x(i) = sv(i);
    const double len = norm(x);
    const dvector z = x / len;
    const dvector Hz = H * z;
    const double q = z * Hz;
    const double gz = g * z;
    F = lambda * gz + 0.5 * lambda * lambda * q + (len * len - 1.0) * (len * len - 1.0);
    if (F < best) {
      result = x;
      best = F;
    }
    p = lambda * g / len - (lambda * gz / (len * len)) * x + (lambda * lambda / len) * Hz -
        (lambda * lambda * q / (len * len)) * x + (4.0 * (len * len - 1.0)) * x;
  }
  s = result;
  std::cout << " inner maxg = " << inner_fmm.gmax;
  inner_fmm.maxfn = saved_maxfn;
  inner_fmm.ireturn = 0;
  inner_fmm.fbest = best;
  return result;
}

dvector laplace_approximation_calculator::local_minimization(dvector& s, dmatrix& H, dvector& g,
                                                             double lambda) {
  const int n = num_random_effects;
  dvector result(1, n);
  result.initialize();
  s.initialize();
  s(1) = 1.0;
  double f0 = evaluate_function_no_derivatives(uhat, pmin);
  bool improved = false;
  int shrinks = 0;
  for (;;) {
    const dvector step = local_minimization_routine(s, H, g, lambda);
    const double f = evaluate_function_no_derivatives(uhat + step, pmin);
    std::cout << '\n' << f0 - f << '\n';
    if (f0 > f) {
      lambda *= 5.0;
      result = step;
      s = step;
      f0 = f;
      improved = true;
    } else if (improved || ++shrinks > max_step_shrinks) {
      break;
    } else {
      lambda /= 5.0;
      s = result;
    }
  }
  return result;
}
