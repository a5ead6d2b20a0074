// Small pieces the parameter classes share in their registry operations: the
// running index and the vectors that the operations write through constant
// references, the step limits of the simulation bounds, the label line of
// the text parameter file, and the stand-in for the bounded random step.
// Internal to the parameter classes' sources; not part of quillet.hpp.
#pragma once

#include <ostream>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

namespace parameter_object_support {

// The registry's running index and output vectors are declared const but are
// written through: the passes always hand over their own variables.
inline int& running(const int& ii) { return const_cast<int&>(ii); }

// Element ii of v, then ii + 1.
inline double& entry(const dvector& v, const int& ii) { return const_cast<dvector&>(v)(running(ii)++); }

// The step limit an unbounded value is given.
constexpr double unbounded_step = 1e90;

// bounds(1, ii) = lowest, bounds(2, ii) = highest step, then ii + 1.
inline void put_simulation_bounds(const dmatrix& bounds, const int& ii, double lowest, double highest) {
  dmatrix& b = const_cast<dmatrix&>(bounds);
  const int i = running(ii)++;
  b(1, i) = lowest;
  b(2, i) = highest;
}

// "# name:" and a line end.
inline void write_label_line(std::ostream& s, const char* name) { s << "# " << name << ":\n"; }

// The soft-bounded random step of bounded parameters is not part of this
// build yet: says so on standard error, leaves the n values as they are and
// steps ii over them so the objects after stay in place.
void bounded_random_step_unavailable(const int& ii, int n);

// The ratio of the slopes of the sampling phases' arctangent map and of the
// sine map at the same model value v.
double monte_carlo_slope_ratio(double v, double fmin, double fmax);

}  // namespace parameter_object_support
