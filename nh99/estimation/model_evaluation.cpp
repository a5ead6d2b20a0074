// The evaluation step (see the header) and its forms: recorded, swept, value
// alone, and the gradient of another quantity.
#include "estimation/model_evaluation.hpp"

#include "arith/dvar_vector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"
#include "program/ad_comm.hpp"

namespace {

// The objective += the slaves' parts of the evaluation just sent them, so
// that it holds the whole objective for what reads it after the step (the
// parameter files' headers, the model's reports).
void add_slave_parts(objective_function_value& objective) {
  if (slaves_evaluate_with_derivatives()) get_int_from_slaves();
  objective += sum(get_f_from_slaves());
}

// The objective set to 0 and the model's entry run.
void run_model(function_minimizer& model, model_entry entry) {
  *objective_function_value::pobjfun = 0.0;
  if (entry == model_entry::pre_userfunction) {
    model.pre_userfunction();
  } else {
    model.userfunction();
  }
}

// The step into v, a new variable holding 0. The variable vector made from
// x lives only while the parameters are set, as in every evaluation, unless
// the caller's terms or the slaves need it: the independent variables when
// x is of that type, else constants. On the master of a parallel run it is
// also the one sent to the slaves, which evaluate their parts at the same x
// meanwhile; the objective adds their parts after the caller's terms. A
// random-effects model is split inside its Laplace calculator instead, whose
// steps every process follows: its evaluations here are whole on every
// process.
template <class Point>
void record_step(dvariable& v, function_minimizer& model, const Point& x, model_entry entry,
                 const terms_at_point& terms) {
  const bool master =
      ad_comm::pvm_manager == parallel_master && !function_minimizer::random_effects_flag;
  if (terms || master) {
    const dvar_vector xv(x);
    v = initial_params::reset(xv);
    if (master) send_x_to_slaves(xv);
    run_model(model, entry);
    if (terms) terms(v, xv);
  } else {
    v = initial_params::reset(dvar_vector(x));
    run_model(model, entry);
  }
  if (master) add_slave_parts(*objective_function_value::pobjfun);
  v += *objective_function_value::pobjfun;
}

terms_at_point ignoring_point(const terms_before_objective& terms) {
  if (!terms) return nullptr;
  return [&terms](dvariable& v, const dvar_vector&) { terms(v); };
}

int size_of(const dvector& x) { return x.indexmax() - x.indexmin() + 1; }

}  // namespace

dvariable recorded_objective(function_minimizer& model, const independent_variables& x,
                             model_entry entry, const terms_before_objective& terms) {
  dvariable v = 0.0;
  record_step(v, model, x, entry, ignoring_point(terms));
  return v;
}

double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              dvector& g, model_entry entry, const terms_before_objective& terms) {
  return objective_and_gradient(model, x, g, entry, ignoring_point(terms));
}

double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              dvector& g, model_entry entry, const terms_at_point& terms) {
  dvariable v = 0.0;
  record_step(v, model, x, entry, terms);
  const double f = value(v);
  gradcalc(size_of(x), g);
  return f;
}

double objective_value(function_minimizer& model, const dvector& x, model_entry entry) {
  const int recording_was_off = gradient_structure::no_derivatives;
  gradient_structure::set_NO_DERIVATIVES();
  double f = 0.0;
  {
    dvariable v = 0.0;
    record_step(v, model, x, entry, nullptr);
    f = value(v);
  }
  if (!recording_was_off) gradient_structure::set_YES_DERIVATIVES();
  return f;
}

void quantity_gradient(function_minimizer& model, const independent_variables& x,
                       const std::function<void(dvariable& v)>& take_quantity, dvector& g) {
  dvariable v = 0.0;
  v = initial_params::reset(dvar_vector(x));
  model.userfunction();
  take_quantity(v);
  gradcalc(size_of(x), g);
}
