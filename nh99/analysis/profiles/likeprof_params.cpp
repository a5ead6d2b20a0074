// The registry of profiled quantities, the settings of each profile, and the
// profiled reported number a model declares.
#include "analysis/profiles/likeprof_params.hpp"

#include <iostream>
#include <string>

#include "engine/exit_hooks.hpp"

// Keeps a fixed table of pointers to the profiled quantities, filled as they are constructed, with
// a count that is also the next free slot. The profile run finds a quantity by its slot and uses
// the same number as its row in the result tables. Nothing here takes an entry out, so a
// registered object must outlive the run.
likeprof_params* likeprof_params::likeprofptr[likeprof_params::max_num_likeprof_params];
int likeprof_params::num_likeprof_params = 0;
const int likeprof_params::max_num_likeprof_params;

void likeprof_params::add_to_list() {
  if (num_likeprof_params >= max_num_likeprof_params) {
    ad_fatal("Error in likeprof_params::add_to_list() -- this version supports at most " +
                 std::to_string(max_num_likeprof_params) + " likelihood profile parameters\n",
             1);
    // Should ad_fatal come back, the object stays unregistered and the table is not overrun.
    return;
  }
  likeprofptr[num_likeprof_params++] = this;
}

void likeprof_params::set_stepsize(double x) {
  // A NaN fails this test too, so the old step stays.
  if (x > 0) {
    stepsize = x;
  } else {
    std::cerr << "Error in likeprof_params::set_stepsize(double x) stepsize must be >0" << std::endl;
  }
}

void likeprof_params::set_stepnumber(int n) {
  if (n >= 1) {
    stepnumber = n;
  } else {
    std::cerr << "Error in likeprof_params::set_stepnumber(int n) stepnumber must be >0"
              << std::endl;
  }
}

param_likeprof_number::param_likeprof_number() { likeprof_params::add_to_list(); }

param_likeprof_number& param_likeprof_number::operator=(double x) {
  param_stddev_number::operator=(x);
  return *this;
}

param_likeprof_number& param_likeprof_number::operator=(const prevariable& x) {
  param_stddev_number::operator=(x);
  return *this;
}
