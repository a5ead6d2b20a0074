// The registry's state and one object's life in it: the static list and
// settings, construction, registration, and the base bodies of the sharing
// operations, which stop the program for a class that has no sharing.
#include "parameters/initial_params.hpp"

#include <new>
#include <string>

#include "engine/exit_hooks.hpp"
#include "parameters/shareinfo.hpp"

adlist_ptr::adlist_ptr(int init_size) : ptr(nullptr), current_size(init_size), current(0) {
  if (init_size > 0) {
    ptr = new (std::nothrow) initial_params*[init_size];
    if (!ptr) ad_fatal("Errorl allocating memory in adlist_ptr\n", 1);
  }
}

adlist_ptr::~adlist_ptr() {
  current = 0;
  current_size = -1;
  delete[] ptr;
  ptr = nullptr;
}

void adlist_ptr::resize() {
  // Doubling an empty list would leave no room for the entry being added.
  const int new_size = current > 0 ? 2 * current : 1;
  initial_params** grown = new (std::nothrow) initial_params*[new_size];
  if (!grown) {
    // Carrying on would store past the end of the old array.
    ad_fatal("Errorl allocating memory in adlist_ptr\n", 1);
    return;
  }
  for (int i = 0; i < current; ++i) grown[i] = ptr[i];
  delete[] ptr;
  ptr = grown;
  current_size = new_size;
}

void adlist_ptr::add_to_list(void* p) {
  if (current > current_size) {
    ad_fatal("This can't happen in adlist_ptr\n", 1);
    return;
  }
  if (current == current_size) {
    resize();
    if (current >= current_size) return;  // the exit hook returned
  }
  ptr[current] = static_cast<initial_params*>(p);
  ++current;
}

adlist_ptr initial_params::varsptr(initial_params::max_num_initial_params);
int initial_params::num_initial_params = 0;
const int initial_params::max_num_initial_params;
int initial_params::max_number_phases = 1;
int initial_params::current_phase = 1;
int initial_params::restart_phase = 0;
int initial_params::sd_phase = 0;
int initial_params::mc_phase = 0;
int initial_params::mceval_phase = 0;
int initial_params::straight_through_flag = 0;

initial_params::initial_params()
    : share_flags(nullptr),
      active_flag(0),
      initial_value_flag(0),
      initial_value(0.0),
      scalefactor(0.0),
      phase_start(0),
      phase_save(-9999),
      phase_stop(0) {}

initial_params::~initial_params() {
  delete share_flags;
  share_flags = nullptr;
}

void initial_params::allocate(int phase) {
  varsptr.add_to_list(static_cast<void*>(this));
  ++num_initial_params;
  phase_start = phase;
  phase_save = phase;
  if (phase > max_number_phases) max_number_phases = phase;
}

void initial_params::add_to_list() {
  if (num_initial_params > max_num_initial_params - 1) {
    ad_fatal(" This version of ZORVAN only supports " + std::to_string(max_num_initial_params) +
                 " initial parameter objects\n",
             1);
    return;
  }
  // The list is never smaller than the fixed capacity unless it has been
  // destroyed, and then there is nowhere to store.
  if (num_initial_params >= varsptr.current_size) {
    ad_fatal("This can't happen in adlist_ptr\n", 1);
    return;
  }
  varsptr.ptr[num_initial_params] = this;
  ++num_initial_params;
}

void initial_params::setshare(const index_type&, const index_type&) {
  ad_fatal(" setshare not yet defined for this class \n", 1);
}

void initial_params::shared_set_value_inv(const dvector&, const int&) {
  ad_fatal(" Error -- shared_scaled_set_value_inv not defined for this class\n", 1);
}

// The message names the inverse transfer: that is the text this default has
// always printed.
void initial_params::shared_set_value(const dvar_vector&, const int&, const dvariable&) {
  ad_fatal(" Error -- shared_scaled_set_value_inv not defined for this class\n", 1);
}

int initial_params::shared_size_count() {
  ad_fatal(" Error -- shared_size_count not defined for this class\n", 1);
  return 0;
}

void get_sp_printf() {}
