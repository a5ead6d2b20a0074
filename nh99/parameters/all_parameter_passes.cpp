// The phase-blind registry passes of initial_params and the parameter text
// stream. Each walks varsptr in registration order and hands the object its
// own running index, which the object advances by the places it takes.
#include "arith/scalar_arithmetic.hpp"
#include "io/stream_format.hpp"
#include "parameters/initial_params.hpp"

int initial_params::nvarcalc_all() {
  int n = 0;
  for (int i = 0; i < num_initial_params; ++i) n += varsptr[i]->size_count();
  return n;
}

void initial_params::xinit_all(const dvector& y) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->set_value_inv(y, ii);
}

// An object that takes no places leaves p unchanged, so its store would only
// repeat the previous object's; it is skipped, which also keeps an empty
// object registered first from writing pen(0) of a vector numbered from 1.
dvariable initial_params::reset_all(const dvar_vector& x, const dvector& pen) {
  dvector& pen_out = const_cast<dvector&>(pen);
  dvariable total = 0.0;
  dvariable p = 0.0;
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    const int first = ii;
    varsptr[i]->set_value(x, ii, p);
    if (ii > first) pen_out(ii - 1) = value(p);
    total += p;
  }
  return total;
}

void initial_params::save(const std::ofstream& s, int prec) {
  std::ofstream& out = const_cast<std::ofstream&>(s);
  out << setshowpoint();
  out.width(prec + 6);
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->save_value(s, prec);
}

void initial_params::restore(const std::ifstream& s) {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->restore_value(s);
}
