// Vector-matrix and matrix-matrix products, each recorded as one entry. The
// forward step multiplies on the cells' values row by row (the inner loop
// runs along a row of the right factor and of the result), saves the values
// its routine needs with the positions between two markers, and pushes the
// entry. The cells hold adjoints during the sweep, so each routine pops the
// saved values into buffers that keep their storage between calls, takes
// the result's adjoints (clearing the cells, which pass to later variables)
// and adds, never stores, into the operands, which may share cells. Every
// sum runs in the index order of the plain constant products.
#include "arith/dvar_matrix_products.hpp"

#include <cstddef>
#include <type_traits>
#include <vector>

#include "arith/dvar_matrix_row_access.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace matrix_rows_access;
using namespace recording;

namespace {

const char* const dvar_vector_dvar_matrix_text =
    " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_vector& x,_CONST "
    "dvar_matrix& m)\n";
const char* const dvar_vector_dmatrix_text =
    " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_vector& x,_CONST "
    "dmatrix& m)\n";
const char* const dvector_dvar_matrix_text =
    " Incompatible array bounds in dvar_vector  operator * (_CONST dvector& x,_CONST "
    "dvar_matrix& m)\n";
// Both products of a variable matrix with a column vector report this text.
const char* const dvar_matrix_column_text =
    " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_matrix& m,_CONST "
    "dvar_vector& x)\n";
const char* const dmatrix_dvar_vector_text =
    " Incompatible array bounds in dvar_vector  operator * (_CONST dmatrix& m,_CONST "
    "dvar_vector& x)\n";
const char* const dvar_matrix_dvar_matrix_text =
    " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dmatrix& m)\n";
const char* const dvar_matrix_dmatrix_text =
    " Incompatible array bounds in dmatrix  operator * (_CONST dvar_matrix& x,_CONST dmatrix& m)\n";
const char* const dmatrix_dvar_matrix_text =
    " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dvar_matrix& m)\n";
// A row of a left factor that does not fit the right factor's rows fails as
// the dot product of the two value vectors would.
const char* const row_dot_text =
    "Index bounds do not match in dvector operator * (_CONST dvector&,_CONST dvector&)\n";

// ---- forward checks ------------------------------------------------------------

// True when x runs over exactly lo..hi.
template <class Vector>
bool spans(const Vector& x, int lo, int hi) {
  return x.indexmin() == lo && x.indexmax() == hi;
}

// The test of a vector-matrix product: x's bounds equal lo..hi (M's row or
// first-row column range) and every row of M covers the columns the product
// reads (vector_columns: x's range; otherwise M's first-row columns).
template <class Vector, class Matrix>
bool vector_fits(const Vector& x, const Matrix& M, int lo, int hi, bool vector_columns,
                 const char* text) {
  const int c1 = vector_columns ? x.indexmin() : column_min(M);
  const int c2 = vector_columns ? x.indexmax() : column_max(M);
  if (spans(x, lo, hi) && rows_cover(M, c1, c2)) return true;
  ad_fatal(text, 21);
  return false;
}

// The test of a matrix product x m: x's column range equals m's row range
// and m's rows cover m's column range (else text, status 21); then every row
// of x spans m's rows (exactly, or at least when cover_only), else the dot
// product's text and status 1.
template <class X, class M>
bool factors_fit(const X& x, const M& m, const char* text, bool cover_only) {
  if (column_min(x) != m.rowmin() || column_max(x) != m.rowmax() ||
      !rows_cover(m, column_min(m), column_max(m))) {
    ad_fatal(text, 21);
    return false;
  }
  if (!rows_present(x) || m.rowmax() < m.rowmin()) return true;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) {
    const int lo = x.elem(i).indexmin();
    const int hi = x.elem(i).indexmax();
    const bool fits =
        cover_only ? lo <= m.rowmin() && hi >= m.rowmax() : lo == m.rowmin() && hi == m.rowmax();
    if (!fits) {
      ad_fatal(row_dot_text, 1);
      return false;
    }
  }
  return true;
}

// ---- sums along rows ------------------------------------------------------------

// out[r] = sum over j of v[j] rows[r][j] for n rows (at most rows_at_once),
// j ascending from lo or, when descending, from hi down. The sums are
// independent, each added in the order of a loop over one row, so they
// overlap in the processor while rounding exactly as one at a time would.
const int rows_at_once = 4;

