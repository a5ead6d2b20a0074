// Dot product, outer products and empirical second moments of variable
// vectors and matrices. The whole-vector forms compute on values, save the
// operand values their routine needs with the positions between two markers
// and push one entry. The cells hold adjoints during the sweep, so values are
// read back from the stack into buffers that only grow, and each routine
// clears the result's cells (they pass to later variables) while it adds,
// never stores, into the operands, which may be one and the same.
#include "arith/dvar_vector_products.hpp"

#include <cstddef>
#include <vector>

#include "arith/dvar_vector_operation_steps.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace vector_steps;

namespace {

double_and_int* row_cells(const dvar_matrix_position& p, int i) {
  return static_cast<double_and_int*>(p.ptr.elem(i));
}

// The columns of row i that enter the second moments: the first row's range
// c1..c2 cut to what row i has (all of it for a rectangular matrix).
struct column_span {
  int lo;
  int hi;
};
column_span span_of(int first, int last, int c1, int c2) {
  return {first > c1 ? first : c1, last < c2 ? last : c2};
}

}  // namespace

// ---- z = x . y ------------------------------------------------------------------
// z = sum_i x_i y_i
// dz/dx_i = y_i, dz/dy_i = x_i
namespace {
constexpr record dot_record{
    "bbbb", values, vector_position, values, vector_position, scalar_position, "aaaa"};
}  // namespace

