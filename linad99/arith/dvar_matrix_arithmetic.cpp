// Arithmetic of variable matrices, built as loops over the rows calling the
// recorded vector operations, so a matrix operation leaves one record per
// row and the sweep needs nothing of its own. Results built from row shells
// keep the row temporaries' storage; the products with a double allocate
// the result first and copy each row in (one more record per row).
#include "arith/dvar_matrix_arithmetic.hpp"

#include "arith/dvar_matrix_by_rows.hpp"
#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/elementwise_product.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

using namespace matrix_by_rows;

// ---- Sums and differences of two matrices --------------------------------------

dvar_matrix operator+(const dvar_matrix& x, const dmatrix& m) {
  // The row operation runs only once both outlines have matched. The shared helper opens and
  // closes the ring level, so this form needs no pair of its own and supplies just its message and
  // row sum.
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix  operator + (_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
      [](const dvar_vector& a, const dvector& b) { return a + b; });
}

dvar_matrix operator+(const dmatrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix  operator + (_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
      [](const dvector& a, const dvar_vector& b) { return a + b; });
}

dvar_matrix operator+(const dvar_matrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(x, m,
                              " Incompatible array bounds in dvar_matrix  operator + (_CONST "
                              "dvar_matrix& x,_CONST dvar_matrix& m)\n",
                              [](const dvar_vector& a, const dvar_vector& b) { return a + b; });
}

dvar_matrix operator-(const dvar_matrix& x, const dmatrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix  operator - (_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
      [](const dvar_vector& a, const dvector& b) { return a - b; });
}

dvar_matrix operator-(const dmatrix& x, const dvar_matrix& m) {
  // The lambda keeps the operands in the order of the form, which matters here: the constant row
  // comes first, so each variable element enters with derivative -1.
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix  operator - (_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
      [](const dvector& a, const dvar_vector& b) { return a - b; });
}

dvar_matrix operator-(const dvar_matrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(x, m,
                              " Incompatible array bounds in dvar_matrix  operator - (_CONST "
                              "dvar_matrix& x,_CONST dvar_matrix& m)\n",
                              [](const dvar_vector& a, const dvar_vector& b) { return a - b; });
}

// ---- Elementwise products and quotients of two matrices ------------------------

dvar_matrix elem_prod(const dvar_matrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_prod(_CONST dvar_matrix& x,_CONST dvar_matrix& m)\n",
      [](const dvar_vector& a, const dvar_vector& b) { return elem_prod(a, b); });
}

dvar_matrix elem_prod(const dvar_matrix& x, const dmatrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_prod(_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
      [](const dvar_vector& a, const dvector& b) { return elem_prod(a, b); });
}

dvar_matrix elem_prod(const dmatrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_prod(_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
      [](const dvector& a, const dvar_vector& b) { return elem_prod(a, b); });
}

dvar_matrix elem_div(const dvar_matrix& x, const dvar_matrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_div(_CONST dvar_matrix& x,_CONST dvar_matrix& m)\n",
      [](const dvar_vector& a, const dvar_vector& b) { return elem_div(a, b); });
}

dvar_matrix elem_div(const dvar_matrix& x, const dmatrix& m) {
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_div(_CONST dvar_matrix& x,_CONST dmatrix& m)\n",
      [](const dvar_vector& a, const dvector& b) { return elem_div(a, b); });
}

dvar_matrix elem_div(const dmatrix& x, const dvar_matrix& m) {
  // Here the variable matrix is the denominator, so an element of m has derivative -x/m^2: x = 6
  // over m = 2 gives 3 with derivative -1.5. No zero test is made at this level.
  return combine_rows_sharing(
      x, m,
      " Incompatible array bounds in dvar_matrix elem_div(_CONST dmatrix& x,_CONST dvar_matrix& m)\n",
      [](const dvector& a, const dvar_vector& b) { return elem_div(a, b); });
}

// ---- Compound assignments ----------------------------------------------------------
// The matrix forms test the row ranges only (a matrix that keeps a range but
// has no rows fails too, having none to read); each pair of rows is tested
// by the vector compound operation.

