// The registry of the random-effects parameter objects and its passes.
#include "df1b2/initial_df1b2params.hpp"

#include "engine/exit_hooks.hpp"
#include "parameters/initial_params.hpp"

// Parameter objects join one list when constructed and leave it when destroyed. The passes that
// set values, number elements or fill scale factors walk it in registration order with one running
// position ii, so that order decides which stretch of a vector belongs to which object.
// stddev_scale skips objects outside the current phase and packs the rest without gaps.
initial_df1b2params* initial_df1b2params::varsptr[max_num_initial_df1b2params];
int initial_df1b2params::num_initial_df1b2params = 0;
initial_df1b2params* initial_df1b2params::varsptr_sav[max_num_initial_df1b2params];
int initial_df1b2params::num_initial_df1b2params_sav = 0;
int initial_df1b2params::current_phase = 0;
df1b2_pointer_table* initial_df1b2params::pointer_table = nullptr;
int initial_df1b2params::separable_flag = 0;
int initial_df1b2params::separable_calculation_type = 0;
int initial_df1b2params::have_bounded_random_effects = 0;
double initial_df1b2params::cobjfun = 0.0;

namespace {

// Removes p from the first n entries of list, keeping the others' order.
void remove_from(initial_df1b2params** list, int& n, const initial_df1b2params* p) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    // k never overtakes i, so compacting in place overwrites only entries already read: a, p, b
    // becomes a, b with n = 2.
    if (list[i] != p) list[k++] = list[i];
  }
  n = k;
}

}  // namespace

// A virtual call from a base constructor runs this class's add_to_list, even if a derived class
// overrides it.
initial_df1b2params::initial_df1b2params() { add_to_list(); }

initial_df1b2params::~initial_df1b2params() {
  remove_from(varsptr, num_initial_df1b2params, this);
  // The set-aside list must drop the object too, or restore_varsptr could bring back a dangling
  // pointer.
  remove_from(varsptr_sav, num_initial_df1b2params_sav, this);
}

void initial_df1b2params::add_to_list() {
  if (num_initial_df1b2params >= max_num_initial_df1b2params) {
    ad_fatal("More than 1000 random-effects parameter objects\n", 1);
    return;
  }
  varsptr[num_initial_df1b2params++] = this;
}

void initial_df1b2params::reset_all(const dvector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_df1b2params; ++i) varsptr[i]->set_value(x, ii);
}

int initial_df1b2params::stddev_scale(const dvector& d, const dvector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_df1b2params; ++i) {
    if (withinbound(0, varsptr[i]->phase_start, current_phase)) varsptr[i]->sd_scale(d, x, ii);
  }
  // ii ends one past the last filled position: active objects of 3 and 2 elements leave it at 6,
  // giving 5.
  return ii - 1;
}

int initial_df1b2params::set_index() {
  int ii = 1;
  for (int i = 0; i < num_initial_df1b2params; ++i) varsptr[i]->set_index(1, ii);
  return ii - 1;
}

void initial_df1b2params::reset(const init_df1b2vector& y, const df1b2variable& pen) {
  int ii = 1;
  for (int i = 0; i < num_initial_df1b2params; ++i) varsptr[i]->set_value(y, ii, pen);
}

void initial_df1b2params::save_varsptr() {
  for (int i = 0; i < num_initial_df1b2params; ++i) varsptr_sav[i] = varsptr[i];
  num_initial_df1b2params_sav = num_initial_df1b2params;
  // Zeroing the count empties the list; the old pointers stay in the array, beyond the end of
  // every loop.
  num_initial_df1b2params = 0;
}

void initial_df1b2params::restore_varsptr() {
  if (num_initial_df1b2params > 0) return;
  for (int i = 0; i < num_initial_df1b2params_sav; ++i) varsptr[i] = varsptr_sav[i];
  num_initial_df1b2params = num_initial_df1b2params_sav;
}
