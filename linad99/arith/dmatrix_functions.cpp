// Elementwise functions of constant matrices, each result allocated like its
// operand and filled row by row from the vector functions of the rows.
#include "arith/dmatrix_functions.hpp"

#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_functions.hpp"
#include "containers/ivector.hpp"

namespace {

// A new matrix shaped like m with row i = f(m(i)).
template <class F>
dmatrix map_rows(const dmatrix& m, F f) {
  dmatrix result;
  result.allocate(m);
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = f(m(i));
  return result;
}

// A new matrix with m's row range whose row i has the column range of m's
// row i and receives a copy of f(i), the vector function of that row (and of
// the same row of a second operand). Unlike allocate(m), an unallocated m
// gives an unallocated result.
template <class F>
dmatrix map_rows_ragged(const dmatrix& m, F f) {
  ivector lower(m.rowmin(), m.rowmax());
  ivector upper(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    lower(i) = m(i).indexmin();
    upper(i) = m(i).indexmax();
  }
  dmatrix result(m.rowmin(), m.rowmax(), lower, upper);
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = f(i);
  return result;
}

}  // namespace

dmatrix mfexp(const dmatrix& m) {
  return map_rows(m, [](const dvector& r) { return mfexp(r); });
}

dmatrix mfexp(const dmatrix& m, double c) {
  return map_rows(m, [c](const dvector& r) { return mfexp(r, c); });
}

dmatrix square(const dmatrix& m) {
  return map_rows(m, [](const dvector& r) { return square(r); });
}

dmatrix operator/(const dmatrix& m, double d) {
  return map_rows(m, [d](const dvector& r) { return r / d; });
}

dmatrix operator/(double d, const dmatrix& m) {
  return map_rows(m, [d](const dvector& r) { return d / r; });
}

dmatrix& operator*=(dmatrix& m, double d) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) m(i) *= d;
  return m;
}

dmatrix& operator/=(dmatrix& m, double d) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) m(i) /= d;
  return m;
}

dmatrix exp(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return exp(m(i)); });
}

dmatrix log(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return log(m(i)); });
}

dmatrix sin(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return sin(m(i)); });
}

dmatrix cos(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return cos(m(i)); });
}

dmatrix tan(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return tan(m(i)); });
}

dmatrix sqrt(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return sqrt(m(i)); });
}

dmatrix sqr(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return sqr(m(i)); });
}

dmatrix cube(const dmatrix& m) {
  return map_rows_ragged(m, [&m](int i) { return cube(m(i)); });
}

dmatrix pow(const dmatrix& m, int e) {
  return map_rows_ragged(m, [&m, e](int i) { return pow(m(i), e); });
}

dmatrix pow(const dmatrix& m, double e) {
  return map_rows_ragged(m, [&m, e](int i) { return pow(m(i), e); });
}

dmatrix elem_prod(const dmatrix& m, const dmatrix& n) {
  return map_rows_ragged(m, [&m, &n](int i) { return elem_prod(m(i), n(i)); });
}

dmatrix elem_div(const dmatrix& m, const dmatrix& n) {
  return map_rows_ragged(m, [&m, &n](int i) { return elem_div(m(i), n(i)); });
}