namespace {

// Equal ranges are not enough, because a range can be kept without a row array: 1..3 with rows
// against 1..3 without them is a mismatch. Two matrices without rows must still agree in their
// ranges, which is stricter than same_outline, where any two such operands match.
template <class M>
bool same_rows(const dvar_matrix& x, const M& m) {
  return x.rowmin() == m.rowmin() && x.rowmax() == m.rowmax() && rows_present(x) == rows_present(m);
}

// Both += forms, variable and constant, report this text.
const char* const add_bounds_text =
    " Incompatible array bounds in dvar_matrix& operator += (_CONST dvar_vector&)\n";
const char* const subtract_bounds_text =
    " Incompatible array bounds in dvar_matrix& operator -= (_CONST dvar_vector&)\n";

// Applies f to every row inside one level of the return-value ring.
template <class F>
dvar_matrix& for_each_row(dvar_matrix& x, F f) {
  // Each increment needs its decrement below, so a return added between the two would leave the
  // ring one level too deep.
  RETURN_ARRAYS_INCREMENT();
  // The loop bounds alone would not protect a matrix that keeps a range such as 1..3 but has no
  // row array, since x.elem(i) would then be read from nothing.
  if (rows_present(x)) {
    for (int i = x.rowmin(); i <= x.rowmax(); ++i) f(x.elem(i));
  }
  RETURN_ARRAYS_DECREMENT();
  return x;
}

}  // namespace

// Inside these members x is the right operand and m is this matrix's own row array, unlike the
// free functions, where m is often an operand.
dvar_matrix& dvar_matrix::operator+=(const dvar_matrix& x) {
  if (!same_rows(*this, x)) {
    ad_fatal(add_bounds_text, 21);
    // If ad_fatal comes back, the matrix is returned with no row changed.
    return *this;
  }
  // Testing x alone is enough, as same_rows has already found that both operands have rows or
  // neither has.
  if (rows_present(x)) {
    // Column ranges are compared only as each pair is reached, so a mismatch in row 3 is found
    // after rows 1 and 2 have been updated.
    for (int i = index_min; i <= index_max; ++i) m[i] += x.elem(i);
  }
  return *this;
}

dvar_matrix& dvar_matrix::operator+=(const dmatrix& x) {
  if (!same_rows(*this, x)) {
    ad_fatal(add_bounds_text, 21);
    return *this;
  }
  if (rows_present(x)) {
    for (int i = index_min; i <= index_max; ++i) m[i] += x.elem(i);
  }
  return *this;
}

dvar_matrix& dvar_matrix::operator-=(const dvar_matrix& x) {
  if (!same_rows(*this, x)) {
    ad_fatal(subtract_bounds_text, 21);
    return *this;
  }
  if (rows_present(x)) {
    // The rows are changed in place, so the matrix keeps its shape and no row shells are
    // exchanged.
    for (int i = index_min; i <= index_max; ++i) m[i] -= x.elem(i);
  }
  return *this;
}

dvar_matrix& dvar_matrix::operator-=(const dmatrix& x) {
  if (!same_rows(*this, x)) {
    ad_fatal(subtract_bounds_text, 21);
    return *this;
  }
  if (rows_present(x)) {
    for (int i = index_min; i <= index_max; ++i) m[i] -= x.elem(i);
  }
  return *this;
}

dvar_matrix& dvar_matrix::operator*=(double d) {
  // Each row is scaled over its own column range, so rows of different lengths are handled without
  // a common column range.
  return for_each_row(*this, [d](dvar_vector& r) { r *= d; });
}

dvar_matrix& dvar_matrix::operator*=(const prevariable& x) {
  // The lambda holds x by reference and uses it again for each row, so its value has to stay the
  // same until the last row is done.
  return for_each_row(*this, [&x](dvar_vector& r) { r *= x; });
}

dvar_matrix& dvar_matrix::operator/=(double d) {
  return for_each_row(*this, [d](dvar_vector& r) { r /= d; });
}

dvar_matrix& dvar_matrix::operator/=(const prevariable& x) {
  return for_each_row(*this, [&x](dvar_vector& r) { r /= x; });
}

dvar_matrix& dvar_matrix::operator=(double d) {
  // This fills the existing rows and allocates nothing: a matrix without rows stays without them.
  return for_each_row(*this, [d](dvar_vector& r) { r = d; });
}

dvar_matrix& dvar_matrix::operator=(const prevariable& x) {
  // All elements become copies of one variable, so the derivative with respect to x is the sum of
  // the elements' adjoints, six of them for a 2 by 3 matrix.
  return for_each_row(*this, [&x](dvar_vector& r) { r = x; });
}

// ---- Products with a scalar ----------------------------------------------------

dvar_matrix operator*(const prevariable& x, const dmatrix& m) {
  return map_rows_copying(m, [&x](const dvector& r) { return x * r; });
}

dvar_matrix operator*(const dvar_matrix& m, double d) {
  // The product commutes, so both orders with a double use the same row operation, d * r.
  return map_rows_copying(m, [d](const dvar_vector& r) { return d * r; });
}

dvar_matrix operator*(double d, const dvar_matrix& m) {
  return map_rows_copying(m, [d](const dvar_vector& r) { return d * r; });
}

dvar_matrix operator*(const dvar_matrix& m, const prevariable& x) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return r * x; });
}

