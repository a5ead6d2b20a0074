// The lists and the local calculation of a separable call.
#include "laplace/funnel_init_var.hpp"

#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/pool_table.hpp"
#include "engine/exit_hooks.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

init_df1b2vector* funnel_init_var::py = nullptr;
imatrix* funnel_init_var::plist = nullptr;
int funnel_init_var::num_vars = 0;
int funnel_init_var::num_active_parameters = 0;
int funnel_init_var::num_inactive_vars = 0;
df1b2variable* funnel_init_var::funnel_constraints_penalty = nullptr;
laplace_approximation_calculator* funnel_init_var::lapprox = nullptr;
funnel_init_var* funnel_init_var::list[max_call_arguments];
funnel_init_var* funnel_init_var::inactive_list[max_call_arguments];
int funnel_init_var::num_listed = 0;
int funnel_init_var::num_inactive_listed = 0;

namespace {

void check_room(int used) {
  if (used >= funnel_init_var::max_call_arguments) {
    ad_fatal("A separable call has more than 200 arguments\n", 1);
  }
}

// Column 2 of M: the direction of the call each parameter takes, 0 for a
// leaf of the call, an independent without a first derivative. Every record
// and replay pass works on one part per direction, and the block-diagonal
// passes lose nothing when the fixed effects are leaves: pass 1 leaves the
// derivative of the call by every independent in its u_dot_bar (in each
// direction alike) and the second derivative by it and a random effect in
// its u_bar in that random effect's direction. The passes of a banded or
// full Hessian read the fixed effects' own directions, so there (and before
// the layout is known, or without a calculator) every parameter takes one.
int number_directions(imatrix& M, int rows) {
  const laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  const bool fixed_leaves = calc != nullptr && calc->block_diagonal_layout();
  const int nf = fixed_leaves ? calc->num_fixed_effects : 0;
  int directions = 0;
  for (int k = 1; k <= rows; ++k) M(k, 2) = M(k, 1) > nf ? ++directions : 0;
  return directions;
}

// One table and one vector of independents serve call after call, keeping
// their storage: a fit makes thousands of calls of one shape. They are never
// destroyed, so a run that ends inside a call leaves no element to give
// back to a pool already gone.
imatrix& kept_parameter_list(int rows) {
  static imatrix* const kept = new imatrix;
  if (kept->rowmax() != rows) {
    kept->deallocate();
    kept->allocate(1, rows, 1, 2);
  }
  return *kept;
}

init_df1b2vector& kept_independents() {
  static init_df1b2vector* const kept = new init_df1b2vector;
  return *kept;
}

}  // namespace

void funnel_init_var::add_to_list() {
  check_room(num_listed);
  list[num_listed++] = this;
}

void funnel_init_var::add_to_inactive_list() {
  check_room(num_inactive_listed);
  inactive_list[num_inactive_listed++] = this;
}

void funnel_init_var::allocate_all() {
  num_vars = 0;
  for (int i = 0; i < num_listed; ++i) num_vars += list[i]->nvar_calc();
  num_active_parameters = num_vars;
  num_inactive_vars = num_inactive_listed;

  plist = nullptr;
  int directions = 0;
  if (num_vars > 0) {
    plist = &kept_parameter_list(num_vars);
    int ii = 1;
    for (int i = 0; i < num_listed; ++i) list[i]->set_index(*plist, ii);
    directions = number_directions(*plist, num_vars);
  }

  // A call without directions still records on a pool of one: pass 1 then
  // gives the first derivatives alone.
  df1b2variable::save_adpool_pointer();
  select_adpool(directions > 0 ? directions : 1);

  py = &kept_independents();
  py->deallocate();
  if (num_vars > 0) {
    py->allocate(1, num_vars);
    // Numbered by direction (0: none) before xinit's values set their first
    // derivatives.
    for (int k = 1; k <= num_vars; ++k) (*py)(k).index = (*plist)(k, 2);
  }
  int ii = 1;
  for (int i = 0; i < num_listed; ++i) list[i]->xinit(*py, ii);
  // The independents carry their values now; the arguments share them.
  const df1b2variable no_penalty(static_cast<const newadkludge*>(nullptr));
  ii = 1;
  for (int i = 0; i < num_listed; ++i) {
    const int first = ii;
    list[i]->set_value(*py, first, no_penalty);
    ii += list[i]->nvar_calc();
  }
  for (int i = 0; i < num_inactive_listed; ++i) inactive_list[i]->set_constant();
}

void funnel_init_var::end_call() {
  if (py != nullptr) py->deallocate();
  py = nullptr;
  plist = nullptr;
  num_listed = 0;
  num_inactive_listed = 0;
  num_vars = 0;
  num_active_parameters = 0;
  num_inactive_vars = 0;
  df1b2variable::restore_adpool_pointer();
}

funnel_init_df1b2variable::funnel_init_df1b2variable(double value, int global_number)
    : df1b2variable(static_cast<const newadkludge*>(nullptr)),
      value_(value),
      global_number_(global_number) {
  if (global_number > 0) {
    add_to_list();
  } else {
    add_to_inactive_list();
  }
}

void funnel_init_df1b2variable::xinit(init_df1b2vector& y, int& ii) {
  y(ii) = value_;
  ++ii;
}

void funnel_init_df1b2variable::set_value(const init_df1b2vector& y, const int& ii,
                                          const df1b2variable&) {
  df1b2variable::operator=(static_cast<const df1b2variable&>(y(ii)));
  ind_index = global_number_;
}

void funnel_init_df1b2variable::set_index(imatrix& M, int& ii) {
  M(ii, 1) = global_number_;
  ++ii;
}

void funnel_init_df1b2variable::set_constant() { df1b2variable::operator=(df1b2variable(value_)); }
