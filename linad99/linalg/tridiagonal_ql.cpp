// The implicit-shift QL iteration on constant tridiagonal matrices: the
// shared iteration of symmetric_eigen_steps.hpp on doubles, with the step
// limits of the forms with and without vectors.
#include "linalg/tridiagonal_ql.hpp"

#include "linalg/symmetric_eigen_steps.hpp"

namespace {

int default_step_limit(int n) { return 30 + 10 * (n / 100); }

// z is null when no vectors are wanted.
void ql_implicit(dvector& d, dvector& e, dmatrix* z, int step_limit) {
  eigen_steps::ql_implicit<double>(d, e, z, step_limit);
}

}  // namespace

void get_eigen(dvector& d, dvector& e, const dmatrix&) {
  ql_implicit(d, e, nullptr, default_step_limit(d.size()));
}

void get_eigenv(dvector& d, dvector& e, dmatrix& z) { ql_implicit(d, e, &z, 30); }

dvector get_eigen_values(dvector& d, dvector& e) {
  ql_implicit(d, e, nullptr, default_step_limit(d.size()));
  return d;
}

dvector get_eigen_values(const dvector& d, const dvector& e, dmatrix& z) {
  // Private copies numbered from 1, as the iteration addresses them.
  dvector values(1, d.size());
  dvector off(1, e.size());
  for (int i = 0; i < d.size(); ++i) values(1 + i) = d(d.indexmin() + i);
  for (int i = 0; i < e.size(); ++i) off(1 + i) = e(e.indexmin() + i);
  ql_implicit(values, off, &z, default_step_limit(d.size()));
  values.shift(d.indexmin());
  return values;
}
