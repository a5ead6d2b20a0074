// The transpose, recorded as one entry over the two matrices' positions
// (no values are needed: each adjoint passes unchanged to its mirror cell),
// copied in square tiles so that both matrices are walked in cache-sized
// pieces; and the reshapings, built of recorded vector and scalar copies.
#include "arith/dvar_matrix_reshaping.hpp"

#include <iostream>

#include "arith/dvar_matrix_row_access.hpp"
#include "arith/dvar_vector_products.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "recording/record.hpp"

using namespace matrix_rows_access;
using namespace recording;

namespace {

constexpr record transpose_record{"uu", variable_matrix_position, variable_matrix_position, "vv"};

// The side of a square tile: two tiles of cells stay in the first-level cache.
const int tile = 32;

// Calls f(lo', hi') for lo..hi cut into pieces of at most tile indices.
template <class F>
void for_each_tile(int lo, int hi, F f) {
  for (int first = lo; first <= hi;) {
    const int last = hi - first < tile ? hi : first + tile - 1;
    f(first, last);
    if (last == hi) break;
    first = last + 1;
  }
}

}  // namespace

// ---- t = m' ----------------------------------------------------------------------
// t_ji = m_ij
// dt_ji/dm_ij = 1
dvar_matrix trans(const dvar_matrix& m) {
  const int c1 = column_min(m);
  const int c2 = column_max(m);
  if (!rows_cover(m, c1, c2)) {
    ad_fatal(" Incompatible array bounds in dvar_matrix trans(_CONST dvar_matrix& m)\n", 21);
    return dvar_matrix();
  }
  dvar_matrix t(c1, c2, m.rowmin(), m.rowmax());
  if (c2 >= c1) {
    for_each_tile(m.rowmin(), m.rowmax(), [&](int i1, int i2) {
      for_each_tile(c1, c2, [&](int j1, int j2) {
        double* out[tile];
        for (int j = j1; j <= j2; ++j) out[j - j1] = values_of(t.elem(j));
        for (int i = i1; i <= i2; ++i) {
          const double* const row = values_of(m.elem(i)) + j1;
          for (int j = 0; j <= j2 - j1; ++j) out[j][i] = row[j];
        }
      });
    });
  }
  transpose_record.save(m, t);
  record_entry(dfmattrans);
  return t;
}

void dfmattrans() {
  const auto [m_saved, t_saved] = transpose_record.restore();
  // Plain references: the tile loops' lambdas cannot capture the bindings.
  const auto& mpos = m_saved;
  const auto& tpos = t_saved;
  // t's rows are m's first-row columns, each over m's rows; t's adjoint
  // (j, i) is added into m's cell (i, j) and cleared, so every cell of t
  // ends at 0 and the columns of longer rows of m receive nothing.
  if (tpos.row_max < tpos.row_min || mpos.row_max < mpos.row_min) return;
  for_each_tile(mpos.row_min, mpos.row_max, [&](int i1, int i2) {
    for_each_tile(tpos.row_min, tpos.row_max, [&](int j1, int j2) {
      double* dt[tile];
      for (int j = j1; j <= j2; ++j) dt[j - j1] = cells_of(tpos, j);
      for (int i = i1; i <= i2; ++i) {
        double* const dm = cells_of(mpos, i) + j1;
        for (int j = 0; j <= j2 - j1; ++j) {
          dm[j] += dt[j][i];
          dt[j][i] = 0.0;
        }
      }
    });
  });
}

// ---- reshaping ----------------------------------------------------------------------

dvar_vector VEC(const dvar_matrix& m) {
  int total = 0;
  if (rows_present(m)) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      if (m.elem(i).size() > 0) total += m.elem(i).size();
    }
  }
  dvar_vector v(1, total);
  if (total == 0) return v;
  int end = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvar_vector& row = m.elem(i);
    const int n = row.size();
    if (n <= 0) continue;  // a row without elements has nothing to copy
    // A view of v's cells end + 1 .. end + n, numbered like the row, takes
    // the row by the recorded vector copy.
    dvar_vector piece(predvar_vector(&v, end + 1, end + n));
    piece.shift(row.indexmin());
    piece = row;
    end += n;
  }
  return v;
}

dvar_matrix MAT(const dvar_vector& v, int n, int k) {
  dvar_matrix z(1, n, 1, k);
  if (static_cast<long long>(v.size()) != static_cast<long long>(n) * k) {
    std::cerr << " Vector and Matrix sizes don't match in function MAT" << std::endl;
    z.initialize();
    return z;
  }
  int p = v.indexmin();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= k; ++j) z.elem(i, j) = v.elem(p++);
  }
  return z;
}

dvar_matrix column_vector(const dvar_vector& v) {
  dvar_matrix z(v.indexmin(), v.indexmax(), 1, 1);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) z.elem(i, 1) = v.elem(i);
  return z;
}

dvar_matrix row_vector(const dvar_vector& v) {
  dvar_matrix z(1, 1, v.indexmin(), v.indexmax());
  for (int j = v.indexmin(); j <= v.indexmax(); ++j) z.elem(1, j) = v.elem(j);
  return z;
}

dmatrix column_vector(const dvector& v) {
  dmatrix z(v.indexmin(), v.indexmax(), 1, 1);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) z.elem(i, 1) = v.elem(i);
  return z;
}

dmatrix row_vector(const dvector& v) {
  dmatrix z(1, 1, v.indexmin(), v.indexmax());
  for (int j = v.indexmin(); j <= v.indexmax(); ++j) z.elem(1, j) = v.elem(j);
  return z;
}

// ---- z = a' b ------------------------------------------------------------------------
// z_ij = sum_k a_ki b_kj, each element a recorded dot product of two rows of
// the recorded transposes
namespace {

// Row i of trans(m) exists for every row i of m.
bool rows_within_columns(const dvar_matrix& m) {
  if (!rows_present(m)) return true;
  return m.rowmin() >= column_min(m) && m.rowmax() <= column_max(m);
}

}  // namespace

dvar_matrix tensor_prod(const dvar_matrix& a, const dvar_matrix& b) {
  if (!rows_within_columns(a) || !rows_within_columns(b)) {
    ad_fatal(
        " Incompatible array bounds in dvar_matrix tensor_prod(_CONST dvar_matrix& a,_CONST "
        "dvar_matrix& b)\n",
        21);
    return dvar_matrix();
  }
  RETURN_ARRAYS_INCREMENT();
  const dvar_matrix ta = trans(a);
  const dvar_matrix tb = trans(b);
  dvar_matrix z(a.rowmin(), a.rowmax(), b.rowmin(), b.rowmax());
  if (rows_present(a) && rows_present(b)) {
    for (int i = a.rowmin(); i <= a.rowmax(); ++i) {
      for (int j = b.rowmin(); j <= b.rowmax(); ++j) z.elem(i, j) = ta.elem(i) * tb.elem(j);
    }
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}
