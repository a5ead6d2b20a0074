// The members that drive a random-effects fit from outside the Laplace
// calculator: one point of a likelihood profile (the fixed effects
// re-minimised through the Laplace approximation while the profiled quantity
// is pinned by a quadratic penalty), the maximisation of a model's own
// random-effects functions with a limited-memory BFGS search, and the slave
// members of a parallel evaluation, which have nothing to do here.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/profiles/profile_passes.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "fvar.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/xlbfgs.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The pinning term w (target - p)^2 at the fixed effects x, its gradient
// with respect to x added to g. The model runs at x with the random effects
// it holds (the mode the calculator left), so p is the quantity there.
double add_pinning_term(function_minimizer& model, likeprof_params& profiled, double target,
                        double w, const independent_variables& x, dvector& g) {
  dvector pinning_gradient(1, x.indexmax());
  quantity_gradient(model, x, [&](dvariable& v) {
    dvariable gap = target - profiled.variable();
    v = w * (gap * gap);
  }, pinning_gradient);
  for (int k = 1; k <= x.indexmax(); ++k) g(k) += pinning_gradient(k);
  const double gap = target - profiled.get_value();
  return w * gap * gap;
}

// The structure of a new calculator's Hessian, unless it has been found,
// and the variance-component terms when a model has asked for them.
void find_hessian_structure(function_minimizer& model) {
  laplace_approximation_calculator* lapprox = model.lapprox;
  // Only when the exit hook returns after the set-up has failed.
  if (lapprox == nullptr) {
    ad_fatal("Error allocating memory for lapprox\n", 1);
    return;
  }
  if (!lapprox->detection_done_flag) {
    if (initial_df1b2params::separable_flag) {
      if (option_match(ad_comm::argc, ad_comm::argv, "-newht") > -1) {
        lapprox->check_hessian_type2(&model);
      } else {
        lapprox->check_hessian_type(&model);
      }
    }
    std::cout << "Hesstype = " << lapprox->hesstype << std::endl;
    require_available_estimate(*lapprox);
  }
  if (laplace_approximation_calculator::variance_components_vector != nullptr) {
    lapprox->get_hessian_components_banded_lme(&model);
  }
}

}  // namespace

void function_minimizer::prof_minimize_re(int i, double sigma, double new_value,
                                          const double& fprof_out, int underflow_flag,
                                          double global_min, const double& penalties_out,
                                          const double& final_weight_out) {
  double& fprof = const_cast<double&>(fprof_out);
  if (underflow_flag) {
    fprof = global_min + 20.0;
    return;
  }
  likeprof_params& profiled = *likeprof_params::likeprofptr[i];
  // Each pass minimises over the fixed effects with a calculator of its own.
  const auto begin_pass = [this] {
    initial_params::set_active_only_random_effects();
    initial_params::nvarcalc();
    initial_params::restore_start_phase();
    initial_params::set_inactive_random_effects();
    const int nvar = initial_params::nvarcalc();
    build_laplace_calculator(nvar);
    find_hessian_structure(*this);
    return nvar;
  };
  // The calculator's objective carries the bound penalty already.
  const auto evaluate = [&](const independent_variables& x, dvector& g, double w) {
    const double f = laplace_objective_and_gradient(x, g);
    return f + add_pinning_term(*this, profiled, new_value, w, x, g);
  };
  const auto end_pass = [] { initial_params::set_inactive_only_random_effects(); };
  // The profile compares the point with the minimum of the marginal
  // objective, so its value is the Laplace objective there; the model then
  // runs at x for the profiled quantity's value.
  const auto point_value = [this](const independent_variables& x) {
    dvector g(1, x.indexmax());
    const double f = laplace_objective_and_gradient(x, g);
    objective_value(*this, x);
    return f;
  };
  // With negative-curvature directions found, the point is only evaluated.
  run_profile_passes(*this, i, sigma, new_value, fprof, const_cast<double&>(penalties_out),
                     const_cast<double&>(final_weight_out), negdirections == nullptr, begin_pass,
                     evaluate, end_pass, point_value);
}

dvariable function_minimizer::random_effects_maximization(const dvar_vector& v_in) {
  dvar_vector& v = const_cast<dvar_vector&>(v_in);
  {
    int nopt = 0;
    const int on = option_match(ad_comm::argc, ad_comm::argv, "-crit", nopt);
    if (on > -1) {
      if (nopt == 0) {
        std::cerr << "Usage -crit option needs number  -- ignored" << std::endl;
      } else if (std::strtod(ad_comm::argv[on + 1], nullptr) <= 0.0) {
        std::cerr << "Usage -crit option needs positive number  -- ignored" << std::endl;
      }
    }
  }
  gradient_structure::set_YES_DERIVATIVES();
  const int lb = v.indexmin();
  const int ub = v.indexmax();
  int n = ub - lb + 1;
  int m = 5;
  dvariable fbest = 1e100;
  dvar_vector ubest(lb, ub);
  dvar_vector g(lb, ub);
  g.initialize();
  dvar_vector diag(1, n);
  dvar_vector work(1, n + 2 * m * (n + 1));
  int iprint[2] = {-10, 0};
  double xtol = 1e-16;
  int diagco = 0;
  int flag = 0;
  int c = 0;

  dvariable f = 0.0;
  for (int iterations = 0;;) {
    f = user_randeff(v);
    if (value(f) < value(fbest)) {
      fbest = f;
      ubest = v;
    }
    g = user_dfrandeff(v);
    double eps = 1e-15;
    xlbfgs_(&n, &m, v, f, g, &diagco, diag, iprint, &eps, &xtol, work, &flag, &c);
    if (flag != 1) break;
    if (++iterations > 400 && c > 50) {
      std::cout << "Exceeded maxiter" << std::endl;
      break;
    }
  }

  int sign = 1;
  const dvar_matrix S = symmetrize(user_d2frandeff(v));
  ln_det(S, sign);
  if (sign == -1) {
    dvector e(1, n);
    const dmatrix vectors = eigenvectors(value(S), e);
    std::cout << std::endl << e << std::endl;
    for (int k = 1; k <= n; ++k) {
      if (e(k) < 0.0) std::cout << k << " " << column(vectors, k) << std::endl;
    }
  }
  v = ubest;
  // The negative log of the integral over the n random effects, by the
  // Laplace approximation with its constant.
  return fbest + 0.5 * ln_det(user_d2frandeff(ubest), sign) - 0.5 * n * std::log(2.0 * M_PI);
}

void laplace_approximation_calculator::default_calculations_parallel_slave(const dvector&,
                                                                         const double&,
                                                                         function_minimizer*) {}

void laplace_approximation_calculator::get_newton_raphson_info_slave(function_minimizer*) {}
