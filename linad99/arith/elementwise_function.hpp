// An elementwise function of a variable vector whose derivative needs only
// the argument (the roots, squares and powers, the trigonometric functions,
// the logarithm): its record and its derivative routine, made from the
// function's markers, value and slope. Private to arith/.
#pragma once

#include "containers/dvar_vector.hpp"
#include "recording/record.hpp"

namespace elementwise_function {

// F gives the markers (open, close), the routine, value(x) and adjoint(x,
// dz): what element i adds to v's adjoint, dz_i times dz_i/dv_i, in the order
// its formula has. Saved: the argument's values and position, the result's
// position.
template <class F>
struct argument_record {
  static constexpr recording::record items{F::open, recording::values, recording::vector_position,
                                           recording::vector_position, F::close};
};

template <class F>
dvar_vector record_by_argument(const dvar_vector& v) {
  dvar_vector z(v.index_min, v.index_max);
  for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = F::value(v.va[i].x);
  argument_record<F>::items.save(v, v, z);
  recording::record_entry(F::routine);
  return z;
}

template <class F>
void reverse_by_argument() {
  const auto [x, v, z] = argument_record<F>::items.restore();
  for (int i = v.min; i <= v.max; ++i) {
    const double dz = z.va[i].x;
    z.va[i].x = 0.0;
    v.va[i].x += F::adjoint(x[i], dz);
  }
}

}  // namespace elementwise_function
