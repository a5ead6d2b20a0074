// The variable-vector face of the limited-memory BFGS step: the values go
// into double buffers, lbfgs_ takes its step, and the point, diag and the
// search's state come back into the variables' values.
#include "laplace/xlbfgs.hpp"

#include <vector>

#include "minimizers/lbfgs.hpp"

namespace {

std::vector<double> values_of(const dvar_vector& v, int count) {
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = v.elem_value(v.indexmin() + i);
  return out;
}

void put_values(const dvar_vector& v, const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) v.elem_value(v.indexmin() + static_cast<int>(i)) = values[i];
}

}  // namespace

void xlbfgs_(int* n, int* m, const dvar_vector& v, const dvariable& f, const dvar_vector& g,
             int* diagco, const dvar_vector& diag, int* iprint, double* eps, double* xtol,
             const dvar_vector& w, int* iflag, int* iter) {
  const int count = *n > 0 ? *n : 0;
  const int state = *n > 0 && *m > 0 ? *n * (2 * *m + 1) + 2 * *m : 0;
  std::vector<double> x = values_of(v, count);
  const std::vector<double> gx = values_of(g, count);
  std::vector<double> d = values_of(diag, count);
  std::vector<double> work = values_of(w, state);
  const double fx = value(f);
  lbfgs_(n, m, x.data(), &fx, gx.data(), diagco, d.data(), iprint, eps, xtol, work.data(), iflag,
         iter);
  put_values(v, x);
  put_values(diag, d);
  put_values(w, work);
}
