// The registry of reported quantities: registration with its fixed limit,
// the counts and scalar offsets the analyses size their vectors with, and the
// passes that copy values out and standard deviations back in registration
// order.
#include "analysis/reports/stddev_params.hpp"

#include <cstdlib>
#include <iostream>

stddev_params* stddev_params::stddevptr[stddev_params::max_stddev_params] = {};
int stddev_params::num_stddev_params = 0;
stddev_params* stddev_params::stddev_number_ptr[stddev_params::max_stddev_params] = {};
int stddev_params::num_stddev_number_params = 0;

namespace {

// The tables are fixed; a model with more quantities cannot be reported on,
// and registration happens while the model is constructed, so the process
// ends at once.
[[noreturn]] void registry_full() {
  std::cerr << "This version of ZORVAN only supports " << stddev_params::num_stddev_params << "\n";
  std::exit(1);
}

}  // namespace

void stddev_params::add_to_list() {
  if (num_stddev_params > max_stddev_params - 1) registry_full();
  stddevptr[num_stddev_params++] = this;
}

void stddev_params::add_to_gui_list() {
  if (num_stddev_number_params > max_stddev_params - 1) registry_full();
  stddev_number_ptr[num_stddev_number_params++] = this;
}

int stddev_params::num_stddev_calc() {
  int n = 0;
  for (int i = 0; i < num_stddev_params; ++i) n += stddevptr[i]->size_count();
  return n;
}

// Both tables keep construction order, so the scalars appear in stddevptr in
// the order of stddev_number_ptr and one pass over stddevptr finds them all.
void stddev_params::get_stddev_number_offset() {
  int offset = 1;
  int j = 0;
  for (int i = 0; i < num_stddev_params && j < num_stddev_number_params; ++i) {
    stddev_params* p = stddevptr[i];
    if (p == stddev_number_ptr[j]) {
      p->setindex(offset);
      if (++j == num_stddev_number_params) break;
    }
    offset += p->size_count();
  }
}

ivector stddev_params::copy_all_number_offsets() {
  ivector offsets(1, num_stddev_number_params);
  for (int k = 1; k <= num_stddev_number_params; ++k) offsets(k) = stddev_number_ptr[k - 1]->getindex();
  return offsets;
}

void stddev_params::copy_all_values(const dvector& v, const int& ii) {
  for (int k = 0; k < num_stddev_params; ++k) stddevptr[k]->copy_value_to_vector(v, ii);
}

void stddev_params::copy_all_number_values(const dvector& v, const int& ii) {
  for (int k = 0; k < num_stddev_number_params; ++k) stddev_number_ptr[k]->copy_value_to_vector(v, ii);
}

void stddev_params::get_all_sd_values(const dvector& v, const int& ii) {
  for (int k = 0; k < num_stddev_params; ++k) stddevptr[k]->get_sd_values(v, ii);
}
