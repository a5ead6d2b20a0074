// The phase-blind registry passes and the parameter text stream. Each walks
// initial_params::varsptr in registration order and hands the object its own
// running index, which the object advances by the places it takes.
#include "program/registry_wide_passes.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "io/stream_format.hpp"
#include "program/initial_params.hpp"

namespace registry_wide {

int nvarcalc_all() {
  int n = 0;
  for (int i = 0; i < initial_params::num_initial_params; ++i) n += initial_params::varsptr[i]->size_count();
  return n;
}

void xinit_all(const dvector& y) {
  int ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->set_value_inv(y, ii);
}

// An object that takes no places leaves p unchanged, so its store would only
// repeat the previous object's; it is skipped, which also keeps an empty
// object registered first from writing pen(0) of a vector numbered from 1.
dvariable reset_all(const dvar_vector& x, const dvector& pen) {
  dvector& pen_out = const_cast<dvector&>(pen);
  dvariable total = 0.0;
  dvariable p = 0.0;
  int ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    const int first = ii;
    initial_params::varsptr[i]->set_value(x, ii, p);
    if (ii > first) pen_out(ii - 1) = value(p);
    total += p;
  }
  return total;
}

void save(const std::ofstream& s, int prec) {
  std::ofstream& out = const_cast<std::ofstream&>(s);
  out << setshowpoint();
  out.width(prec + 6);
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->save_value(s, prec);
}

void restore(const std::ifstream& s) {
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->restore_value(s);
}

}  // namespace registry_wide