template <bool descending>
void dot_rows(const double* const* rows, int n, const double* v, int lo, int hi, double* out) {
  if (n == rows_at_once) {
    const double* const a = rows[0];
    const double* const b = rows[1];
    const double* const c = rows[2];
    const double* const d = rows[3];
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int t = 0; t <= hi - lo; ++t) {
      const int j = descending ? hi - t : lo + t;
      const double w = v[j];
      s0 += w * a[j];
      s1 += w * b[j];
      s2 += w * c[j];
      s3 += w * d[j];
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
    return;
  }
  for (int r = 0; r < n; ++r) {
    const double* const a = rows[r];
    double s = 0.0;
    for (int t = 0; t <= hi - lo; ++t) {
      const int j = descending ? hi - t : lo + t;
      s += v[j] * a[j];
    }
    out[r] = s;
  }
}

// ---- forward products on values ---------------------------------------------------

// What a forward step does with each row of its matrix once the row has been
// used: nothing, or save the row's values and position exactly as the
// matrix's value save would, so that each row is read from memory once.
struct keep_nothing {
  template <class Row>
  void operator()(const Row&) const {}
};
struct save_row_values {
  void operator()(const dvar_vector& row) const { save_dvar_vector_value_and_position(row); }
  void operator()(const dvector& row) const { save_dvector_value_and_position(row); }
};

// Over M's column range (z's): z(j) = sum over i of x(i) M(i, j), each sum
// from 0 in ascending i. Row i adds x(i) times itself into z.
template <class Vector, class Matrix, class AfterRow>
void vector_times_matrix(const Vector& x, const Matrix& M, dvar_vector& z, AfterRow after_row) {
  const int lo = column_min(M);
  const int hi = column_max(M);
  double* const zv = values_of(z);
  for (int j = lo; j <= hi; ++j) zv[j] = 0.0;
  const double* const xv = values_of(x);
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    const double xi = xv[i];
    const double* __restrict const row = values_of(M.elem(i));
    double* __restrict const out = zv;
    for (int j = lo; j <= hi; ++j) out[j] += xi * row[j];
    after_row(M.elem(i));
  }
}

// Over M's row range (z's): z(i) = sum over j of M(i, j) x(j), from 0 in
// ascending j, rows_at_once rows at a time.
template <class Matrix, class Vector, class AfterRow>
void matrix_times_vector(const Matrix& M, const Vector& x, dvar_vector& z, AfterRow after_row) {
  double* const zv = values_of(z);
  const double* const xv = values_of(x);
  for (int i = z.indexmin(); i <= z.indexmax(); i += rows_at_once) {
    const int n = z.indexmax() - i + 1 < rows_at_once ? z.indexmax() - i + 1 : rows_at_once;
    const double* rows[rows_at_once];
    for (int r = 0; r < n; ++r) rows[r] = values_of(M.elem(i + r));
    dot_rows<false>(rows, n, xv, x.indexmin(), x.indexmax(), zv + i);
    for (int r = 0; r < n; ++r) after_row(M.elem(i + r));
  }
}

// Rows over x's rows, columns over m's columns: z(i, j) = sum over k of
// x(i, k) m(k, j), k over m's rows, each sum from 0 in ascending k. Row k of
// m, times x(i, k), is added into row i of z.
template <class X, class M>
dvar_matrix matrix_times_matrix(const X& x, const M& m) {
  const int lo = column_min(m);
  const int hi = column_max(m);
  dvar_matrix z(x.rowmin(), x.rowmax(), lo, hi);
  if (!rows_present(x)) return z;
  for (int i = x.rowmin(); i <= x.rowmax(); ++i) {
    double* __restrict const out = values_of(z.elem(i));
    for (int j = lo; j <= hi; ++j) out[j] = 0.0;
    const double* const xr = values_of(x.elem(i));
    for (int k = m.rowmin(); k <= m.rowmax(); ++k) {
      const double xik = xr[k];
      const double* __restrict const row = values_of(m.elem(k));
      for (int j = lo; j <= hi; ++j) out[j] += xik * row[j];
    }
  }
  return z;
}

// ---- reverse-side buffers ------------------------------------------------------

