// The evaluation step: the one way every minimiser and analysis evaluates a
// model at a point x of the flat vector of independent variables. The step
// records, in this order: a new variable v = 0; v = the penalty of setting
// the parameters from x (initial_params::reset, which records the penalties
// of the bound transforms); the objective = 0; the model's entry; v += the
// objective. v is what the minimisers see, and a reverse sweep of it gives
// the gradient with respect to x. Every path records and rounds alike, so a
// minimiser, a profile point and the Hessian see the same value at the same
// x. The step returns values as computed; what a minimiser does with one
// that is not finite is the business of minimizers/evaluation_check.hpp.
// On the master of a parallel run the step also sends x to the slaves and
// adds their parts of the objective after the caller's terms, recorded so
// that the sweep reaches them (parallel/parallel_messages.hpp); every
// minimiser and analysis is thus parallel without knowing it.
//
//   double f = objective_value(model, x);           // value alone, nothing recorded
//   double f = objective_and_gradient(model, x, g); // recording on; g(1..n) its gradient
//   dvariable v = recorded_objective(model, x);     // the variable, for a caller's own sweep
//   // a profile's penalty, added before the objective:
//   objective_and_gradient(model, x, g, model_entry::userfunction, [&](dvariable& v) {
//     dvariable gap = target - p.variable();
//     v += w * (gap * gap);
//   });
//   // terms that need the variable vector the parameters were set from:
//   objective_and_gradient(model, x, g, model_entry::userfunction,
//                          [&](dvariable& v, const dvar_vector& xv) { ... });
//   // the gradient of another quantity the model computes:
//   quantity_gradient(model, x, [&](dvariable& v) { v = dep; }, g);
#pragma once

#include <functional>

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"
#include "variables/prevariable.hpp"

class function_minimizer;

// The model's entry the step runs. The minimisers of the estimation call
// userfunction itself; the post-estimation analyses call pre_userfunction,
// which adds the separable terms of a random-effects calculator of Hessian
// type 2 (and is userfunction exactly without one).
enum class model_entry { userfunction, pre_userfunction };

// Terms of a caller's own, added to v (which holds the penalty, the model
// having run) before the objective is added.
using terms_before_objective = std::function<void(dvariable& v)>;
// The same for terms that are functions of the variable vector xv made from
// x, through which the parameters were set (the bound transforms' slopes, for
// one): xv holds the independent variables themselves.
using terms_at_point = std::function<void(dvariable& v, const dvar_vector& xv)>;

// v = penalty + (terms) + objective at x, recorded, for a caller that sweeps
// it itself (recording on).
dvariable recorded_objective(function_minimizer& model, const independent_variables& x,
                             model_entry entry = model_entry::userfunction,
                             const terms_before_objective& terms = nullptr);

// The same, swept: g(1..n) receives its gradient with respect to x (n the
// size of x, which must be the independent variables); returns its value.
// Recording must be on.
double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              dvector& g, model_entry entry = model_entry::userfunction,
                              const terms_before_objective& terms = nullptr);

// The same with terms of the variable vector.
double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              dvector& g, model_entry entry, const terms_at_point& terms);

// The value of penalty + objective at x alone. Recording is off for the
// evaluation and then as it was, so nothing is left on the gradient stack
// for a later sweep to replay.
double objective_value(function_minimizer& model, const dvector& x,
                       model_entry entry = model_entry::userfunction);

// The gradient g(1..n) at x of a quantity the model computes, in place of
// the objective: v = 0, v = penalty as in the step, userfunction runs with
// the objective as the model leaves it (its value plays no part), then
// take_quantity sets v to the quantity (called after the run, so it sees the
// values at x) and the sweep gives g. Recording must be on.
void quantity_gradient(function_minimizer& model, const independent_variables& x,
                       const std::function<void(dvariable& v)>& take_quantity, dvector& g);
