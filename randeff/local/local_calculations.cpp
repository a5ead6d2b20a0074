// The registries, the switch of tape and pool, and the chain rule of local
// calculations.
#include "local/local_calculations.hpp"

#include <iostream>

#include "containers/imatrix.hpp"
#include "df1b2/pool_table.hpp"
#include "engine/exit_hooks.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/main_tape.hpp"

// Runs a calculation on its own tape and derivative pool, and carries the results back to the
// variables of the main calculation. Local independents and dependents sit in static lists of
// pointers; allocate_all counts the independents, sets the main tape and pool aside and gives the
// independents their values. Assigning to a local dependent copies its value to the main variable
// and adds the chain-rule terms of the listed independents. end_local_calculations must close the
// sequence: it empties the lists and brings the main tape and pool back. This state is global, so
// one local calculation is set up at a time.
local_init_pass1_var* local_init_pass1_var::list[max_local_variables];
int local_init_pass1_var::num_vars = 0;
int local_init_pass1_var::num_active_parameters = 0;
local_dep_var* local_dep_var::list[max_local_variables];
local_dep_var* local_dep_var::inactive_list[max_local_variables];
int local_dep_var::num_vars = 0;
int local_dep_var::num_inactive_vars = 0;
local_init_var* local_init_var::list[max_local_variables];
int local_init_var::num_vars = 0;
int local_init_var::num_active_parameters = 0;

namespace {

// Stores the bare pointer without taking ownership, so the object must stay alive until the counts
// are reset.
template <class T>
void append(T** list, int& n, T* p) {
  if (n >= max_local_variables) {
    ad_fatal("More than 200 variables in a local calculation\n", 1);
    return;
  }
  list[n++] = p;
}

// The main calculation's nvar: that of the pool the local calculation set aside.
int main_nvar() {
  if (df1b2variable::adpool_stack_pointer <= 0) {
    std::cerr << "this can't happen\n";
    ad_exit(1);
    return 0;
  }
  // The stack pointer is one past the last saved pool, hence the - 1; this holds only between
  // switch_to_local and the restore.
  return df1b2variable::adpool_nvar_stack[df1b2variable::adpool_stack_pointer - 1];
}

// The local tape current and a pool for n local independents, the main
// tape and pool set aside.
void switch_to_local(int n) {
  // Saved first, because select_adpool below replaces the current pool.
  df1b2variable::save_adpool_pointer();
  df1b2_gradlist& local = local_tape();
  // Kept so that end_local_calculations can reinstate the main tape.
  globalf1b2gradlist = f1b2gradlist;
  f1b2gradlist = &local;
  select_adpool(n);
}

}  // namespace

// Created on the first call and kept for later local calculations, so the sizes are read only
// once.
df1b2_gradlist& local_tape() {
  if (localf1b2gradlist == nullptr) {
    const df1b2_tape_sizes& s = local_tape_sizes();
    localf1b2gradlist = new df1b2_gradlist(s.list, s.nlist, s.list2, s.nlist2, s.list3, s.nlist3,
                                           "lf1b2list1");
  }
  return *localf1b2gradlist;
}

void local_init_pass1_var::add_to_list() { append(list, num_vars, this); }

void local_init_pass1_var::set_dot_all() {
  for (int i = 0; i < num_vars; ++i) list[i]->set_dot(i);
}

int local_init_pass1_var::nvarcalc_all() {
  int n = 0;
  for (int i = 0; i < num_vars; ++i) n += list[i]->nvar_calc();
  return n;
}

// The count must come first because it sizes the pool, and the variables are allocated last so
// that they do so under the local pool.
void local_init_pass1_var::allocate_all() {
  num_active_parameters = nvarcalc_all();
  switch_to_local(num_active_parameters);
  for (int i = 0; i < num_vars; ++i) list[i]->allocate();
}

// Only notes the value and the derivative array; the value is stored in allocate, once the local
// pool is selected. p is not owned and must outlive the calculation.
local_init_pass1_df1b2variable::local_init_pass1_df1b2variable(double x, double* p)
    : df1b2variable(static_cast<const newadkludge*>(nullptr)), xu(x), pu(p) {
  add_to_list();
}

void local_init_pass1_df1b2variable::allocate() {
  df1b2variable::allocate();
  *u = xu;
}

// pu[i] serves as the derivative of this variable in main direction i, so pu must hold at least
// main_nvar() values.
void local_init_pass1_df1b2variable::dot_calcs(local_dep_df1b2variable& d, int k) {
  const int n = main_nvar();
  for (int i = 0; i < n; ++i) d.p->u_dot[i] += d.u_dot[k] * pu[i];
}

void local_dep_var::add_to_list() {
  // Set before append raises the count, so index is the variable's own slot in list.
  index = num_vars;
  append(list, num_vars, this);
}

void local_dep_var::add_to_inactive_list() {
  // -1 marks a variable that has no slot in the active list.
  index = -1;
  append(inactive_list, num_inactive_vars, this);
}

void local_dep_var::allocate_all() {
  for (int i = 0; i < num_vars; ++i) list[i]->allocate();
}

void local_dep_var::deallocate_all() {
  for (int i = 0; i < num_vars; ++i) list[i]->deallocate();
}

