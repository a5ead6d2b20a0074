// Quadratic priors on the random effects: a random-effects vector u of n
// elements has the multivariate normal density N(0, M), with the covariance
// M a function of fixed effects that the model writes in first-order
// variables. The prior adds to the objective
//
//   q(theta, u) = 1/2 u' M^-1 u + 1/2 log det M + (n/2) log 2 pi,
//
// which couples all of u, so a model with a prior has a full random-effects
// Hessian. The model names the prior in its objective beside the separable
// calls:
//
//   calls.add_prior(prior, [this](const auto& log_tau, const auto& rho) {
//     dvar_matrix m(1, n, 1, n);
//     ...  // m(i, j) from log_tau and rho
//     return m;
//   }, log_tau, rho);
//
// The ordinary evaluation adds q to the objective; every evaluation keeps
// the covariance's function and its arguments' numbers and values, from
// which the calculator's passes take the prior's terms: its Hessian
// Q = M^-1 and gradient Q u over the random effects, its cross derivatives
// d(Q u)/d theta, and its part of the Laplace value and gradient.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

class random_effects_vector;

class quadratic_prior {
 public:
  static constexpr int max_num_quadratic_prior = 100;
  static quadratic_prior* ptr[max_num_quadratic_prior];
  static int num_quadratic_prior;
  static int in_qp_calculations;

  quadratic_prior() = default;
  ~quadratic_prior();
  quadratic_prior(const quadratic_prior&) = delete;
  quadratic_prior& operator=(const quadratic_prior&) = delete;

  // The prior of u; registers it (at most max_num_quadratic_prior priors).
  void allocate(random_effects_vector& u, const char* name);

  int get_myindex() const { return xmyindex; }
  static quadratic_prior* get_ptr(int i) { return ptr[i]; }
  static int get_in_qp_calculations() { return in_qp_calculations; }
  static int get_num_quadratic_prior() { return num_quadratic_prior; }

  // The covariance's function of its arguments (as first-order variables,
  // in the order given), their global numbers (0: a constant) and values.
  using covariance_function = std::function<dvar_matrix(const dvar_vector&)>;
  void keep(covariance_function m, std::vector<int> numbers, std::vector<double> values);

  // q at the covariance m and the prior's random effects, recorded.
  dvariable negative_log_density(const dvar_matrix& m) const;

  // Recomputes Q of every prior from its covariance at the arguments of
  // the last evaluation; the two contributions after it use that Q.
  static void get_M_calculations();
  // The terms of all priors, at the fixed effects and random effects of the
  // last evaluation. nf is the number of fixed effects: random effect e has
  // global number nf + e. H(e, e') += Q; g(e) += (Q u)(e);
  // D(e, j) += d(Q u)(e) / d theta_j.
  static void get_cHessian_contribution(dmatrix H, int nf);
  static void get_cgradient_contribution(dvector g, int nf);
  static void get_cross_contribution(dmatrix D, int nf);
  // The priors' part of the Laplace approximation, with Hinv the inverse of
  // the whole random-effects Hessian at the mode and v = Hinv dL/du (the
  // log-determinant's derivative by the random effects): returns the sum of
  // q, and adds to gx (by fixed-effect number, model scale) the derivative
  // of q + 1/2 tr(Hinv Q) - v' Q u by the fixed effects, which is their part
  // of the approximation's gradient.
  static double get_laplace_contribution(const dmatrix& Hinv, const dvector& v, dvector& gx,
                                         int nf);
  // The priors' part of the chain rule of an estimate that depends on the
  // whole random-effects Hessian, with A its adjoint (by random-effect
  // number, both orders of a pair) and w = H^-1 times the estimate's
  // derivative by the mode: adds to gx (by fixed-effect number, model scale)
  // the derivative of sum_ij A_ij Q_ij - w' Q u by the fixed effects. Q
  // moves with them through M, and the mode through Q u.
  static void get_hessian_adjoint_contribution(const dmatrix& A, const dvector& w, dvector& gx,
                                               int nf);

 private:
  // The covariance at independents made from the kept arguments (recording on).
  dvar_matrix covariance_at_arguments() const;
  // The prior's random effects as variables 1..n, and their values.
  dvar_vector random_effects() const;
  dvector random_effect_values() const;
  // Random effect number of element a (from 1) of u.
  int random_effect_number(int a, int nf) const;
  void recompute_precision();
  // Adds to gx the derivative by the fixed effects of
  //   [q] + a_scale sum_ab A(e_a, e_b) Q(a, b) - w(e)' Q u
  // (q only with_density); returns q.
  double add_fixed_effect_derivative(const dmatrix& A, double a_scale, const dvector& w,
                                     dvector& gx, int nf, bool with_density) const;

  int xmyindex = 0;
  random_effects_vector* u_ = nullptr;
  covariance_function covariance_;
  std::vector<int> numbers_;
  std::vector<double> values_;
  dvector u_values_;   // u at the last evaluation
  dmatrix precision_;  // Q at the kept arguments
};

// The covariance's function as the prior keeps it: the model's function of
// n arguments called with the n elements of one vector (a constant argument
// is then a variable whose derivative nobody reads).
namespace prior_arguments {

template <class F, std::size_t... I>
dvar_matrix apply(const F& fn, const dvar_vector& t, std::index_sequence<I...>) {
  return fn(t(static_cast<int>(I) + 1)...);
}

template <std::size_t N, class F>
quadratic_prior::covariance_function bind(F fn) {
  return [fn](const dvar_vector& t) { return apply(fn, t, std::make_index_sequence<N>{}); };
}

}  // namespace prior_arguments