// A buffer that keeps its storage between routines (they never nest), so a
// sweep allocates only while the largest operand grows.
class work_buffer {
 public:
  // n doubles, zeroed when asked.
  double* get(std::size_t n, bool zeroed) {
    if (values_.size() < n) values_.resize(n);
    if (zeroed) {
      for (std::size_t k = 0; k < n; ++k) values_[k] = 0.0;
    }
    return values_.data();
  }
  // Doubles indexed lo..hi (null for an empty range).
  double* over(int lo, int hi, bool zeroed) {
    if (hi < lo) return nullptr;
    return get(static_cast<std::size_t>(hi - lo) + 1, zeroed) - lo;
  }

 private:
  std::vector<double> values_;
};

// z's adjoints indexed like z; each cell is set to 0 as it is read.
const double* take_adjoints(double* cells, int lo, int hi, work_buffer& buffer) {
  double* const dz = buffer.over(lo, hi, false);
  for (int j = lo; j <= hi; ++j) {
    dz[j] = cells[j];
    cells[j] = 0.0;
  }
  return dz;
}

double* vector_cells(const dvar_vector_position& p) { return reinterpret_cast<double*>(p.va); }

// Adds dx into x's cells.
void add_into(const dvar_vector_position& x, const double* dx) {
  double* const cells = vector_cells(x);
  for (int i = x.min; i <= x.max; ++i) cells[i] += dx[i];
}

// The first-row column range of a saved matrix position (1..0 without rows).
void first_row_columns(const matrix_position& p, int& lo, int& hi) {
  lo = 1;
  hi = 0;
  if (p.row_max >= p.row_min) {
    lo = p.lb.elem(p.row_min);
    hi = p.ub.elem(p.row_min);
  }
}

struct reverse_buffers {
  work_buffer dz, dx;
};
reverse_buffers& buffers() {
  static reverse_buffers b;
  return b;
}

template <class Matrix>
constexpr bool is_variable = std::is_same_v<Matrix, dvar_matrix>;

// ---- vector times matrix, matrix times vector ----------------------------------------

// x M and M x save x's values when M is variable (dM needs them), M's values
// (dx needs them) as the product reads them, and the positions. With a
// constant M the markers differ between the two forms.
constexpr record vector_and_variable_matrix{
    "PLACE4", values, vector_position, "PLACE3", values, variable_matrix_position, "PLACE2", vector_position,
    "PLACE1"};
constexpr record vector_times_constant_matrix{
    "P4", vector_position, "PLACE3", values, constant_matrix_position, "PLACE2", vector_position, "PLACE1"};
constexpr record constant_matrix_times_vector{
    "PLACE4", vector_position, values, constant_matrix_position, "PLACE2", vector_position, "PLACE1"};