int local_dep_var::nvarcalc_all() {
  int n = 0;
  for (int i = 0; i < num_vars; ++i) n += list[i]->nvar_calc();
  return n;
}

local_dep_df1b2variable::local_dep_df1b2variable()
    : df1b2variable(static_cast<const newadkludge*>(nullptr)), p(new df1b2variable), owns_p_(true) {
  add_to_list();
}

// With p null this form can't be assigned to; operator= refuses it.
local_dep_df1b2variable::local_dep_df1b2variable(double* first, double* second)
    : p(nullptr), pu1(first), pu2(second), owns_p_(false) {
  add_to_list();
}

// The cast is needed because assignment writes the value and derivatives back into g. The value is
// read only if g has storage; otherwise xu is 0.
local_dep_df1b2variable::local_dep_df1b2variable(const df1b2variable& g)
    : df1b2variable(static_cast<const newadkludge*>(nullptr)),
      p(const_cast<df1b2variable*>(&g)),
      xu(g.allocated() ? *g.u : 0.0),
      owns_p_(false) {
  add_to_list();
}

local_dep_df1b2variable::~local_dep_df1b2variable() {
  // p may point at the caller's variable, which must not be deleted here.
  if (owns_p_) delete p;
}

local_dep_df1b2variable& local_dep_df1b2variable::operator=(const df1b2variable& x) {
  if (p == nullptr) {
    ad_fatal("local_dep_df1b2variable: assigned to, but it stands for no main variable\n", 1);
    return *this;
  }
  df1b2variable::operator=(x);
  *p->u = *u;
  // Must follow the assignment above, since the chain rule reads this variable's new u_dot.
  local_init_var::dot_calcs_all(*this);
  return *this;
}

// Fills row ii with the stored position and the row's own number; ii is a reference, so the next
// variable continues on the following row.
void local_dep_df1b2variable::set_index(imatrix& m, int& ii) {
  m(ii, 1) = position_;
  m(ii, 2) = ii;
  ++ii;
}

local_dep_df1b2vector::local_dep_df1b2vector(const df1b2vector& v) : pv(const_cast<df1b2vector*>(&v)) {
  add_to_list();
  // Elements without blocks: each takes its block when it is assigned.
  const int kept = df1b2variable::noallocate;
  // The old setting is put back afterwards rather than 0, so a caller that had already turned
  // allocation off keeps it off.
  df1b2variable::noallocate = 1;
  df1b2vector::allocate(v.indexmin(), v.indexmax());
  df1b2variable::noallocate = kept;
}

// Uses one row of m per element of the main vector and leaves ii on the row after the last.
void local_dep_df1b2vector::set_index(imatrix& m, int& ii) {
  for (int k = 0; k < pv->size(); ++k) {
    m(ii, 2) = ii;
    ++ii;
  }
}

void local_init_var::add_to_list() { append(list, num_vars, this); }

void local_init_var::allocate_all() {
  num_active_parameters = 0;
  for (int i = 0; i < num_vars; ++i) num_active_parameters += list[i]->nvar_calc();
  switch_to_local(num_active_parameters);
  // The list position i becomes the variable's derivative direction; dot_calcs_all passes the same
  // i, so the list must not change in between.
  for (int i = 0; i < num_vars; ++i) list[i]->allocate(i);
}

void local_init_var::dot_calcs_all(local_dep_df1b2variable& d) {
  for (int i = 0; i < num_vars; ++i) list[i]->dot_calcs(d, i);
}

// The dependents are released first, while their count is still set and the local pool is current.
// Resetting the counts is enough to empty the lists; the old pointers are simply overwritten by
// later registrations.
void local_init_var::end_local_calculations() {
  local_dep_var::deallocate_all();
  num_vars = 0;
  local_dep_var::num_vars = 0;
  local_dep_var::num_inactive_vars = 0;
  local_init_pass1_var::num_vars = 0;
  f1b2gradlist = globalf1b2gradlist;
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::restore_adpool_pointer();
}

// Keeps the address of m, so m must stay alive until the local calculation ends.
local_init_df1b2variable::local_init_df1b2variable(const df1b2variable& m)
    : df1b2variable(static_cast<const newadkludge*>(nullptr)), main_variable(&m) {}

// The copy stands for the same main variable as other, not for other itself.
local_init_df1b2variable::local_init_df1b2variable(const local_init_df1b2variable& other)
    : local_init_var(),
      df1b2variable(static_cast<const newadkludge*>(nullptr)),
      main_variable(other.main_variable) {}

void local_init_df1b2variable::allocate(int k) {
  df1b2variable::allocate();
  *u = *main_variable->u;
  // The seed: the derivative of this variable with respect to itself, in its own direction k.
  u_dot[k] = 1.0;
}

// Adds (d result / d local k) times (d local k / d main i). With d.u_dot[k] = 3 and main
// derivatives (1, 4), the main result gains (3, 12); the sum over k builds the full derivative, on
// top of what d.p->u_dot already held.
void local_init_df1b2variable::dot_calcs(local_dep_df1b2variable& d, int k) {
  const int n = main_nvar();
  for (int i = 0; i < n; ++i) d.p->u_dot[i] += d.u_dot[k] * main_variable->u_dot[i];
}
