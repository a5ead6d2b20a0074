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
#include <vector>

#include "arith/dvar_matrix_row_access.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/return_arrays.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_matrices.hpp"
#include "recording/save_restore_values.hpp"

using namespace matrix_rows_access;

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

DF_FILE& stack() { return *gradient_structure::fp; }

void push_entry(void (*routine)()) { gradient_structure::GRAD_STACK1->set_gradient_stack(routine); }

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

// Over M's column range: z(j) = sum over i of x(i) M(i, j), each sum from 0
// in ascending i. Row i adds x(i) times itself into z.
template <class Vector, class Matrix, class AfterRow>
dvar_vector vector_times_matrix(const Vector& x, const Matrix& M, AfterRow after_row) {
  const int lo = column_min(M);
  const int hi = column_max(M);
  dvar_vector z(lo, hi);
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
  return z;
}

// Over M's row range: z(i) = sum over j of M(i, j) x(j), from 0 in ascending
// j, rows_at_once rows at a time.
template <class Matrix, class Vector, class AfterRow>
dvar_vector matrix_times_vector(const Matrix& M, const Vector& x, AfterRow after_row) {
  dvar_vector z(M.rowmin(), M.rowmax());
  double* const zv = values_of(z);
  const double* const xv = values_of(x);
  for (int i = z.indexmin(); i <= z.indexmax(); i += rows_at_once) {
    const int n = z.indexmax() - i + 1 < rows_at_once ? z.indexmax() - i + 1 : rows_at_once;
    const double* rows[rows_at_once];
    for (int r = 0; r < n; ++r) rows[r] = values_of(M.elem(i + r));
    dot_rows<false>(rows, n, xv, x.indexmin(), x.indexmax(), zv + i);
    for (int r = 0; r < n; ++r) after_row(M.elem(i + r));
  }
  return z;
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

// The values saved for lo..hi (pushed from lo up), indexed lo..hi.
const double* pop_values(int lo, int hi, work_buffer& buffer) {
  if (hi < lo) return nullptr;
  double* const v = buffer.over(lo, hi, false);
  stack().fread_items(v + lo, sizeof(double), static_cast<std::size_t>(hi - lo) + 1);
  return v;
}

// z's adjoints indexed like z; each cell is set to 0 as it is read.
const double* take_adjoints(double* cells, int lo, int hi, work_buffer& buffer) {
  double* const dz = buffer.over(lo, hi, false);
  for (int j = lo; j <= hi; ++j) {
    dz[j] = cells[j];
    cells[j] = 0.0;
  }
  return dz;
}

// Row i's length in a saved matrix position (0 for a row without storage).
std::size_t row_length(const matrix_position& p, int i) {
  const int n = p.ub.elem(i) - p.lb.elem(i) + 1;
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The values of a matrix saved row by row (each row's values, then the
// row's vector position, from the first row up), popped from the last row
// down into one block. row(i)[j] is element (i, j).
class saved_matrix {
 public:
  template <class RowPosition>
  void pop(const matrix_position& p, RowPosition (*pop_row_position)()) {
    row_min_ = p.row_min;
    std::size_t total = 0;
    for (int i = p.row_min; i <= p.row_max; ++i) total += row_length(p, i);
    if (values_.size() < total) values_.resize(total);
    const std::size_t nrows =
        p.row_max >= p.row_min ? static_cast<std::size_t>(p.row_max - p.row_min) + 1 : 0;
    if (rows_.size() < nrows) rows_.resize(nrows);
    std::size_t end = total;
    for (int i = p.row_max; i >= p.row_min; --i) {
      pop_row_position();
      const std::size_t n = row_length(p, i);
      end -= n;
      if (n > 0) stack().fread_items(values_.data() + end, sizeof(double), n);
      rows_[static_cast<std::size_t>(i - p.row_min)] = values_.data() + end - p.lb.elem(i);
    }
  }
  const double* row(int i) const { return rows_[static_cast<std::size_t>(i - row_min_)]; }

 private:
  std::vector<double> values_;
  std::vector<const double*> rows_;
  int row_min_ = 0;
};

// Pops a saved matrix's rows from the last down, calling f(i, row) with
// row(j) = element (i, j) for each; the values are not kept.
template <class RowPosition, class F>
void for_each_saved_row(const matrix_position& p, RowPosition (*pop_row_position)(), work_buffer& buffer,
                        F f) {
  for (int i = p.row_max; i >= p.row_min; --i) {
    pop_row_position();
    const int lo = p.lb.elem(i);
    const int hi = lo + static_cast<int>(row_length(p, i)) - 1;
    f(i, pop_values(lo, hi, buffer));
  }
}

// The reverse of a vector times a matrix once M's rows are popped:
// dx(i) = sum over j (descending) of dz(j) M(i, j). The rows come off the
// stack from the last down, rows_at_once at a time, so their sums overlap.
template <class RowPosition>
void gather_row_adjoints(const matrix_position& mpos, RowPosition (*pop_row_position)(),
                         const dvar_vector_position& zpos, const double* dz, double* dx,
                         work_buffer& row_buffer) {
  for (int i = mpos.row_max; i >= mpos.row_min; i -= rows_at_once) {
    const int n = i - mpos.row_min + 1 < rows_at_once ? i - mpos.row_min + 1 : rows_at_once;
    std::size_t total = 0;
    for (int r = 0; r < n; ++r) total += row_length(mpos, i - r);
    double* const block = row_buffer.get(total, false);
    const double* rows[rows_at_once];
    double sums[rows_at_once];
    std::size_t at = 0;
    for (int r = 0; r < n; ++r) {
      pop_row_position();
      const std::size_t length = row_length(mpos, i - r);
      if (length > 0) stack().fread_items(block + at, sizeof(double), length);
      rows[r] = block + at - mpos.lb.elem(i - r);
      at += length;
    }
    dot_rows<true>(rows, n, dz, zpos.min, zpos.max, sums);
    for (int r = 0; r < n; ++r) dx[i - r] = sums[r];
  }
}

// The reverse of a matrix times a vector once M's rows are popped:
// dx(j) += dz(i) M(i, j) for i from the last row down.
template <class RowPosition>
void gather_column_adjoints(const matrix_position& mpos, RowPosition (*pop_row_position)(), int lo,
                            int hi, const double* dz, double* dx, work_buffer& row_buffer) {
  for_each_saved_row(mpos, pop_row_position, row_buffer, [&](int i, const double* row) {
    const double dzi = dz[i];
    for (int j = hi; j >= lo; --j) dx[j] += dzi * row[j];
  });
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
  work_buffer dz, dx, x, row;
};
reverse_buffers& buffers() {
  static reverse_buffers b;
  return b;
}

}  // namespace

// ---- z = x M, x variable -----------------------------------------------------------
// z_j = sum_i x_i M_ij
// dz_j/dx_i = M_ij, dz_j/dM_ij = x_i (M variable)
dvar_vector operator*(const dvar_vector& x, const dvar_matrix& M) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, M.rowmin(), M.rowmax(), false, dvar_vector_dvar_matrix_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  save_identifier_string("PLACE4");
  save_dvar_vector_value_and_position(x);
  save_identifier_string("PLACE3");
  // M's values go on the stack row by row as the product uses them.
  dvar_vector z = vector_times_matrix(x, M, save_row_values());
  M.save_dvar_matrix_position();
  save_identifier_string("PLACE2");
  save_dvar_vector_position(z);
  save_identifier_string("PLACE1");
  push_entry(dvdm_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvdm_prod() {
  reverse_buffers& b = buffers();
  verify_identifier_string("PLACE1");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  verify_identifier_string("PLACE2");
  const dvar_matrix_position mpos = restore_dvar_matrix_position();
  const double* const dz = take_adjoints(vector_cells(zpos), zpos.min, zpos.max, b.dz);
  double* const dx = b.dx.over(mpos.row_min, mpos.row_max, true);
  gather_row_adjoints(mpos, restore_dvar_vector_position, zpos, dz, dx, b.row);
  verify_identifier_string("PLACE3");
  const dvar_vector_position xpos = restore_dvar_vector_position();
  const double* const x = pop_values(xpos.min, xpos.max, b.x);
  verify_identifier_string("PLACE4");
  add_into(xpos, dx);
  // dM_ij = dz_j x_i, added straight into M's cells.
  for (int i = mpos.row_min; i <= mpos.row_max; ++i) {
    double* const cells = cells_of(mpos, i);
    const double xi = x[i];
    for (int j = zpos.min; j <= zpos.max; ++j) cells[j] += dz[j] * xi;
  }
}

dvar_vector operator*(const dvar_vector& x, const dmatrix& M) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, M.rowmin(), M.rowmax(), false, dvar_vector_dmatrix_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  save_identifier_string("P4");
  save_dvar_vector_position(x);
  save_identifier_string("PLACE3");
  dvar_vector z = vector_times_matrix(x, M, save_row_values());
  M.save_dmatrix_position();
  save_identifier_string("PLACE2");
  save_dvar_vector_position(z);
  save_identifier_string("PLACE1");
  push_entry(dvcm_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dvcm_prod() {
  reverse_buffers& b = buffers();
  verify_identifier_string("PLACE1");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  verify_identifier_string("PLACE2");
  const dmatrix_position mpos = restore_dmatrix_position();
  const double* const dz = take_adjoints(vector_cells(zpos), zpos.min, zpos.max, b.dz);
  double* const dx = b.dx.over(mpos.row_min, mpos.row_max, true);
  gather_row_adjoints(mpos, restore_dvector_position, zpos, dz, dx, b.row);
  verify_identifier_string("PLACE3");
  const dvar_vector_position xpos = restore_dvar_vector_position();
  verify_identifier_string("P4");
  add_into(xpos, dx);
}

// ---- z = M x, x variable -----------------------------------------------------------
// z_i = sum_j M_ij x_j
// dz_i/dx_j = M_ij, dz_i/dM_ij = x_j (M variable)
dvar_vector operator*(const dvar_matrix& M, const dvar_vector& x) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, column_min(M), column_max(M), true, dvar_matrix_column_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  save_identifier_string("PLACE4");
  save_dvar_vector_value_and_position(x);
  save_identifier_string("PLACE3");
  dvar_vector z = matrix_times_vector(M, x, save_row_values());
  M.save_dvar_matrix_position();
  save_identifier_string("PLACE2");
  save_dvar_vector_position(z);
  save_identifier_string("PLACE1");
  push_entry(dmdv_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dmdv_prod() {
  reverse_buffers& b = buffers();
  verify_identifier_string("PLACE1");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  verify_identifier_string("PLACE2");
  const dvar_matrix_position mpos = restore_dvar_matrix_position();
  const double* const dz = take_adjoints(vector_cells(zpos), zpos.min, zpos.max, b.dz);
  // x spans M's first-row columns, which every row covers.
  int lo, hi;
  first_row_columns(mpos, lo, hi);
  double* const dx = b.dx.over(lo, hi, true);
  gather_column_adjoints(mpos, restore_dvar_vector_position, lo, hi, dz, dx, b.row);
  verify_identifier_string("PLACE3");
  const dvar_vector_position xpos = restore_dvar_vector_position();
  const double* const x = pop_values(xpos.min, xpos.max, b.x);
  verify_identifier_string("PLACE4");
  add_into(xpos, dx);
  // dM_ij = dz_i x_j, added straight into M's cells.
  for (int i = mpos.row_min; i <= mpos.row_max; ++i) {
    double* const cells = cells_of(mpos, i);
    const double dzi = dz[i];
    for (int j = xpos.min; j <= xpos.max; ++j) cells[j] += dzi * x[j];
  }
}

dvar_vector operator*(const dmatrix& M, const dvar_vector& x) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, column_min(M), column_max(M), true, dmatrix_dvar_vector_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  save_identifier_string("PLACE4");
  save_dvar_vector_position(x);
  dvar_vector z = matrix_times_vector(M, x, save_row_values());
  M.save_dmatrix_position();
  save_identifier_string("PLACE2");
  save_dvar_vector_position(z);
  save_identifier_string("PLACE1");
  push_entry(cmdv_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void cmdv_prod() {
  reverse_buffers& b = buffers();
  verify_identifier_string("PLACE1");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  verify_identifier_string("PLACE2");
  const dmatrix_position mpos = restore_dmatrix_position();
  const double* const dz = take_adjoints(vector_cells(zpos), zpos.min, zpos.max, b.dz);
  int lo, hi;
  first_row_columns(mpos, lo, hi);
  double* const dx = b.dx.over(lo, hi, true);
  gather_column_adjoints(mpos, restore_dvector_position, lo, hi, dz, dx, b.row);
  const dvar_vector_position xpos = restore_dvar_vector_position();
  verify_identifier_string("PLACE4");
  add_into(xpos, dx);
}

// ---- z = M c, M variable, c constant ---------------------------------------------------
// z_i = sum_j M_ij c_j
// dz_i/dM_ij = c_j
dvar_vector operator*(const dvar_matrix& M, const dvector& x) {
  RETURN_ARRAYS_INCREMENT();
  if (!vector_fits(x, M, column_min(M), column_max(M), true, dvar_matrix_column_text)) {
    RETURN_ARRAYS_DECREMENT();
    return dvar_vector();
  }
  dvar_vector z = matrix_times_vector(M, x, keep_nothing());
  save_identifier_string("PL4");
  save_dvector_value_and_position(x);
  M.save_dvar_matrix_position();
  save_dvar_vector_position(z);
  save_identifier_string("PLX");
  push_entry(dmcv_prod);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

void dmcv_prod() {
  reverse_buffers& b = buffers();
  verify_identifier_string("PLX");
  const dvar_vector_position zpos = restore_dvar_vector_position();
  const dvar_matrix_position mpos = restore_dvar_matrix_position();
  const dvector_position xpos = restore_dvector_position();
  const double* const x = pop_values(xpos.min, xpos.max, b.x);
  verify_identifier_string("PL4");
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

// ---- z = x m, x and m variable --------------------------------------------------------
// z_ij = sum_k x_ik m_kj
// dF/dx = dz m', dF/dm = x' dz
dvar_matrix operator*(const dvar_matrix& x, const dvar_matrix& m) {
  if (!factors_fit(x, m, dvar_matrix_dvar_matrix_text, false)) return dvar_matrix();
  dvar_matrix z = matrix_times_matrix(x, m);
  save_identifier_string("TEST1");
  x.save_dvar_matrix_value();
  x.save_dvar_matrix_position();
  m.save_dvar_matrix_value();
  m.save_dvar_matrix_position();
  z.save_dvar_matrix_position();
  save_identifier_string("TEST6");
  push_entry(dmdm_prod);
  return z;
}

namespace {

struct matrix_buffers {
  saved_matrix x, m;
  work_buffer dz_row, dfm;
};
matrix_buffers& matrix_work() {
  static matrix_buffers b;
  return b;
}

// The reverse loops of the three matrix products, one row i of z at a time,
// its adjoints dz(i, .) taken and cleared first; k runs over K = klo..khi (m's
// rows) and j over z's columns J.
// With xpos (x variable; m's values given):
//   dfx(i, k) = sum over ascending j of dz(i, j) m(k, j), added into x's cell.
// With mpos (m variable; x's values given):
//   dfm(k, j) += dz(i, j) x(i, k) over ascending i, added into m's cells last.
void product_adjoints(const dvar_matrix_position& zpos, int klo, int khi,
                      const dvar_matrix_position* xpos, const saved_matrix* m_values,
                      const dvar_matrix_position* mpos, const saved_matrix* x_values) {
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

}  // namespace

void dmdm_prod() {
  matrix_buffers& b = matrix_work();
  verify_identifier_string("TEST6");
  const dvar_matrix_position zpos = restore_dvar_matrix_position();
  const dvar_matrix_position mpos = restore_dvar_matrix_position();
  b.m.pop(mpos, restore_dvar_vector_position);
  const dvar_matrix_position xpos = restore_dvar_matrix_position();
  b.x.pop(xpos, restore_dvar_vector_position);
  verify_identifier_string("TEST1");
  product_adjoints(zpos, mpos.row_min, mpos.row_max, &xpos, &b.m, &mpos, &b.x);
}

// ---- z = x c, c constant ----------------------------------------------------------------
// z_ij = sum_k x_ik c_kj
// dF/dx = dz c'
dvar_matrix operator*(const dvar_matrix& x, const dmatrix& m) {
  if (!factors_fit(x, m, dvar_matrix_dmatrix_text, true)) return dvar_matrix();
  dvar_matrix z = matrix_times_matrix(x, m);
  save_identifier_string("TEST1");
  x.save_dvar_matrix_position();
  m.save_dmatrix_value();
  m.save_dmatrix_position();
  z.save_dvar_matrix_position();
  save_identifier_string("TEST6");
  push_entry(dmcm_prod);
  return z;
}

void dmcm_prod() {
  matrix_buffers& b = matrix_work();
  verify_identifier_string("TEST6");
  const dvar_matrix_position zpos = restore_dvar_matrix_position();
  const dmatrix_position mpos = restore_dmatrix_position();
  b.m.pop(mpos, restore_dvector_position);
  const dvar_matrix_position xpos = restore_dvar_matrix_position();
  verify_identifier_string("TEST1");
  product_adjoints(zpos, mpos.row_min, mpos.row_max, &xpos, &b.m, nullptr, nullptr);
}

// ---- z = c m, c constant ----------------------------------------------------------------
// z_ij = sum_k c_ik m_kj
// dF/dm = c' dz
dvar_matrix operator*(const dmatrix& x, const dvar_matrix& m) {
  if (!factors_fit(x, m, dmatrix_dvar_matrix_text, true)) return dvar_matrix();
  dvar_matrix z = matrix_times_matrix(x, m);
  save_identifier_string("TEST1");
  x.save_dmatrix_value();
  x.save_dmatrix_position();
  m.save_dvar_matrix_position();
  z.save_dvar_matrix_position();
  save_identifier_string("TEST6");
  push_entry(cmdm_prod);
  return z;
}

void cmdm_prod() {
  matrix_buffers& b = matrix_work();
  verify_identifier_string("TEST6");
  const dvar_matrix_position zpos = restore_dvar_matrix_position();
  const dvar_matrix_position mpos = restore_dvar_matrix_position();
  const dmatrix_position xpos = restore_dmatrix_position();
  b.x.pop(xpos, restore_dvector_position);
  verify_identifier_string("TEST1");
  product_adjoints(zpos, mpos.row_min, mpos.row_max, nullptr, nullptr, &mpos, &b.x);
}
