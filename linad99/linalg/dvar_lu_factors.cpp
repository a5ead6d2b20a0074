// The factors of a variable matrix's values, the record items of the
// one-entry dense routines, and the multiple of A^-T they share.
#include "linalg/dvar_lu_factors.hpp"

#include <algorithm>

#include "engine/derivative_info_stack.hpp"

namespace lu_factors {

namespace {

DF_FILE& stack() { return *gradient_structure::fp; }

struct inverse_scratch;

}  // namespace

factored factor_values(const dvar_matrix& m, const singular_rule& rule) {
  factored result;
  if (!m.get_shape() || m.rowmax() < m.rowmin() || m.colmax() < m.colmin()) return result;
  const int lb = m.colmin();
  const int ub = m.colmax();
  result.f = factor_square(lb, ub, [&m](int i, int j) { return m.elem(i).get_va()[j].x; }, rule);
  result.indx.allocate(lb, ub);
  for (int i = lb; i <= ub; ++i) result.indx.elem(i) = result.f.indx[i];
  return result;
}

// ---- items -------------------------------------------------------------------

namespace detail {

void push_square_values(const square_values& v) {
  if (!derivatives_recorded()) return;
  const std::size_t n = length(v.lb, v.ub);
  if (n > 0) stack().fwrite_items(v.data, sizeof(double), n * n);
  stack().fwrite(v.lb);
  stack().fwrite(v.ub);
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

square_values pop_square_values(std::vector<double>& block) {
  int ub = 0;
  int lb = 1;
  stack().fread(ub);
  stack().fread(lb);
  const std::size_t n = length(lb, ub);
  if (block.size() < n * n) block.resize(n * n);
  if (n > 0) stack().fread_items(block.data(), sizeof(double), n * n);
  return {lb, ub, block.data()};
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

// PA = LU, so A^-T = (W P)^T with W = (L U)^-1: element (indx[i], j) of
// A^-T is element (j, i) of W.
void add_inverse_transpose(double scale, const square_values& F, const int* indx, const square_cells& A) {
  const int n = static_cast<int>(length(F.lb, F.ub));
  if (scale == 0.0 || n == 0) return;
  double* const w = scratch<double, inverse_scratch>(static_cast<std::size_t>(n) * n);
  invert_factors(F.data, n, w);
  // W is read along its rows a band of row_band columns of A^-T at a time,
  // so that the band's rows of cells stay in the cache.
  constexpr int row_band = 16;
  for (int i0 = 0; i0 < n; i0 += row_band) {
    const int i1 = std::min(n, i0 + row_band);
    for (int j = 0; j < n; ++j) {
      const double* const w_row = w + j * n;
      for (int i = i0; i < i1; ++i) A.rows[indx[F.lb + i]][F.lb + j] += scale * w_row[i];
    }
  }
}

}  // namespace lu_factors