// x M when x_first, else M x: checked, computed on values and recorded.
template <const auto& items, bool x_first, class Matrix>
dvar_vector vector_matrix_product(const dvar_vector& x, const Matrix& M, const char* text,
                                  void (*routine)()) {
  RETURN_ARRAYS_INCREMENT();
  const bool fits = x_first ? vector_fits(x, M, M.rowmin(), M.rowmax(), false, text)
                            : vector_fits(x, M, column_min(M), column_max(M), true, text);
  if (!fits) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  dvar_vector z = x_first ? dvar_vector(column_min(M), column_max(M)) : dvar_vector(M.rowmin(), M.rowmax());
  // M's values go on the stack row by row as the product uses them.
  const auto product = pushed_by([&] {
    if constexpr (x_first) {
      vector_times_matrix(x, M, z, save_row_values());
    } else {
      matrix_times_vector(M, x, z, save_row_values());
    }
  });
  if constexpr (is_variable<Matrix>) {
    items.save(x, x, product, M, z);
  } else {
    items.save(x, product, M, z);
  }
  record_entry(routine);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// The reverse of x M: dx(i) = sum over j (descending) of dz(j) M(i, j),
// added into x's cells; the rows are taken from the last down, rows_at_once
// at a time, so their sums overlap. dz holds z's adjoints.
void vector_times_matrix_adjoints(const dvar_vector_position& xpos, const saved_rows<double>& M,
                                  const matrix_position& mpos, const dvar_vector_position& zpos,
                                  const double* dz) {
  double* const dx = buffers().dx.over(mpos.row_min, mpos.row_max, true);
  for (int i = mpos.row_max; i >= mpos.row_min; i -= rows_at_once) {
    const int n = i - mpos.row_min + 1 < rows_at_once ? i - mpos.row_min + 1 : rows_at_once;
    const double* rows[rows_at_once];
    double sums[rows_at_once];
    for (int r = 0; r < n; ++r) rows[r] = M.row(i - r);
    dot_rows<true>(rows, n, dz, zpos.min, zpos.max, sums);
    for (int r = 0; r < n; ++r) dx[i - r] = sums[r];
  }
  add_into(xpos, dx);
}

// The reverse of M x: dx(j) += dz(i) M(i, j) for i from the last row down,
// added into x's cells; x spans M's first-row columns, which every row covers.
void matrix_times_vector_adjoints(const dvar_vector_position& xpos, const saved_rows<double>& M,
                                  const matrix_position& mpos, const double* dz) {
  int lo, hi;
  first_row_columns(mpos, lo, hi);
  double* const dx = buffers().dx.over(lo, hi, true);
  for (int i = mpos.row_max; i >= mpos.row_min; --i) {
    const double* const row = M.row(i);
    const double dzi = dz[i];
    for (int j = hi; j >= lo; --j) dx[j] += dzi * row[j];
  }
  add_into(xpos, dx);
}

// z's adjoints taken (its cells cleared), then x's, then M's when variable.
template <bool x_first>
const double* vector_and_matrix_adjoints(const dvar_vector_position& xpos, const saved_rows<double>& M,
                                         const matrix_position& mpos, const dvar_vector_position& zpos) {
  const double* const dz = take_adjoints(vector_cells(zpos), zpos.min, zpos.max, buffers().dz);
  if constexpr (x_first) {
    vector_times_matrix_adjoints(xpos, M, mpos, zpos, dz);
  } else {
    matrix_times_vector_adjoints(xpos, M, mpos, dz);
  }
  return dz;
}

template <const auto& items, bool x_first, bool m_variable>
void vector_matrix_routine() {
  if constexpr (m_variable) {
    const auto [x, xpos, M, mpos, zpos] = items.restore();
    const double* const dz = vector_and_matrix_adjoints<x_first>(xpos, M, mpos, zpos);
    // dM_ij = dz_j x_i (x M) or dz_i x_j (M x), added straight into M's cells.
    for (int i = mpos.row_min; i <= mpos.row_max; ++i) {
      double* const cells = cells_of(mpos, i);
      if constexpr (x_first) {
        const double xi = x[i];
        for (int j = zpos.min; j <= zpos.max; ++j) cells[j] += dz[j] * xi;
      } else {
        const double dzi = dz[i];
        for (int j = xpos.min; j <= xpos.max; ++j) cells[j] += dzi * x[j];
      }
    }
  } else {
    const auto [xpos, M, mpos, zpos] = items.restore();
    vector_and_matrix_adjoints<x_first>(xpos, M, mpos, zpos);
  }
}

// ---- matrix times matrix --------------------------------------------------------------

// The reverse loops of the three matrix products, one row i of z at a time,
// its adjoints dz(i, .) taken and cleared first; k runs over K = klo..khi (m's
// rows) and j over z's columns J.
// With xpos (x variable; m's values given):
//   dfx(i, k) = sum over ascending j of dz(i, j) m(k, j), added into x's cell.
// With mpos (m variable; x's values given):
//   dfm(k, j) += dz(i, j) x(i, k) over ascending i, added into m's cells last.
struct matrix_buffers {
  work_buffer dz_row, dfm;
};
matrix_buffers& matrix_work() {
  static matrix_buffers b;
  return b;
}

void product_adjoints(const dvar_matrix_position& zpos, int klo, int khi, const dvar_matrix_position* xpos,
                      const saved_rows<double>* m_values, const dvar_matrix_position* mpos,
                      const saved_rows<double>* x_values) {
  int jlo, jhi;
  first_row_columns(zpos, jlo, jhi);
  // Without columns or without rows of m, z has no elements to pass on.
  if (jhi < jlo || khi < klo) return;
  matrix_buffers& b = matrix_work();
  const std::size_t nj = static_cast<std::size_t>(jhi - jlo) + 1;
  const std::size_t nk = static_cast<std::size_t>(khi - klo) + 1;
  double* const dfm = mpos ? b.dfm.get(nk * nj, true) : nullptr;
  for (int i = zpos.row_min; i <= zpos.row_max; ++i) {
    const double* const dz = take_adjoints(cells_of(zpos, i), jlo, jhi, b.dz_row);
    double* const x_cells = xpos ? cells_of(*xpos, i) : nullptr;
    const double* const x_row = x_values ? x_values->row(i) : nullptr;
    if (x_cells) {
      for (int k = klo; k <= khi; k += rows_at_once) {
        const int n = khi - k + 1 < rows_at_once ? khi - k + 1 : rows_at_once;
        const double* rows[rows_at_once];
        double sums[rows_at_once];
        for (int r = 0; r < n; ++r) rows[r] = m_values->row(k + r);
        dot_rows<false>(rows, n, dz, jlo, jhi, sums);
        for (int r = 0; r < n; ++r) x_cells[k + r] += sums[r];
      }
    }
    if (dfm) {
      for (int k = klo; k <= khi; ++k) {
        const double xik = x_row[k];
        double* __restrict const out = dfm + static_cast<std::size_t>(k - klo) * nj - jlo;
        for (int j = jlo; j <= jhi; ++j) out[j] += dz[j] * xik;
      }
    }
  }
  if (!dfm) return;
  for (int k = klo; k <= khi; ++k) {
    double* const cells = cells_of(*mpos, k);
    const double* const from = dfm + static_cast<std::size_t>(k - klo) * nj - jlo;
    for (int j = jlo; j <= jhi; ++j) cells[j] += from[j];
  }
}

// A factor's values are saved when the other factor is variable (its
// adjoint needs them), then the factor's position; z's position last.
constexpr record variable_times_variable{
    "TEST1", values, variable_matrix_position, values, variable_matrix_position, variable_matrix_position,
    "TEST6"};
constexpr record variable_times_constant{
    "TEST1", variable_matrix_position, values, constant_matrix_position, variable_matrix_position, "TEST6"};
constexpr record constant_times_variable{
    "TEST1", values, constant_matrix_position, variable_matrix_position, variable_matrix_position, "TEST6"};

// A row of x must span m's rows exactly when both are variable, and at
// least cover them otherwise.
template <const auto& items, class X, class M>
dvar_matrix matrix_times(const X& x, const M& m, const char* text, void (*routine)()) {
  constexpr bool x_variable = is_variable<X>;
  constexpr bool m_variable = is_variable<M>;
  if (!factors_fit(x, m, text, !(x_variable && m_variable))) return dvar_matrix();
  dvar_matrix z = matrix_times_matrix(x, m);
  if constexpr (x_variable && m_variable) {
    items.save(x, x, m, m, z);
  } else if constexpr (x_variable) {
    items.save(x, m, m, z);
  } else {
    items.save(x, x, m, z);
  }
  record_entry(routine);
  return z;
}

template <const auto& items, bool x_variable, bool m_variable>
void matrix_times_routine() {
  if constexpr (x_variable && m_variable) {
    const auto [x, xpos, m, mpos, zpos] = items.restore();
    product_adjoints(zpos, mpos.row_min, mpos.row_max, &xpos, &m, &mpos, &x);
  } else if constexpr (x_variable) {
    const auto [xpos, m, mpos, zpos] = items.restore();
    product_adjoints(zpos, mpos.row_min, mpos.row_max, &xpos, &m, nullptr, nullptr);
  } else {
    const auto [x, xpos, mpos, zpos] = items.restore();
    (void)xpos;
    product_adjoints(zpos, mpos.row_min, mpos.row_max, nullptr, nullptr, &mpos, &x);
  }
}

}  // namespace

