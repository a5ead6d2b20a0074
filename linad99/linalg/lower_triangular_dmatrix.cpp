// Construction of the ragged lower triangle and its full-matrix forms. The
// full results span the triangle's row range in both directions.
#include "linalg/lower_triangular_dmatrix.hpp"

lower_triangular_dmatrix::lower_triangular_dmatrix(int min, int max) : dmatrix(min, max) {
  if (max < min) return;
  // Row i gets i - min + 1 elements, so a range of 1..3 gives rows of 1, 2 and 3.
  for (int i = min; i <= max; ++i) elem(i).allocate(min, i);
}

dmatrix symmetrize(const lower_triangular_dmatrix& t) {
  const int min = t.rowmin(), max = t.rowmax();
  dmatrix s(min, max, min, max);
  for (int i = min; i <= max; ++i) {
    s(i, i) = t(i, i);
    for (int j = i + 1; j <= max; ++j) {
      // Both halves read t(j, i) with j > i, because t(i, j) lies above the diagonal and has no
      // storage.
      s(i, j) = t(j, i);
      s(j, i) = t(j, i);
    }
  }
  return s;
}

dmatrix fillout(const lower_triangular_dmatrix& t) {
  const int min = t.rowmin(), max = t.rowmax();
  dmatrix f(min, max, min, max);
  for (int i = min; i <= max; ++i) {
    // Here i is the column: over 1..3, i = 2 zeroes f(1, 2), then copies t(2, 2) and t(3, 2)
    // downwards.
    for (int j = min; j < i; ++j) f(j, i) = 0.0;
    for (int k = i; k <= max; ++k) f(k, i) = t(k, i);
  }
  return f;
}

dmatrix fillout_trans(const lower_triangular_dmatrix& t) {
  const int min = t.rowmin(), max = t.rowmax();
  dmatrix f(min, max, min, max);
  for (int i = min; i <= max; ++i) {
    for (int j = min; j < i; ++j) f(i, j) = 0.0;
    // Column i of t becomes row i, so f(2, 3) takes t(3, 2).
    for (int k = i; k <= max; ++k) f(i, k) = t(k, i);
  }
  return f;
}
