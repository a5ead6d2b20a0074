// Fills of the variable vector. Elements are set through the recorded scalar
// assignment from a double, so each filled element drops the adjoint its cell
// carried; the fill enters a level of the return-value ring of its own.
#include "containers/dvar_vector.hpp"
#include "engine/return_arrays.hpp"

// Element i = base + t, t growing by offset after each element by repeated
// addition (so element k is base plus k additions, not k * offset).
void dvar_vector::fill_seqadd(double base, double offset) {
  RETURN_ARRAYS_INCREMENT();
  double t = 0.0;
  for (int i = index_min; i <= index_max; ++i) {
    (*this)(i) = base + t;
    t += offset;
  }
  RETURN_ARRAYS_DECREMENT();
}