// ---- z = x M, x variable -----------------------------------------------------------
// z_j = sum_i x_i M_ij
// dz_j/dx_i = M_ij, dz_j/dM_ij = x_i (M variable)
dvar_vector operator*(const dvar_vector& x, const dvar_matrix& M) {
  return vector_matrix_product<vector_and_variable_matrix, true>(x, M, dvar_vector_dvar_matrix_text,
                                                                 dvdm_prod);
}
void dvdm_prod() { vector_matrix_routine<vector_and_variable_matrix, true, true>(); }

dvar_vector operator*(const dvar_vector& x, const dmatrix& M) {
  return vector_matrix_product<vector_times_constant_matrix, true>(x, M, dvar_vector_dmatrix_text, dvcm_prod);
}
void dvcm_prod() { vector_matrix_routine<vector_times_constant_matrix, true, false>(); }

// ---- z = M x, x variable -----------------------------------------------------------
// z_i = sum_j M_ij x_j
// dz_i/dx_j = M_ij, dz_i/dM_ij = x_j (M variable)
dvar_vector operator*(const dvar_matrix& M, const dvar_vector& x) {
  return vector_matrix_product<vector_and_variable_matrix, false>(x, M, dvar_matrix_column_text, dmdv_prod);
}
void dmdv_prod() { vector_matrix_routine<vector_and_variable_matrix, false, true>(); }

