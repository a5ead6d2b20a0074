// The factors of a variable matrix's values, their record items and the
// reverse of the decomposition shared by the one-entry dense routines.
#include "linalg/dvar_lu_factors.hpp"

#include <algorithm>

#include "engine/derivative_info_stack.hpp"

namespace lu_factors {

namespace {

DF_FILE& stack() { return *gradient_structure::fp; }

// The offset pointers of rows of n values laid end to end from block.
template <class T, class Pointer>
Pointer* offset_rows(T* block, std::vector<Pointer>& rows, int lb, int ub) {
  const std::size_t n = length(lb, ub);
  if (rows.size() < n) rows.resize(n);
  for (std::size_t r = 0; r < n; ++r) rows[r] = block + r * n - lb;
  return rows.data() - lb;
}

}  // namespace

factored factor_values(const dvar_matrix& m, const singular_rule& rule) {
  factored f;
  if (!m.get_shape() || m.rowmax() < m.rowmin()) return f;
  f.lb = m.colmin();
  f.ub = m.colmax();
  if (f.ub < f.lb) return f;
  f.F.allocate(f.lb, f.ub, f.lb, f.ub);
  for (int i = f.lb; i <= f.ub; ++i) {
    const double_and_int* cells = m.elem(i).get_va();
    double* row = f.F.elem(i).get_v();
    for (int j = f.lb; j <= f.ub; ++j) row[j] = cells[j].x;
  }
  f.indx.allocate(f.lb, f.ub);
  f.outcome = ludcmp_pivoted(f.F, f.indx, f.d, rule);
  return f;
}

// ---- items -------------------------------------------------------------------

namespace detail {

void push_square_values(const dmatrix& F) {
  if (!derivatives_recorded()) return;
  const int lb = F.rowmin();
  const int ub = F.rowmax();
  const std::size_t n = length(lb, ub);
  for (int i = lb; i <= ub; ++i) stack().fwrite_items(&F.elem(i).elem(lb), sizeof(double), n);
  stack().fwrite(lb);
  stack().fwrite(ub);
}

void push_square_cells(const dvar_matrix& m) {
  if (!derivatives_recorded()) return;
  const int lb = m.colmin();
  const int ub = m.colmax();
  for (int i = lb; i <= ub; ++i) {
    // Pushed at pointer width: the cells of element j are row[j].
    const double_and_int* const row = m.elem(i).get_va();
    stack().fwrite(&row, sizeof row);
  }
  stack().fwrite(lb);
  stack().fwrite(ub);
}

square_values pop_square_values(std::vector<double>& block, std::vector<const double*>& rows) {
  int ub = 0;
  int lb = 1;
  stack().fread(ub);
  stack().fread(lb);
  const std::size_t n = length(lb, ub);
  if (block.size() < n * n) block.resize(n * n);
  // The rows were pushed first to last, so their values lie on the stack in
  // memory order and come back as one block.
  if (n > 0) stack().fread_items(block.data(), sizeof(double), n * n);
  return {lb, ub, offset_rows<const double>(block.data(), rows, lb, ub)};
}

square_cells pop_square_cells(std::vector<double*>& rows) {
  int ub = 0;
  int lb = 1;
  stack().fread(ub);
  stack().fread(lb);
  const std::size_t n = length(lb, ub);
  if (rows.size() < n) rows.resize(n);
  for (std::size_t r = n; r-- > 0;) {
    double_and_int* row = nullptr;
    stack().fread(&row, sizeof row);
    rows[r] = reinterpret_cast<double*>(row);
  }
  return {lb, ub, rows.data() - lb};
}

}  // namespace detail

// ---- the reverse -----------------------------------------------------------------

double* const* zeroed_factor_adjoints(int lb, int ub) {
  static std::vector<double> block;
  static std::vector<double*> rows;
  const std::size_t n = length(lb, ub);
  if (block.size() < n * n) block.resize(n * n);
  std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n * n), 0.0);
  return offset_rows<double>(block.data(), rows, lb, ub);
}

void add_back_substitution_adjoint(const square_values& F, const double* x, double* dx, double* dy,
                                   double* const* dF) {
  // Undone from the first row: dx(i) is complete once the rows above it are.
  for (int i = F.lb; i <= F.ub; ++i) {
    double* __restrict const dFi = dF[i];
    const double* __restrict const Fi = F.rows[i];
    const double t = dx[i] / Fi[i];
    dFi[i] -= t * x[i];
    for (int j = i + 1; j <= F.ub; ++j) {
      dFi[j] -= t * x[j];
      dx[j] -= t * Fi[j];
    }
    dy[i] += t;
  }
}

void add_forward_substitution_adjoint(const square_values& F, int s, const double* y, double* dy,
                                      double* const* dF) {
  // Undone from the last row: dy(i) is complete once the rows below it are.
  for (int i = F.ub; i >= s; --i) {
    double* __restrict const dFi = dF[i];
    const double* __restrict const Fi = F.rows[i];
    const double t = dy[i];
    for (int j = s; j < i; ++j) {
      dFi[j] -= t * y[j];
      dy[j] -= t * Fi[j];
    }
  }
}

// Column j of the factors holds U(i, j) = A(i, j) - sum_{m<i} L(i, m) U(m, j)
// for i <= j and L(i, j) = (A(i, j) - sum_{m<j} L(i, m) U(m, j)) / U(j, j)
// below, A the row-permuted matrix. Columns are undone from the last; t is
// the adjoint of the sum before any division, which reaches A(i, j) itself
// and, negated, both factors of every product in it. A column's adjoints
// are complete when it is reached (later columns feed it through the rows),
// so they are gathered into a contiguous vector with the column's values,
// and every inner loop runs along rows.
void add_decomposition_adjoint(const square_values& F, double* const* dF, const int* indx,
                               const square_cells& A) {
  const int lb = F.lb;
  const int ub = F.ub;
  const std::size_t n = length(lb, ub);
  if (n == 0) return;
  double* __restrict const dcol = scratch<double, square_values, 0>(n) - lb;
  double* __restrict const fcol = scratch<double, square_values, 1>(n) - lb;
  for (int j = ub; j >= lb; --j) {
    for (int i = lb; i <= ub; ++i) {
      dcol[i] = dF[i][j];
      fcol[i] = F.rows[i][j];
    }
    const double pivot = fcol[j];
    for (int i = ub; i >= lb; --i) {
      double t = dcol[i];
      if (i > j) {
        t /= pivot;
        dcol[j] -= t * fcol[i];
      }
      const int m_end = std::min(i, j);
      double* __restrict const dFi = dF[i];
      const double* __restrict const Fi = F.rows[i];
      for (int m = lb; m < m_end; ++m) {
        dFi[m] -= t * fcol[m];
        dcol[m] -= t * Fi[m];
      }
      A.rows[indx[i]][j] += t;
    }
  }
}

}  // namespace lu_factors
