// Elementwise functions of variable matrices, one recorded vector function
// per row. The rows of the result hold the row temporaries themselves, so no
// value is copied, except for square, whose result is allocated first.
#include "arith/dvar_matrix_functions.hpp"

#include "arith/dvar_matrix_by_rows.hpp"
#include "arith/dvar_vector_functions.hpp"

using namespace matrix_by_rows;

dvar_matrix mfexp(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return mfexp(r); });
}

dvar_matrix mfexp(const dvar_matrix& m, double b) {
  return map_rows_sharing(m, [b](const dvar_vector& r) { return mfexp(r, b); });
}

// Full allocation with m's shape (no return-value level: the row function
// and the copy use none of the ring).
dvar_matrix square(const dvar_matrix& m) {
  dvar_matrix result;
  result.allocate(m);
  for (int i = result.rowmin(); i <= result.rowmax(); ++i) result.elem(i) = square(m.elem(i));
  return result;
}

dvar_matrix exp(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return exp(r); });
}

dvar_matrix log(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return log(r); });
}

dvar_matrix sin(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return sin(r); });
}

dvar_matrix cos(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return cos(r); });
}

dvar_matrix tan(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return tan(r); });
}

dvar_matrix sqrt(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return sqrt(r); });
}

dvar_matrix sqr(const dvar_matrix& m) {
  return map_rows_sharing(m, [](const dvar_vector& r) { return sqr(r); });
}