dvar_matrix operator*(const prevariable& x, const dvar_matrix& m) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return x * r; });
}

// ---- Sums and differences with a scalar ------------------------------------------

dvar_matrix operator+(const dvariable& x, const dmatrix& m) {
  // Wrapping the constant row selects the sum of a scalar and a variable vector. Only x carries a
  // derivative of interest, 1 for each element.
  return map_rows_sharing(m, [&x](const dvector& r) { return x + dvar_vector(r); });
}

dvar_matrix operator-(const dvariable& x, const dmatrix& m) {
  return map_rows_sharing(m, [&x](const dvector& r) { return x - dvar_vector(r); });
}

dvar_matrix operator+(const dvar_matrix& m, const dvariable& x) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return r + x; });
}

dvar_matrix operator+(const dvariable& x, const dvar_matrix& m) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return x + r; });
}

dvar_matrix operator-(const dvar_matrix& m, const dvariable& x) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return r - x; });
}

dvar_matrix operator-(const dvariable& x, const dvar_matrix& m) {
  // The order gives the sign: x = 5 with the row (2, 7) yields (3, -2), with derivative 1 for x
  // and -1 for the elements of m.
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return x - r; });
}

dvar_matrix operator+(double d, const dvar_matrix& m) {
  return map_rows_sharing(m, [d](const dvar_vector& r) { return d + r; });
}

dvar_matrix operator-(double d, const dvar_matrix& m) {
  return map_rows_sharing(m, [d](const dvar_vector& r) { return d - r; });
}

// ---- Quotients with a scalar ---------------------------------------------------

dvar_matrix operator/(const dvar_matrix& m, double d) {
  return map_rows_sharing(m, [d](const dvar_vector& r) { return r / d; });
}

dvar_matrix operator/(const dvar_matrix& m, const prevariable& x) {
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return r / x; });
}

dvar_matrix operator/(const dmatrix& m, const prevariable& x) {
  // The constant is the numerator, so only x matters to the derivative, which is -m/x^2 for each
  // element.
  return map_rows_sharing(m, [&x](const dvector& r) { return dvar_vector(r) / x; });
}

dvar_matrix operator/(double d, const dvar_matrix& m) {
  return map_rows_sharing(m, [d](const dvar_vector& r) { return d / r; });
}

dvar_matrix operator/(const prevariable& x, const dvar_matrix& m) {
  // Both operands are variable: for x = 6 and an element 2 the quotient is 3, with derivatives 0.5
  // for x and -1.5 for the element.
  return map_rows_sharing(m, [&x](const dvar_vector& r) { return x / r; });
}

dvar_matrix operator/(const prevariable& x, const dmatrix& m) {
  return map_rows_sharing(m, [&x](const dvector& r) { return x / dvar_vector(r); });
}

// ---- Symmetrised copy ------------------------------------------------------------
// r(i, i) = m(i, i); r(i, j) = r(j, i) = (m(i, j) + m(j, i)) / 2
// so each mean passes half its adjoint to each of the two elements. The
// scalar temporaries live in a ring level of their own, so a large matrix
// cannot overwrite the caller's.
dvar_matrix symmetrize(const dvar_matrix& m) {
  // Declared ahead of the test so that the failing path has an unallocated matrix to return.
  dvar_matrix result;
  // The ranges must agree, not just the sizes: rows 0..2 with columns 1..3 fail. Only the first
  // row's columns are looked at, so later rows must cover the same range for the reads below. A
  // matrix without rows passes only with the row range 1..0, and the loops then do nothing.
  if (!is_square(m)) {
    ad_fatal(" Non square matrix passed to dmatrix symmetrize\n", 1);
    return result;
  }
  const int lo = m.rowmin(), hi = m.rowmax();
  // The level is opened after the test, so the early return above has nothing to close.
  RETURN_ARRAYS_INCREMENT();
  // Full allocation is needed because the loop writes single elements, including ones in rows it
  // has already passed.
  result.allocate(lo, hi, lo, hi);
  for (int i = lo; i <= hi; ++i) {
    result(i, i) = m(i, i);
    // Stopping below i visits each pair once: with lo = 1, row 3 fills (3, 1) and (3, 2) and their
    // mirrors (1, 3) and (2, 3).
    for (int j = lo; j < i; ++j) {
      // With m(2, 1) = 4 and m(1, 2) = 6 both mirrored elements become 5. Reads come from m and
      // writes go to result, so no mean is built from an element already averaged.
      result(i, j) = (m(i, j) + m(j, i)) / 2.0;
      // Copying the finished mean keeps the two elements exactly equal, and the adjoint of the
      // mirror flows back through that single mean.
      result(j, i) = result(i, j);
    }
  }
  RETURN_ARRAYS_DECREMENT();
  return result;
}
