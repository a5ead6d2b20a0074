// Small pieces the parameter classes share in their registry operations: the
// running index and the vectors that the operations write through constant
// references, the walk over a matrix's elements in flat order, the step
// limits of the simulation bounds, the bounded random step, the slope ratio
// of the sampling map, and the label line of the text parameter file.
// Internal to the parameter classes' sources; not part of quillet.hpp.
#pragma once

#include <ostream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"

namespace parameter_object_support {

// The registry's running index and output vectors are declared const but are
// written through: the passes always hand over their own variables.
inline int& running(const int& ii) { return const_cast<int&>(ii); }

// Element ii of v, then ii + 1.
inline double& entry(const dvector& v, const int& ii) { return const_cast<dvector&>(v)(running(ii)++); }

// f(row, column) for every element of every allocated row of m, in flat
// order: rows ascending, each row from its lowest column. An unallocated
// matrix has no elements.
template <class F>
void for_each_matrix_element(const dvar_matrix& m, F f) {
  if (m.get_shape() == nullptr) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvar_vector& row = m(i);
    if (!row) continue;
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) f(row, j);
  }
}

// The step limit an unbounded value is given.
constexpr double unbounded_step = 1e90;

// bounds(1, ii) = lowest, bounds(2, ii) = highest step, then ii + 1.
inline void put_simulation_bounds(const dmatrix& bounds, const int& ii, double lowest, double highest) {
  dmatrix& b = const_cast<dmatrix&>(bounds);
  const int i = running(ii)++;
  b(1, i) = lowest;
  b(2, i) = highest;
}

// The random step of a bounded value x0 in [lo, hi]: new_value_mc with the
// standardized step y(ii) and the step scale scale(ii); the step's derivative
// goes to jac(ii). Returns the new value; ii + 1.
double bounded_random_step(const dvector& jac, const dvector& y, const dvector& scale, const int& ii,
                           double x0, double lo, double hi);

// "# name:" and a line end.
inline void write_label_line(std::ostream& s, const char* name) { s << "# " << name << ":\n"; }

// The ratio of the slopes of the sampling phases' arctangent map and of the
// sine map at the same model value v.
double monte_carlo_slope_ratio(double v, double fmin, double fmax);
// The same ratio at the model value that the arctangent map gives the flat
// value w.
double monte_carlo_slope_ratio_at_flat(double w, double fmin, double fmax);

}  // namespace parameter_object_support
