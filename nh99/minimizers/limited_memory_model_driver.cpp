// The members of the limited-memory minimiser that evaluate a model
// themselves: one evaluation through the evaluation step, a second
// derivative along a direction by differences of gradients, and the
// exploratory driver fmin2, which prints what its line search sees.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "minimizers/limited_memory_fmm.hpp"
#include "parameters/initial_params.hpp"

namespace {

double dot(const dvector& a, const dvector& b) {
  double s = 0.0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) s += a.elem(i) * b.elem(i);
  return s;
}

double max_abs(const dvector& g) {
  double m = 0.0;
  for (int i = g.indexmin(); i <= g.indexmax(); ++i) m = std::fmax(m, std::fabs(g.elem(i)));
  return m;
}

// With d of unit length, as update1 returns it, the quotient is the cosine of the angle between d
// and g: -1 along steepest descent, near 0 once the search along d is done.
void print_slope(const dvector& d, const dvector& g) {
  std::cout << "  r*g/norm(g) =  " << dot(d, g) / std::sqrt(dot(g, g)) << '\n';
}

}  // namespace

void do_evaluation(double& f, independent_variables& x, dvector& g, int nvar,
                   function_minimizer* pfmin) {
  (void)nvar;  // the size of x, which the evaluation step takes from x itself
  f = objective_and_gradient(*pfmin, x, g);
}

// f arrives by value, so both evaluations overwrite only a local copy. For an objective x*x at 3
// with r = 1 the gradients are 6.00002 and 5.99998, and 4e-5 / 2e-5 gives 2.
double get_second_derivative(double f, independent_variables& x, const dvector& g,
                             const dvector& r, int nvar, function_minimizer* pfmin) {
  const double h = 1e-5;
  dvector g1(g.indexmin(), g.indexmax());
  dvector g2(g.indexmin(), g.indexmax());
  for (int i = 1; i <= nvar; ++i) x.elem(i) += h * r.elem(i);
  do_evaluation(f, x, g1, nvar, pfmin);
  for (int i = 1; i <= nvar; ++i) x.elem(i) -= 2.0 * h * r.elem(i);
  do_evaluation(f, x, g2, nvar, pfmin);
  double s = 0.0;
  for (int i = 1; i <= nvar; ++i) s += r.elem(i) * (g1.elem(i) - g2.elem(i));
  s /= 2.0 * h;
  std::cout << " f = " << f << '\n';
  std::cout << "  second derivative =  " << " r*(g1-g)/stepsize  = " << s << '\n';
  return s;
}

void fmmt1::fmin2(double&, independent_variables&, dvector&, function_minimizer* pfmin) {
  const int nv = initial_params::nvarcalc();
  // update1 runs over n elements while x and g hold nv, so the two must agree before anything is
  // indexed.
  if (nv != n) {
    ad_fatal("Error -- fmin2 of a minimizer made for " + std::to_string(n) +
                 " variables called with " + std::to_string(nv) + " active parameters\n",
             1);
    return;
  }
  independent_variables x(1, nv);
  initial_params::xinit(x);
  dvector g(1, nv);
  double f = 0.0;
  // Every evaluation counts towards maxfn, the differences of gradients too.
  auto evaluate = [&]() {
    do_evaluation(f, x, g, nv, pfmin);
    ++ifn;
  };
  evaluate();
  dvector xb(1, nv);
  xb = x;
  double fb = f;
  std::cout << " f = " << f << '\n';
  for (int k = 0; max_abs(g) > crit && ifn < maxfn; ++k) {
    // At k = 0 no pair is stored and d is -g normalised; later the pair spans the whole previous
    // direction, however many Newton steps it took.
    const dvector d = update1(n, k, m, g, s_store, y_store, x, x_prev, g_prev, rho);
    std::cout << "  norm(g) =  " << std::sqrt(dot(g, g));
    print_slope(d, g);
    // Newton steps repeat along the same d until the slope is under a hundredth of the gradient's
    // norm.
    do {
      x = xb;
      const double s = get_second_derivative(f, x, g, d, nv, pfmin);
      // The differences bypass evaluate, so they are counted here. The count can pass maxfn: from
      // 499 with a limit of 500 it reaches 502.
      ifn += 2;
      // g still belongs to xb here; a slope of -4 and a second derivative of 2 give a = 2.
      double a = -dot(d, g) / s;
      for (;;) {
        // Built from xb, because the differences left x displaced.
        for (int i = 1; i <= nv; ++i) x.elem(i) = xb.elem(i) + a * d.elem(i);
        evaluate();
        std::cout << " f = " << f << '\n';
        print_slope(d, g);
        // A rise below 1e-10 is accepted, so rounding near the minimum does not cut the step.
        if (!(f >= fb + 1e-10) || ifn >= maxfn) break;
        std::cout << std::setprecision(10) << f - fb << std::setprecision(6) << '\n';
        a *= 0.001;
      }
      xb = x;
      fb = f;
    } while (std::fabs(dot(g, d)) / std::sqrt(dot(g, g)) >= 0.01 && max_abs(g) > crit &&
             ifn < maxfn);
  }
}
