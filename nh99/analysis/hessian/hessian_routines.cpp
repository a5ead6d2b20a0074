// The Hessian of the objective (bound penalty included) with respect to the
// active unconstrained parameters, row by row: each row is the central
// difference of two exact gradients taken with one parameter moved down and
// up, at two step sizes combined by Richardson extrapolation, which removes
// the second-order error term. Every step is the representable difference
// (x + h) - x, so rounding of x + h never distorts the quotient. Rows go to
// the binary Hessian file as computed; the inversion symmetrises them.
#include <iostream>

#include "analysis/hessian/hessian_reports.hpp"
#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/result_files.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "io/binary_array_io.hpp"
#include "io/text_array_io.hpp"
#include "parameters/initial_params.hpp"
#include "program/result_file.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

// The two step sizes are delta and eps * delta; the row combines their
// differences with weights eps^2 and eps^2 - 1 evaluated in double arithmetic.
constexpr double hessian_delta = 1e-5;
constexpr double hessian_eps = 0.1;

}  // namespace

void function_minimizer::hess_routine() {
  if (random_effects_flag && lapprox != nullptr) {
    random_effects_entries().hessian(*this);
    return;
  }
  hess_routine_noparallel();
}

void write_hessian_file(independent_variables& x, const hessian_gradient& gradient) {
  const int nvar = x.indexmax();
  gradient_structure::set_YES_DERIVATIVES();
  const adstring name = result_file_name(".hes");
  result_file<uostream> ofs(static_cast<const char*>(name));
  ofs << nvar;

  dvector g1(1, nvar);
  dvector g2(1, nvar);

  const double delta = hessian_delta;
  const double eps = hessian_eps;
  const double small_delta = eps * delta;
  const double eps2 = eps * eps;
  for (int i = 1; i <= nvar; ++i) {
    hess_calcreport(i, nvar);
    const double xsave = x(i);

    double s1 = (x(i) + delta) - x(i);
    x(i) = xsave + s1;
    gradient(x, g1);
    double s2 = (x(i) - delta) - x(i);
    x(i) = xsave + s2;
    gradient(x, g2);
    x(i) = xsave;
    const dvector h1 = (g1 - g2) / (s1 - s2);

    s1 = (x(i) + small_delta) - x(i);
    x(i) = xsave + s1;
    gradient(x, g1);
    x(i) = xsave - small_delta;
    s2 = (x(i) - small_delta) - x(i);
    x(i) = xsave + s2;
    gradient(x, g2);
    x(i) = xsave;

    // The parameters take the saved values again. What setting them
    // records is dropped, so no later sweep replays it.
    initial_params::reset(dvar_vector(x));
    reset_gradient_stack();

    const dvector h2 = (g1 - g2) / (s1 - s2);
    const dvector row = (eps2 * h1 - h2) / (eps2 - 1.0);
    ofs << row;
  }
  ofs << gradient_structure::Hybrid_bounded_flag;
  dvector sscale(1, nvar);
  initial_params::stddev_scale(sscale, x);
  ofs << sscale;
  ofs.commit();
}

void function_minimizer::hess_routine_noparallel() {
  const int nvar = initial_params::nvarcalc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  const hessian_gradient gradient = [this](const independent_variables& at, dvector& g) {
    objective_and_gradient(*this, at, g, model_entry::pre_userfunction);
  };
  // One evaluation at the estimate before the rows; its gradient is not used.
  gradient_structure::set_YES_DERIVATIVES();
  dvector g(1, nvar);
  gradient(x, g);
  write_hessian_file(x, gradient);
}

void function_minimizer::hess_routine_and_constraint(int iprof, const dvector& g,
                                                     const dvector& fg) {
  const int nvar = initial_params::nvarcalc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  gradient_structure::set_YES_DERIVATIVES();
  result_file<uostream> ofs("quillet.hes");
  ofs << nvar;

  const double lambda = (fg * g) / norm2(g);
  const dvector residual = fg - lambda * g;
  std::cout << residual << std::endl;
  std::cout << norm(residual) << " " << (fg * g) / (norm(g) * norm(fg)) << std::endl;

  likeprof_params* profiled = likeprof_params::likeprofptr[iprof];
  dvector g1(1, nvar);
  dvector g2(1, nvar);
  // Penalty + objective - lambda p, and its gradient.
  auto evaluate = [&](dvector& grad) {
    dvariable vf = recorded_objective(*this, x, model_entry::pre_userfunction);
    vf -= lambda * profiled->variable();
    gradcalc(nvar, grad);
  };
  evaluate(g1);

  const double step = 1e-6;
  for (int i = 1; i <= nvar; ++i) {
    hess_calcreport(i, nvar);
    const double xsave = x(i);
    const double s1 = (x(i) + step) - x(i);
    x(i) = xsave + s1;
    evaluate(g1);
    const double s2 = (x(i) - step) - x(i);
    x(i) = xsave + s2;
    evaluate(g2);
    x(i) = xsave;
    ofs << dvector((g1 - g2) / (s1 - s2));
  }
  ofs.commit();
  gradient_structure::set_NO_DERIVATIVES();
}
