// What the one-entry routines of variable matrices (inverse, determinant,
// log-determinant, linear solve) share: the LU factors of the matrix's
// values, the record items that carry factors and cells to the reverse
// sweep, and the reverse of the decomposition itself. Each routine computes
// on values, saves its items between markers and pushes one entry; its
// derivative routine turns the result's adjoints into adjoints of the
// factors, and add_decomposition_adjoint takes those back to the matrix.
//
// The items are saved, and the entry pushed, only while derivatives are
// recorded. Nothing reads them otherwise, and the derivative-information
// stack keeps no push then anyway, so either way a call leaves that stack
// balanced: as it found it with recording off, and with recording on holding
// exactly what its own routine pops.
//
// Pivot choices, row scales and the tiny pivot count as fixed: the reverse
// differentiates the decomposition of the row-permuted matrix without
// pivoting. Restored items live in storage that only grows, valid until the
// next routine restores (routines never nest).
#pragma once

#include <cstddef>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/ivector.hpp"
#include "linalg/lu_decomposition.hpp"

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

// The LU factors of a variable matrix's values, square over lb..ub.
struct factored {
  int lb = 1;
  int ub = 0;
  dmatrix F;     // U on and above the diagonal, the multipliers below
  ivector indx;  // row i of F came from row indx(i) of the matrix
  double d = 1.0;  // the parity of the interchanges
  lu_outcome outcome;
};

// The values of m over the first row's square (which m must hold) factored
// by ludcmp_pivoted under rule.
factored factor_values(const dvar_matrix& m, const singular_rule& rule);

// ---- restored forms -----------------------------------------------------------

// Saved factors: rows[i][j] is element (i, j), i and j in lb..ub.
struct square_values {
  int lb;
  int ub;
  const double* const* rows;
};
// A variable matrix's cells over lb..ub: rows[i][j] is the cell of (i, j),
// holding the adjoint during the sweep.
struct square_cells {
  int lb;
  int ub;
  double* const* rows;
};

namespace detail {
void push_square_values(const dmatrix& F);
void push_square_cells(const dvar_matrix& m);
// Pops lb and ub, then the rows from the last up into the buffers given.
square_values pop_square_values(std::vector<double>& block, std::vector<const double*>& rows);
square_cells pop_square_cells(std::vector<double*>& rows);
}  // namespace detail

// ---- record items -------------------------------------------------------------

// The factors' values over lb..ub (from a square dmatrix over lb..ub).
struct factors_item {
  using restored = square_values;
  static void push(const dmatrix& F) { detail::push_square_values(F); }
  static restored pop() {
    static std::vector<double> block;
    static std::vector<const double*> rows;
    return detail::pop_square_values(block, rows);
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

inline constexpr factors_item factors{};
inline constexpr cells_item<0> matrix_cells{};
inline constexpr cells_item<1> result_cells{};

// ---- the reverse ---------------------------------------------------------------

// Zeroed n x n adjoints of the factors over lb..ub: rows[i][j].
double* const* zeroed_factor_adjoints(int lb, int ub);

// The reverse of the back substitution x(i) = (y(i) - sum_{j>i} F(i,j) x(j))
// / F(i,i): dx (over lb..ub, used up) reaches dy and dF.
void add_back_substitution_adjoint(const square_values& F, const double* x, double* dx, double* dy,
                                   double* const* dF);
// The reverse of the forward substitution y(i) = c(i) - sum_{s<=j<i} F(i,j)
// y(j) for i >= s: dF gains, and dy(i) ends as the adjoint of c(i).
void add_forward_substitution_adjoint(const square_values& F, int s, const double* y, double* dy,
                                      double* const* dF);

// Takes dF, the adjoints of the factors F (used up), back through the
// decomposition: the adjoint of element (indx[i], j) of the matrix is added
// into its cell.
void add_decomposition_adjoint(const square_values& F, double* const* dF, const int* indx,
                               const square_cells& A);

}  // namespace lu_factors
