// Gauss-Hermite quadrature of a block-diagonal random-effects objective. With
// each random effect used by one separable call, the integral of exp(-g)
// over the random effects is the product of the calls' own integrals. Call
// i's random effects u_i are placed at u_i = uhat_i + L_i z, L_i the Cholesky
// factor of the inverse of the call's Hessian block H_i at the mode, z a node
// (one random effect) or a tuple of nodes (several) of the rule for a
// standardised random effect, whose weights w(z) make
//
//   -log integral exp(-g_i) du_i = -log sum_z w(z) exp(-g_i(uhat_i + L_i z)) + 1/2 log det H_i
//
// exact for a Gaussian integrand. The estimate is recorded with the fixed
// effects, the mode and the entries of the blocks as independent variables,
// so that one sweep gives its derivatives by all three; random_effects_estimate
// carries the last two to the fixed effects.
#include <iostream>

#include <fvar.hpp>

#include "containers/d3_array.hpp"
#include "containers/dvar3_array.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_variables.hpp"
#include "laplace/random_effects_scope.hpp"
#include "linalg/dvar_cholesky.hpp"
#include "linalg/dvar_matrix_inverse.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The model's fixed effects from xv and its random effects from uv.
void set_parameters(const dvar_vector& xv, const dvar_vector& uv) {
  initial_params::reset(xv);
  random_effects_scope only_random_effects;
  initial_params::reset(uv);
}

void fail(const char* message) {
  std::cerr << message << '\n';
  ad_exit(1);
}

// The recorded estimate. With tuple_digits 0 the model is evaluated at each
// node in turn (gh.node_index), every call's random effect placed on it;
// otherwise at each tuple of that many nodes (gh.node_tuple), random effect
// a of every call taking digit a of the tuple.
double quadrature_estimate(laplace_approximation_calculator& c, const dvector& x, const dvector& u0,
                           dvector& xadjoint, dvector& uadjoint, function_minimizer* m,
                           int tuple_digits) {
  const int nx = c.num_fixed_effects;
  const int nu = c.num_random_effects;
  const ivector& counts = *c.local_re_counts;
  const int calls = counts.indexmax();
  const imatrix& re_list = *c.block_diagonal_re_list;
  dvar3_array& vblocks = *c.block_diagonal_vhessian;
  dvar3_array& factors = *c.block_diagonal_ch;

  int positions = 0;
  for (int i = 1; i <= calls; ++i) positions += counts(i);
  if (positions != nu) {
    fail("error in interface");
    return 0.0;
  }
  if (initial_df1b2params::have_bounded_random_effects) {
    fail("can't do importance sampling with bounded random effects at present");
    return 0.0;
  }

  estimate_variables y(x, u0, block_entries(c));
  reset_gradient_stack();
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector vy = y.record();
  int k = y.entries_start();
  for (int i = 1; i <= calls; ++i) {
    if (counts(i) == 0) continue;
    k = full_from_entries(vblocks(i), vy, k, counts(i));
    factors(i) = choleski_decomp(inv(vblocks(i)));
  }

  dvar_vector xv(1, nx);
  for (int i = 1; i <= nx; ++i) xv(i) = vy(i);
  gauss_hermite_stuff& gh = *c.gh;
  c.in_gauss_hermite = 1;
  // z(a): the standardised coordinate of random effect a of every call.
  auto evaluate = [&](const auto& z) {
    c.num_separable_calls = 0;
    dvar_vector uv(1, nu);
    for (int e = 1; e <= nu; ++e) uv(e) = vy(nx + e);
    // Each call's part of uhat + L z.
    for (int i = 1; i <= calls; ++i) {
      const dvar_matrix& L = factors(i);
      for (int a = 1; a <= counts(i); ++a) {
        dvariable t = 0.0;
        for (int b = 1; b <= a; ++b) t += L(a, b) * z(b);
        uv(re_list(i, a)) += t;
      }
    }
    set_parameters(xv, uv);
    *objective_function_value::pobjfun = 0.0;
    m->userfunction();
  };
  if (tuple_digits == 0) {
    for (int node = gh.nodes.indexmin(); node <= gh.nodes.indexmax(); ++node) {
      gh.node_index = node;
      evaluate([&](int) { return gh.nodes(node); });
    }
  } else {
    delete gh.node_tuple;
    gh.node_tuple = new multi_index(1, gh.nodes.indexmax(), tuple_digits);
    multi_index& tuple = *gh.node_tuple;
    do {
      evaluate([&](int a) { return gh.nodes(tuple()(a)); });
      ++tuple;
    } while (tuple_digits >= tuple.get_depth());
  }

  dvariable v = m->do_gauss_hermite_integration();
  for (int i = 1; i <= c.num_separable_calls; ++i) {
    if (counts(i) == 0) continue;
    v += 0.5 * log_det_of(vblocks(i));
  }
  const double result = value(v);
  dvector g(1, y.size());
  gradcalc(y.size(), g);

  // The model back at the mode.
  gradient_structure::set_NO_DERIVATIVES();
  set_parameters(dvar_vector(x), dvar_vector(u0));
  gradient_structure::set_YES_DERIVATIVES();
  c.in_gauss_hermite = 0;

  block_adjoint_from_entries(c, y.split(g, xadjoint, uadjoint));
  return result;
}

}  // namespace

double laplace_approximation_calculator::do_gauss_hermite_block_diagonal(const dvector& x,
                                                                         const dvector& u0,
                                                                         dvector& xadjoint,
                                                                         dvector& uadjoint,
                                                                         function_minimizer* m) {
  const ivector& counts = *local_re_counts;
  for (int i = counts.indexmin(); i <= counts.indexmax(); ++i) {
    if (counts(i) > 1) {
      fail("error not implemented");
      return 0.0;
    }
  }
  return quadrature_estimate(*this, x, u0, xadjoint, uadjoint, m, 0);
}

double laplace_approximation_calculator::do_gauss_hermite_block_diagonal_multi(
    const dvector& x, const dvector& u0, dvector& xadjoint, dvector& uadjoint,
    function_minimizer* m) {
  return quadrature_estimate(*this, x, u0, xadjoint, uadjoint, m, gh_dimension);
}
