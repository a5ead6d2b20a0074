// What the one-entry routines of variable matrices (inverse, determinant,
// log-determinant, linear solve) share: the LU factors of the matrix's
// values, the record items that carry a square block of values and a
// matrix's cells to the reverse sweep, and the adjoint that every one of
// them but the inverse reaches the matrix through, a multiple of A^-T
// formed from the kept factors. Each routine computes on values, saves its
// items between markers and pushes one entry.
//
// The items are saved, and the entry pushed, only while derivatives are
// recorded. Nothing reads them otherwise, and the derivative-information
// stack keeps no push then anyway, so either way a call leaves that stack
// balanced: as it found it with recording off, and with recording on holding
// exactly what its own routine pops.
//
// Pivot choices, row scales and the tiny pivot count as fixed: the
// derivatives are those of the row-permuted matrix's factors as computed.
// Restored items live in storage that only grows, valid until the next
// routine restores (routines never nest).
#pragma once

#include <cstddef>
#include <vector>

#include "containers/dvar_matrix.hpp"
#include "containers/ivector.hpp"
#include "linalg/lu_block.hpp"

namespace lu_factors {

inline bool derivatives_recorded() { return gradient_structure::no_derivatives == 0; }

// Grow-only storage for routine Owner's k-th buffer of T (the routines
// never nest, so one buffer serves every call of one use).
template <class T, class Owner, int K = 0>
T* scratch(std::size_t n) {
  static std::vector<T> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return buffer.data();
}

inline std::size_t length(int lb, int ub) { return ub >= lb ? static_cast<std::size_t>(ub - lb) + 1 : 0; }

// The values of m over the first row's square (which m must hold) factored
// under rule, with the pivot record as an ivector for the record items.
struct factored {
  square_factors f;
  ivector indx;
};
factored factor_values(const dvar_matrix& m, const singular_rule& rule);

// ---- record items -------------------------------------------------------------

// A square block of values over lb..ub, row-major: element (i, j) at
// data[(i - lb) * n + (j - lb)].
struct square_values {
  int lb;
  int ub;
  const double* data;
};
// A variable matrix's cells over lb..ub: rows[i][j] is the cell of (i, j),
// holding the adjoint during the sweep.
struct square_cells {
  int lb;
  int ub;
  double* const* rows;
};

namespace detail {
void push_square_values(const square_values& v);
void push_square_cells(const dvar_matrix& m);
square_values pop_square_values(std::vector<double>& block);
square_cells pop_square_cells(std::vector<double*>& rows);
}  // namespace detail

// A square block of values (the factors, or an inverse); Slot tells apart
// two blocks of one record.
template <int Slot>
struct block_item {
  using restored = square_values;
  static void push(const square_values& v) { detail::push_square_values(v); }
  static restored pop() {
    static std::vector<double> block;
    return detail::pop_square_values(block);
  }
};

// A variable matrix's row cell pointers over its first row's square; Slot
// tells apart two matrices of one record.
template <int Slot>
struct cells_item {
  using restored = square_cells;
  static void push(const dvar_matrix& m) { detail::push_square_cells(m); }
  static restored pop() {
    static std::vector<double*> rows;
    return detail::pop_square_cells(rows);
  }
};

inline constexpr block_item<0> factors{};
inline constexpr cells_item<0> matrix_cells{};
inline constexpr cells_item<1> result_cells{};

inline square_values values_of(const square_factors& f) { return {f.lb, f.ub, f.lu}; }

// ---- the reverse ---------------------------------------------------------------

// The adjoint of A gains scale A^-T, A^-1 formed from its saved factors F
// (with their pivot record indx, indexed lb..ub): element (indx[i], j)
// gains scale times element (j, i) of (L U)^-1. Nothing is done for a
// scale of 0, so a routine pays the cubic step only when it has an adjoint.
void add_inverse_transpose(double scale, const square_values& F, const int* indx, const square_cells& A);

}  // namespace lu_factors