dvariable operator*(const dvar_vector& x, const dvar_vector& y) {
  RETURN_ARRAYS_INCREMENT();
  const bool same = same_range(x, y,
                               "Incompatible bounds in prevariable operator * (_CONST dvar_vector& "
                               "v1,_CONST dvar_vector& v2)\n",
                               1);
  double s = 0.0;
  if (same) {
    const double_and_int* a = x.va;
    const double_and_int* b = y.va;
    for (int i = x.index_min; i <= x.index_max; ++i) s += a[i].x * b[i].x;
  }
  // Built in place and returned as the one named result, so no copy (which
  // would record an assignment) is made.
  dvariable z = nograd_assign(s);
  if (same) {
    dot_record.save(x, x, y, y, z);
    // The entry names the result's slot, so a sweep whose last entry this is
    // seeds the result.
    record_entry(dvdv_dot, &z.v->x);
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdv_dot() {
  const auto [x, xpos, y, ypos, zpos] = dot_record.restore();
  const double dz = restore_prevariable_derivative(zpos);
  // Two passes, so that with x and y one vector both contributions arrive.
  for (int i = xpos.min; i <= xpos.max; ++i) xpos.va[i].x += dz * y[i];
  for (int i = ypos.min; i <= ypos.max; ++i) ypos.va[i].x += dz * x[i];
}

// ---- M = x y' -------------------------------------------------------------------
// M_ij = x_i y_j
// dM_ij/dx_i = y_j, dM_ij/dy_j = x_i
namespace {
constexpr record outer_record{
    "tu", variable_matrix_position, values, vector_position, values, vector_position, "tv"};
}  // namespace

dvar_matrix outer_prod(const dvar_vector& x, const dvar_vector& y) {
  dvar_matrix M(x.indexmin(), x.indexmax(), y.indexmin(), y.indexmax());
  for (int i = x.index_min; i <= x.index_max; ++i) {
    double_and_int* row = M.elem(i).va;
    const double xi = x.va[i].x;
    for (int j = y.index_min; j <= y.index_max; ++j) row[j].x = xi * y.va[j].x;
  }
  outer_record.save(M, x, x, y, y);
  record_entry(dfouter_prodvv);
  return M;
}

void dfouter_prodvv() {
  static std::vector<double> dy_buffer;
  const auto [mpos, x, xpos, y, ypos] = outer_record.restore();
  const int ny = ypos.max - ypos.min + 1;
  dy_buffer.assign(ny > 0 ? static_cast<std::size_t>(ny) : 0, 0.0);
  double* dy = dy_buffer.data() - ypos.min;
  // Row i of M is taken (and cleared) once: dx_i gathers along it, each
  // dy_j gathers across the rows.
  for (int i = xpos.min; i <= xpos.max; ++i) {
    double_and_int* dM = row_cells(mpos, i);
    double dx = 0.0;
    for (int j = ypos.min; j <= ypos.max; ++j) {
      const double d = dM[j].x;
      dM[j].x = 0.0;
      dx += d * y[j];
      dy[j] += d * x[i];
    }
    xpos.va[i].x += dx;
  }
  for (int j = ypos.min; j <= ypos.max; ++j) ypos.va[j].x += dy[j];
}

// ---- M = a v' and M = v a', a constant ------------------------------------------
// M_ij = a_i v_j (respectively v_i a_j), each element a recorded scalar product
// dM_ij/dv_j = a_i (respectively dM_ij/dv_i = a_j)
dvar_matrix outer_prod(const dvector& a, const dvar_vector& v) {
  RETURN_ARRAYS_INCREMENT();
  dvar_matrix M(a.indexmin(), a.indexmax(), v.indexmin(), v.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) {
    for (int j = v.index_min; j <= v.index_max; ++j) M.elem(i, j) = a.elem(i) * v.elem(j);
  }
  RETURN_ARRAYS_DECREMENT();
  return M;
}

dvar_matrix outer_prod(const dvar_vector& v, const dvector& a) {
  RETURN_ARRAYS_INCREMENT();
  dvar_matrix M(v.indexmin(), v.indexmax(), a.indexmin(), a.indexmax());
  for (int i = v.index_min; i <= v.index_max; ++i) {
    for (int j = a.indexmin(); j <= a.indexmax(); ++j) M.elem(i, j) = v.elem(i) * a.elem(j);
  }
  RETURN_ARRAYS_DECREMENT();
  return M;
}

// ---- C = (1/n) sum_i m_i m_i' ----------------------------------------------------
// C_jk = (1/n) sum_i m_ij m_ik, over the first row's columns, rows not centred
// dC_jk/dm_ij = m_ik / n, dC_jk/dm_ik = m_ij / n
namespace {

// C over c1..c2 squared, zeroed by the recorded initialize(), holding the
// sums of m_ij m_ik over the rows for which present(i, j) and present(i, k)
// hold, each divided by n, the number of rows.
template <class Present>
dvar_matrix second_moments(const dvar_matrix& m, int c1, int c2, Present present) {
  dvar_matrix C(c1, c2, c1, c2);
  C.initialize();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvar_vector& row = m.elem(i);
    const column_span s = span_of(row.index_min, row.index_max, c1, c2);
    for (int j = s.lo; j <= s.hi; ++j) {
      if (!present(i, j)) continue;
      const double mij = row.va[j].x;
      double_and_int* Cj = C.elem(j).va;
      for (int k = s.lo; k <= s.hi; ++k) {
        if (present(i, k)) Cj[k].x += mij * row.va[k].x;
      }
    }
  }
  const double n = m.rowsize();
  for (int j = c1; j <= c2; ++j) {
    double_and_int* Cj = C.elem(j).va;
    for (int k = c1; k <= c2; ++k) Cj[k].x /= n;
  }
  return C;
}

// A matrix without rows has no first row to give the columns: its second
// moments are the empty matrix, and nothing is recorded.
bool has_rows(const dvar_matrix& m) { return !!m && m.rowmax() >= m.rowmin(); }

// The reverse of second_moments, given m's position and saved values, C's
// position and n. dC_jk = C's adjoint / n (C's cells cleared); for each row,
// dm_ij += dC_jk m_ik and dm_ik += dC_jk m_ij over the present pairs, gathered
// for the whole row before they are added into its cells.
template <class Present>
void spread_second_moments(const dvar_matrix_position& mpos, const saved_rows<double>& X,
                           const dvar_matrix_position& cpos, int n, Present present) {
  static std::vector<double> dC_buffer, dx_buffer;
  const int c1 = cpos.row_min;
  const int c2 = cpos.row_max;
  const int nc = c2 - c1 + 1;
  if (nc <= 0) return;
  const std::size_t width = static_cast<std::size_t>(nc);
  dC_buffer.resize(width * width);
  dx_buffer.resize(width);
  const double dn = n;
  for (int j = c1; j <= c2; ++j) {
    double_and_int* cells = row_cells(cpos, j);
    double* dCj = dC_buffer.data() + (j - c1) * width - c1;
    for (int k = c1; k <= c2; ++k) {
      dCj[k] = cells[k].x / dn;
      cells[k].x = 0.0;
    }
  }
  double* dx = dx_buffer.data() - c1;
  for (int i = mpos.row_min; i <= mpos.row_max; ++i) {
    const column_span s = span_of(mpos.lb.elem(i), mpos.ub.elem(i), c1, c2);
    for (int j = s.lo; j <= s.hi; ++j) dx[j] = 0.0;
    for (int j = s.lo; j <= s.hi; ++j) {
      if (!present(i, j)) continue;
      const double* dCj = dC_buffer.data() + (j - c1) * width - c1;
      const double xij = X.row(i)[j];
      for (int k = s.lo; k <= s.hi; ++k) {
        if (!present(i, k)) continue;
        dx[j] += dCj[k] * X.row(i)[k];
        dx[k] += dCj[k] * xij;
      }
    }
    double_and_int* cells = row_cells(mpos, i);
    for (int j = s.lo; j <= s.hi; ++j) cells[j].x += dx[j];
  }
}

// C's position, then m's values and position; the masked form saves the
// mask's values and position and the row count first.
constexpr record covariance_record{"ru", variable_matrix_position, values, variable_matrix_position, "rv"};
constexpr record partial_covariance_record{
    "ru", values, integer_matrix_position, integer, variable_matrix_position, values,
    variable_matrix_position, "rv"};

}  // namespace

dvar_matrix empirical_covariance(const dvar_matrix& m) {
  if (!has_rows(m)) return dvar_matrix();
  dvar_matrix C = second_moments(m, m.colmin(), m.colmax(), [](int, int) { return true; });
  covariance_record.save(C, m, m);
  record_entry(dfempirical_covarv);
  return C;
}

void dfempirical_covarv() {
  const auto [cpos, X, mpos] = covariance_record.restore();
  spread_second_moments(mpos, X, cpos, mpos.row_max - mpos.row_min + 1, [](int, int) { return true; });
}

// ---- the same over the present entries only ------------------------------------
// C_jk = (1/n) sum over rows i with missing_ij = missing_ik = 0 of m_ij m_ik
// dC_jk/dm_ij = m_ik / n, dC_jk/dm_ik = m_ij / n for those rows
dvar_matrix empirical_covariance(const dvar_matrix& m, const imatrix& missing) {
  if (!has_rows(m)) return dvar_matrix();
  // The mask is read through its bound-testing access.
  dvar_matrix C = second_moments(m, m.colmin(), m.colmax(),
                                 [&missing](int i, int j) { return missing(i, j) == 0; });
  partial_covariance_record.save(missing, missing, m.rowsize(), C, m, m);
  record_entry(dfempirical_covarv_partial);
  return C;
}

void dfempirical_covarv_partial() {
  const auto [mask, mask_pos, n, cpos, X, mpos] = partial_covariance_record.restore();
  (void)mask_pos;  // the mask's rows are read through its saved values
  spread_second_moments(mpos, X, cpos, n, [mask = mask](int i, int j) { return mask.row(i)[j] == 0; });
}
