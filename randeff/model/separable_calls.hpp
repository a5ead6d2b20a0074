// How a random-effects model writes its objective: once, as a sum of
// separable calls, in a member template over the kind of evaluation.
//
//   // The negative log density of group i's data and its random effect.
//   template <class T>
//   call_scalar<T> group_nll(int i, const T& mu, const T& log_sd, const T& u) const {
//     call_scalar<T> nll = ...;  // intermediates of that type too
//     return nll;
//   }
//
//   template <class Calls>
//   void objective(Calls& calls) {
//     for (int i = 1; i <= ngroups; ++i)
//       calls.add([&](const auto& mu, const auto& sd, const auto& u) { return group_nll(i, mu, sd, u); },
//                 mu, log_sd, element(u, i));
//   }
//   void userfunction() override { first_order_calls c(f); objective(c); }
//   void user_function() override { second_order_calls c; objective(c); }
//
// Each call names the parameters it uses (parameter objects, elements of
// vector parameters, or plain numbers, which pass through unchanged); the
// function receives them as variables of the evaluation's kind. The ordinary
// evaluation (first_order_calls) adds each call's value to the objective; the
// second-order one (second_order_calls) records each call on its own small
// calculation and hands it to the Laplace calculator, which turns it into a
// Newton step, a block of the Hessian or a Laplace contribution. Every term
// of the objective that depends on a parameter belongs to some call.
#pragma once

#include <cstddef>
#include <utility>

#include "df1b2/df1b2variable.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/parameter_numbers.hpp"
#include "laplace/split_calls.hpp"
#include "model/quadratic_prior.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "variables/prevariable.hpp"

// The variable type a call's function computes with when its arguments are
// of type T: a new first-order variable for the first-order arguments, the
// second-order type for the second-order ones. (The first-order operations
// return short-lived references, which must not be kept as they are.)
template <class T>
struct call_scalar_of {
  using type = dvariable;
};
template <>
struct call_scalar_of<df1b2variable> {
  using type = df1b2variable;
};
template <class T>
using call_scalar = typename call_scalar_of<T>::type;

// Element i of a vector parameter as an argument of a call.
struct parameter_element {
  const initial_params* object;
  prevariable variable;
  int offset;  // from the vector's first element
};

template <class V>
parameter_element element(V& v, int i) {
  return parameter_element{&v, v(i), i - v.indexmin()};
}

// A call's or prior's argument: its value and its global number (0 for a
// plain number, which passes through unchanged).
namespace call_arguments {
template <class P>
double value_of(const P& p) {
  return value(static_cast<const prevariable&>(p));
}
inline double value_of(const parameter_element& e) { return value(e.variable); }
inline double value_of(double x) { return x; }
template <class P>
int number_of(const P& p) {
  return parameter_numbers::number_of(static_cast<const initial_params&>(p), 0);
}
inline int number_of(const parameter_element& e) {
  return parameter_numbers::number_of(*e.object, e.offset);
}
inline int number_of(double) { return 0; }

// What a prior keeps of its covariance and arguments (model/quadratic_prior.hpp).
template <class F, class... A>
void keep_prior(quadratic_prior& prior, const F& fn, const A&... args) {
  prior.keep(prior_arguments::bind<sizeof...(A)>(fn), {number_of(args)...}, {value_of(args)...});
}
}  // namespace call_arguments

// The ordinary evaluation: each call's value joins the objective, and the
// Laplace calculator (when there is one) keeps it as the call's contribution
// (per sample, too, while it samples the random effects).
class first_order_calls {
 public:
  explicit first_order_calls(objective_function_value& f);

  template <class F, class... A>
  void add(F&& fn, const A&... args) {
    const dvariable v = fn(argument(args)...);
    begin_call();
    objective_ += v;
    end_call(value(v));
  }
  // The prior's negative log density at the covariance fn gives.
  template <class F, class... A>
  void add_prior(quadratic_prior& prior, F&& fn, const A&... args) {
    const dvar_matrix m = fn(argument(args)...);
    call_arguments::keep_prior(prior, fn, args...);
    objective_ += prior.negative_log_density(m);
  }

 private:
  static const prevariable& argument(const prevariable& p) { return p; }
  static const prevariable& argument(const parameter_element& e) { return e.variable; }
  static double argument(double x) { return x; }
  // Counts the call. While Gauss-Hermite nodes or importance samples are
  // evaluated, the calculator's hooks keep the objective before the call and
  // then turn it into the call's contribution (recorded) at the current node
  // or sample.
  void begin_call();
  // Keeps v as the call's contribution.
  void end_call(double v);

  objective_function_value& objective_;
};

// The second-order evaluation, for the Laplace calculator's passes.
class second_order_calls {
 public:
  template <class F, class... A>
  void add(F&& fn, const A&... args) {
    static_assert(sizeof...(A) > 0, "a separable call uses at least one argument");
    // In a parallel run another process may take this call.
    if (separable_call_elsewhere()) return;
    funnel_init_df1b2variable locals[sizeof...(A)] = {
        funnel_init_df1b2variable(value_of(args), local_number(number_of(args)))...};
    funnel_init_var::allocate_all();
    call(fn, locals, std::index_sequence_for<A...>{}, args...);
    funnel_init_var::end_call();
  }
  // The calculator takes the prior's terms from what it keeps.
  template <class F, class... A>
  void add_prior(quadratic_prior& prior, F&& fn, const A&... args) {
    call_arguments::keep_prior(prior, fn, args...);
  }

 private:
  template <class P>
  static double value_of(const P& p) {
    return call_arguments::value_of(p);
  }
  template <class P>
  static int number_of(const P& p) {
    return call_arguments::number_of(p);
  }
  // The number an argument of global number g records under: 0, a constant,
  // for a fixed effect in a Newton pass, which needs derivatives by the
  // random effects alone (every record of the call is then narrower); g
  // otherwise.
  static int local_number(int g);

  // A plain number passes as itself; a parameter as its local variable.
  template <class P>
  static const df1b2variable& pass(const funnel_init_df1b2variable& local, const P&) {
    return local;
  }
  static double pass(const funnel_init_df1b2variable&, double x) { return x; }

  template <class F, std::size_t... I, class... A>
  static void call(F& fn, funnel_init_df1b2variable* locals, std::index_sequence<I...>,
                   const A&... args) {
    df1b2variable f = fn(pass(locals[I], args)...);
    hand_over(f);
  }
  // Gives the recorded call to the calculator's passes.
  static void hand_over(df1b2variable& f);
};
