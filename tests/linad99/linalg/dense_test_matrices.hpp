// Matrices for the tests of the dense variable linear algebra: a fixed
// random square matrix of any size, with or without row interchanges in its
// decomposition, flattened into the point a gradient check starts from, and
// the variable matrix and right-hand side read back from such a point.
#pragma once

#include <fvar.hpp>
#include <random>
#include <vector>

// n x n values row by row, then n right-hand side values. Without
// interchanges the rows are strongly diagonally dominant (each diagonal
// element of either sign and near 1 in size, so the determinant is too; the
// others small), so every column's own row is its pivot row; with
// interchanges the same rows come in reverse order.
inline std::vector<double> dense_point(int n, bool interchanges, unsigned seed = 17u) {
  std::mt19937 bits(seed + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> rows(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double& e = rows[static_cast<std::size_t>(i * n + j)];
      if (i == j) {
        e = (0.8 + 0.4 * u(bits)) * (bits() % 3 == 0 ? -1.0 : 1.0);
      } else {
        e = (u(bits) - 0.5) * 0.5 / n;
      }
    }
  }
  std::vector<double> point;
  for (int r = 0; r < n; ++r) {
    const int i = interchanges ? n - 1 - r : r;
    point.insert(point.end(), rows.begin() + i * n, rows.begin() + (i + 1) * n);
  }
  for (int k = 0; k < n; ++k) point.push_back(2.0 * u(bits) - 1.0);
  return point;
}

// The n x n matrix over lb..lb+n-1 held by the first n*n elements of x,
// each element assigned (and so recorded) from x.
inline dvar_matrix matrix_from(const dvar_vector& x, int n, int lb) {
  dvar_matrix a(lb, lb + n - 1, lb, lb + n - 1);
  int k = x.indexmin();
  for (int i = lb; i < lb + n; ++i) {
    for (int j = lb; j < lb + n; ++j) a(i, j) = x(k++);
  }
  return a;
}

// The right-hand side over lb..lb+n-1 held by the n elements after the matrix.
inline dvar_vector rhs_from(const dvar_vector& x, int n, int lb) {
  dvar_vector b(lb, lb + n - 1);
  int k = x.indexmin() + n * n;
  for (int i = lb; i < lb + n; ++i) b(i) = x(k++);
  return b;
}

// The same as constants.
inline dmatrix constant_matrix_from(const std::vector<double>& point, int n, int lb) {
  dmatrix a(lb, lb + n - 1, lb, lb + n - 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a(lb + i, lb + j) = point[static_cast<std::size_t>(i * n + j)];
  }
  return a;
}
inline dvector constant_rhs_from(const std::vector<double>& point, int n, int lb) {
  dvector b(lb, lb + n - 1);
  for (int i = 0; i < n; ++i) b(lb + i) = point[static_cast<std::size_t>(n * n + i)];
  return b;
}

// Whether the decomposition of a interchanges any rows.
inline bool has_interchanges(const dmatrix& a) {
  dmatrix f(a.rowmin(), a.rowmax(), a.colmin(), a.colmax());
  f = a;
  ivector indx(a.rowmin(), a.rowmax());
  double d;
  ludcmp_index(f, indx, d);
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) {
    if (indx(i) != i) return true;
  }
  return false;
}
