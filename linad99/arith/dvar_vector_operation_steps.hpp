// The steps the whole-vector operations of the arithmetic share around their
// record (recording/record.hpp): the bound test, the result computed on
// values, and on the reverse side the loops that take a result's adjoints
// (leaving its cells at 0 for the vector that used them before) while adding
// the contributions straight into the operands' cells, with no vector built
// in between. Private to arith/.
#pragma once

#include "containers/dvar_vector.hpp"
#include "engine/exit_hooks.hpp"
#include "recording/saved_positions.hpp"

namespace vector_steps {

// True when a and b have the same bounds; otherwise the run ends with text
// and status. Should the exit hook return, the caller returns an empty result.
template <class A, class B>
inline bool same_range(const A& a, const B& b, const char* text, int status) {
  if (a.indexmin() == b.indexmin() && a.indexmax() == b.indexmax()) return true;
  ad_fatal(text, status);
  return false;
}

// A new variable vector over lb..ub holding value(i); nothing is recorded.
template <class Value>
inline dvar_vector computed_vector(int lb, int ub, Value value) {
  dvar_vector z(lb, ub);
  double_and_int* const cells = z.va;
  for (int i = lb; i <= ub; ++i) cells[i].x = value(i);
  return z;
}

// a p + b q for signs a and b (not both -1), written as the operators write
// it: q + p, q - p or p - q.
template <int a, int b>
inline double signed_sum(double p, double q) {
  static_assert((a == 1 || a == -1) && (b == 1 || b == -1) && (a > 0 || b > 0),
                "signs +1 or -1, not both -1");
  if constexpr (b < 0) {
    return p - q;
  } else if constexpr (a < 0) {
    return q - p;
  } else {
    return q + p;
  }
}

// Calls f(i, dz_i) for every element of z from the highest index down, dz_i
// being z's adjoint, which is set to 0 as it is taken. Sums formed in f thus
// accumulate from the highest index down.
template <class F>
inline void for_each_adjoint(const dvar_vector_position& z, F f) {
  double_and_int* const cells = z.va;
  for (int i = z.max; i >= z.min; --i) {
    const double dz = cells[i].x;
    cells[i].x = 0.0;
    f(i, dz);
  }
}

// Takes z's adjoints and adds factor * dz_i into v's cells (factor -1 flips
// the sign exactly, 0.0 giving -0.0).
inline void add_scaled_adjoints(const dvar_vector_position& z, const dvar_vector_position& v, double factor) {
  double_and_int* const target = v.va;
  for_each_adjoint(z, [target, factor](int i, double dz) { target[i].x += factor * dz; });
}

// The same, returning the sum of z's adjoints (highest index first).
inline double add_scaled_adjoints_summed(const dvar_vector_position& z, const dvar_vector_position& v,
                                         double factor) {
  double_and_int* const target = v.va;
  double sum = 0.0;
  for_each_adjoint(z, [target, factor, &sum](int i, double dz) {
    sum += dz;
    target[i].x += factor * dz;
  });
  return sum;
}

// The same, returning the sum of dz_i s_i (highest index first): a scalar
// operand's share and the vector's in one pass over z.
inline double add_scaled_adjoints_dotted(const dvar_vector_position& z, const dvar_vector_position& v,
                                         double factor, const double* s) {
  double_and_int* const target = v.va;
  double sum = 0.0;
  for_each_adjoint(z, [target, factor, s, &sum](int i, double dz) {
    sum += dz * s[i];
    target[i].x += factor * dz;
  });
  return sum;
}

}  // namespace vector_steps
