// Fills of the variable matrix. Every element is set through the recording
// assignments of the vector and scalar types, so each filled element is
// recorded as those assignments record; the fills that make scalar
// temporaries enter a level of the return-value ring of their own.
#include "containers/dvar_matrix.hpp"
#include "engine/return_arrays.hpp"

void dvar_matrix::rowfill(int i, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  (*this)(i) = v;
  RETURN_ARRAYS_DECREMENT();
}

void dvar_matrix::colfill(int j, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  for (int i = index_min; i <= index_max; ++i) (*this)(i, j) = v(i);
  RETURN_ARRAYS_DECREMENT();
}

// Through the tested element access: a row shorter than the first row is
// then refused by the safe build instead of written past.
void dvar_matrix::rowfill_seqadd(const int& i, double base, double offset) {
  RETURN_ARRAYS_INCREMENT();
  double t = 0.0;
  for (int j = colmin(); j <= colmax(); ++j) {
    (*this)(i, j) = base + t;
    t += offset;
  }
  RETURN_ARRAYS_DECREMENT();
}

void dvar_matrix::colfill_seqadd(const int& j, double base, double offset) {
  RETURN_ARRAYS_INCREMENT();
  double t = 0.0;
  for (int i = index_min; i <= index_max; ++i) {
    (*this)(i, j) = base + t;
    t += offset;
  }
  RETURN_ARRAYS_DECREMENT();
}

double dvar_matrix::fill_seqadd(double base, double offset) {
  if (!shape) return base;
  for (int i = index_min; i <= index_max; ++i) {
    m[i].fill_seqadd(base, offset);
    base += m[i].size() * offset;
  }
  return base;
}
