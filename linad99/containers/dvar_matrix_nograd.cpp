// Copies of constants into variable matrices that record nothing: values are
// written straight into the cells, as for starting values that no derivative
// should reach. Each copy tests the bounds it writes within, so no write
// lands outside the target's rows.
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"

namespace {

const char* const column_or_row_out_of_bounds =
    "Error -- Index out of bounds in\n"
    "void nograd_assign(_CONST dvar_matrix& m,_CONST dvector& v,BOR_CONST int& ii)\n";

bool spans(const dvector& v, int lb, int ub) { return v.indexmin() == lb && v.indexmax() == ub; }

}  // namespace

dvar_matrix nograd_assign(const dmatrix& m) {
  dvar_matrix result;
  result.allocate(m);
  if (!result) return result;
  for (int i = result.rowmin(); i <= result.rowmax(); ++i) {
    const dvector& row = m.elem(i);
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) result.elem_value(i, j) = row.elem(j);
  }
  return result;
}

// Every row of m must span the row range: otherwise element (k, i) of the
// result would not exist for some k of row i.
dvar_matrix nograd_assign_trans(const dmatrix& m) {
  dvar_matrix result;
  if (!m.get_shape()) return result;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    if (!spans(m.elem(i), m.rowmin(), m.rowmax())) {
      ad_fatal(
          "Error -- matrix not square in\ndvar_matrix nograd_assign_trans(_CONST dmatrix& m)\n", 1);
      return result;
    }
  }
  result.allocate(m);
  if (!result) return result;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvector& row = m.elem(i);
    for (int k = row.indexmin(); k <= row.indexmax(); ++k) result.elem_value(k, i) = row.elem(k);
  }
  return result;
}

// Column ii must exist in every row, not only in the first: in a ragged
// matrix a shorter row would otherwise be written past its end.
void nograd_assign_column(const dvar_matrix& m, const dvector& v, const int& ii) {
  bool inside =
      !!m && m.rowmax() >= m.rowmin() && v.indexmin() == m.rowmin() && v.indexmax() == m.rowmax();
  for (int i = m.rowmin(); inside && i <= m.rowmax(); ++i) {
    inside = ii >= m.elem(i).indexmin() && ii <= m.elem(i).indexmax();
  }
  if (!inside) {
    ad_fatal(column_or_row_out_of_bounds, 1);
    return;
  }
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) m.elem_value(i, ii) = v.elem(i);
}

void nograd_assign_row(dvar_matrix& m, const dvector& v, const int& i) {
  if (!m || i < m.rowmin() || i > m.rowmax() ||
      !spans(v, m.elem(i).indexmin(), m.elem(i).indexmax())) {
    ad_fatal(column_or_row_out_of_bounds, 1);
    return;
  }
  dvar_vector& row = m.elem(i);
  for (int j = v.indexmin(); j <= v.indexmax(); ++j) row.elem_value(j) = v.elem(j);
}