dvar_vector operator*(const dmatrix& M, const dvar_vector& x) {
  return vector_matrix_product<constant_matrix_times_vector, false>(x, M, dmatrix_dvar_vector_text,
                                                                    cmdv_prod);
}
void cmdv_prod() { vector_matrix_routine<constant_matrix_times_vector, false, false>(); }

// ---- z = M c, M variable, c constant ---------------------------------------------------
// z_i = sum_j M_ij c_j
// dz_i/dM_ij = c_j
namespace {
constexpr record variable_matrix_times_constant{
    "PL4", values, constant_position, variable_matrix_position, vector_position, "PLX"};
}  // namespace

dvar_vector operator*(const dvar_matrix& M, const dvector& x) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, column_min(M), column_max(M), true, dvar_matrix_column_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  dvar_vector z(M.rowmin(), M.rowmax());
  matrix_times_vector(M, x, z, keep_nothing());
  variable_matrix_times_constant.save(x, x, M, z);
  record_entry(dmcv_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dmcv_prod() {
  const auto [x, xpos, mpos, zpos] = variable_matrix_times_constant.restore();
  // dM_ij = dz_i c_j, each row's adjoint taken (and cleared) as it is used.
  double* const dz = vector_cells(zpos);
  for (int i = zpos.max; i >= zpos.min; --i) {
    const double dzi = dz[i];
    dz[i] = 0.0;
    double* const cells = cells_of(mpos, i);
    for (int j = xpos.max; j >= xpos.min; --j) cells[j] += dzi * x[j];
  }
}

// ---- z = c M, c constant: recorded scalar products and sums ------------------------------
// z_j = sum_i c_i M_ij
dvar_vector operator*(const dvector& x, const dvar_matrix& M) {
  RETURN_ARRAYS_INCREMENT();
  dvar_vector z;
  if (vector_fits(x, M, M.rowmin(), M.rowmax(), false, dvector_dvar_matrix_text)) {
    z.allocate(column_min(M), column_max(M));
    for (int j = z.indexmin(); j <= z.indexmax(); ++j) {
      dvariable s = 0.0;
      for (int i = x.indexmin(); i <= x.indexmax(); ++i) s += x.elem(i) * M.elem(i, j);
      z.elem(j) = s;
    }
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// ---- z = x m, x and m variable; z = x c and z = c m, c constant --------------------------
// z_ij = sum_k x_ik m_kj
// dF/dx = dz m', dF/dm = x' dz
dvar_matrix operator*(const dvar_matrix& x, const dvar_matrix& m) {
  return matrix_times<variable_times_variable>(x, m, dvar_matrix_dvar_matrix_text, dmdm_prod);
}
void dmdm_prod() { matrix_times_routine<variable_times_variable, true, true>(); }

dvar_matrix operator*(const dvar_matrix& x, const dmatrix& m) {
  return matrix_times<variable_times_constant>(x, m, dvar_matrix_dmatrix_text, dmcm_prod);
}
void dmcm_prod() { matrix_times_routine<variable_times_constant, true, false>(); }

dvar_matrix operator*(const dmatrix& x, const dvar_matrix& m) {
  return matrix_times<constant_times_variable>(x, m, dmatrix_dvar_matrix_text, cmdm_prod);
}
void cmdm_prod() { matrix_times_routine<constant_times_variable, false, true>(); }
