// Arithmetic of constant matrices, built as loops over the rows calling the
// constant vector operations. Operands are read row by row without a row
// test, so the two-matrix forms first make sure both have every row they
// read: the row ranges must be equal, not just the first rows' columns.
#include "arith/dmatrix_arithmetic.hpp"

#include <limits>

#include "arith/dmatrix_column_range.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// The result has m's row range with unallocated rows; row i becomes a holder
// of the block of f(row i of m), so no value is copied and the row keeps the
// column range of m's row.
template <class F>
dmatrix map_rows_sharing(const dmatrix& m, F f) {
  dmatrix result(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result.elem(i) = f(m.elem(i));
  return result;
}

bool same_row_range(const dmatrix& x, const dmatrix& m) {
  return x.rowmin() == m.rowmin() && x.rowmax() == m.rowmax();
}

// x and m row by row through f, after the row ranges and the first rows'
// column ranges are found equal (else mismatch, status 21).
template <class F>
dmatrix combine_rows_sharing(const dmatrix& x, const dmatrix& m, const char* mismatch, F f) {
  dmatrix result;
  if (!same_row_range(x, m) || column_min(x) != column_min(m) || column_max(x) != column_max(m)) {
    ad_fatal(mismatch, 21);
    return result;
  }
  result.allocate(x.rowmin(), x.rowmax());
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) result.elem(i) = f(x.elem(i), m.elem(i));
  return result;
}

}  // namespace

dmatrix operator*(const dmatrix& m, double d) {
  return map_rows_sharing(m, [d](const dvector& r) { return r * d; });
}

dmatrix operator*(double d, const dmatrix& m) {
  return map_rows_sharing(m, [d](const dvector& r) { return d * r; });
}

dmatrix operator+(const dmatrix& m, double d) {
  return map_rows_sharing(m, [d](const dvector& r) { return r + d; });
}

dmatrix operator+(double d, const dmatrix& m) {
  return map_rows_sharing(m, [d](const dvector& r) { return d + r; });
}

dmatrix operator-(const dmatrix& m, double d) {
  return map_rows_sharing(m, [d](const dvector& r) { return r - d; });
}

dmatrix operator-(double d, const dmatrix& m) {
  return map_rows_sharing(m, [d](const dvector& r) { return d - r; });
}

dmatrix operator-(const dmatrix& m) { return -1.0 * m; }

dmatrix operator+(const dmatrix& x, const dmatrix& m) {
  return combine_rows_sharing(
      x, m, " Incompatible array bounds in dmatrix  operator + (_CONST dmatrix& x,_CONST dmatrix& m)\n",
      [](const dvector& a, const dvector& b) { return a + b; });
}

dmatrix operator-(const dmatrix& x, const dmatrix& m) {
  return combine_rows_sharing(
      x, m, " Incompatible array bounds in dmatrix  operator - (_CONST dmatrix& x,_CONST dmatrix& m)\n",
      [](const dvector& a, const dvector& b) { return a - b; });
}

dmatrix& operator+=(dmatrix& x, const dmatrix& m) {
  if (!same_row_range(x, m)) {
    ad_fatal(" Incompatible array bounds in dmatrix& operator += (_CONST dmatrix&)\n", 21);
    return x;
  }
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) x.elem(i) += m.elem(i);
  return x;
}

dmatrix& operator-=(dmatrix& x, const dmatrix& m) {
  if (!same_row_range(x, m)) {
    ad_fatal(" Incompatible array bounds in dmatrix& operator -= (_CONST dmatrix&)\n", 21);
    return x;
  }
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) x.elem(i) -= m.elem(i);
  return x;
}

// The scan starts from the first row's maximum; a matrix without rows has
// none, which would be a read through an absent row array.
double max(const dmatrix& m) {
  if (!rows_present(m)) {
    ad_fatal("Error -- matrix has no rows in max(_CONST dmatrix&)\n", 1);
    return std::numeric_limits<double>::quiet_NaN();
  }
  double largest = max(m(m.rowmin()));
  for (int i = m.rowmin() + 1; i <= m.rowmax(); ++i) {
    const double row_max = max(m(i));
    if (row_max > largest) largest = row_max;
  }
  return largest;
}
