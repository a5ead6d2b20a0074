// Products of constant matrices with vectors and matrices. Every sum is added
// in increasing index order from 0, through the bound-testing accessors. The
// matrix product takes one column of the right operand at a time and forms
// its dot products with the rows of the left operand.
#include "arith/dmatrix_products.hpp"

#include "arith/dmatrix_column_range.hpp"
#include "arith/dmatrix_slices.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "engine/exit_hooks.hpp"

dvector operator*(const dvector& x, const dmatrix& m) {
  dvector result;
  if (x.indexmin() != m.rowmin() || x.indexmax() != m.rowmax()) {
    ad_fatal(" Incompatible array bounds in dvector  operator * (_CONST dvector& x,_CONST dmatrix& m)\n",
             21);
    return result;
  }
  result.allocate(column_min(m), column_max(m));
  for (int j = result.indexmin(); j <= result.indexmax(); ++j) {
    double sum = 0.0;
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) sum += x(i) * m(i, j);
    result(j) = sum;
  }
  return result;
}

dvector operator*(const dmatrix& m, const dvector& x) {
  dvector result;
  if (x.indexmin() != column_min(m) || x.indexmax() != column_max(m)) {
    ad_fatal(" Incompatible array bounds in dvector  operator * (_CONST dmatrix& m,_CONST dvector& x)\n",
             21);
    return result;
  }
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    double sum = 0.0;
    for (int j = x.indexmin(); j <= x.indexmax(); ++j) sum += m(i, j) * x(j);
    result(i) = sum;
  }
  return result;
}

dmatrix operator*(const dmatrix& x, const dmatrix& m) {
  dmatrix result;
  if (column_min(x) != m.rowmin() || column_max(x) != m.rowmax()) {
    ad_fatal(" Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dmatrix& m)\n",
             21);
    return result;
  }
  result.allocate(x.rowmin(), x.rowmax(), column_min(m), column_max(m));
  for (int j = column_min(m); j <= column_max(m); ++j) {
    const dvector c = column(m, j);
    for (int i = x.rowmin(); i <= x.rowmax(); ++i) result(i, j) = x(i) * c;
  }
  return result;
}

// Every pair of rows is compared, not only the first: a shorter row of n
// under a longer row of m would otherwise be read past its end.
double dot(const dmatrix& m, const dmatrix& n) {
  bool same_shape = m.rowmin() == n.rowmin() && m.rowmax() == n.rowmax();
  for (int i = m.rowmin(); same_shape && i <= m.rowmax(); ++i) {
    same_shape = m(i).indexmin() == n(i).indexmin() && m(i).indexmax() == n(i).indexmax();
  }
  if (!same_shape) {
    ad_fatal("matrix shapes unequal in double dot(const dmatrix& M,const dmatrix& N)\n", 1);
    return 0.0;
  }
  double sum = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) sum += m(i, j) * n(i, j);
  }
  return sum;
}

dmatrix outer_prod(const dvector& x, const dvector& y) {
  dmatrix result(x.indexmin(), x.indexmax(), y.indexmin(), y.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    for (int j = y.indexmin(); j <= y.indexmax(); ++j) result(i, j) = x(i) * y(j);
  }
  return result;
}
