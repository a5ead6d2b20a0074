// Matrices for the tests of the recorded factorisations and eigenvectors:
// square variable matrices cut from the point vector at any index origin,
// and the fixed matrices the tables run on, of any order.
#pragma once

#include <cmath>
#include <fvar.hpp>
#include <optional>
#include <vector>

// An engine with room for the n x n independent variables of an order-30
// matrix; the limit goes back to what it was when the test ends.
class engine_for_large_matrices {
 public:
  engine_for_large_matrices() : saved_(gradient_structure::MAX_NVAR_OFFSET) {
    gradient_structure::set_MAX_NVAR_OFFSET(1000);
    engine_.emplace();
  }
  ~engine_for_large_matrices() {
    engine_.reset();
    gradient_structure::set_MAX_NVAR_OFFSET(saved_);
  }

 private:
  unsigned saved_;
  std::optional<gradient_structure> engine_;
};

// A square matrix of order n over lb..lb+n-1 whose elements, row by row, are
// recorded copies of v's elements from the first on.
inline dvar_matrix square_of(const dvar_vector& v, int lb, int n) {
  dvar_matrix m(lb, lb + n - 1, lb, lb + n - 1);
  int k = v.indexmin();
  for (int i = lb; i < lb + n; ++i) {
    for (int j = lb; j < lb + n; ++j) m(i, j) = v(k++);
  }
  return m;
}

// A symmetric matrix of order n over lb..lb+n-1 whose lower triangle, row by
// row, and with it the upper, are recorded copies of v's elements.
inline dvar_matrix symmetric_of(const dvar_vector& v, int lb, int n) {
  dvar_matrix m(lb, lb + n - 1, lb, lb + n - 1);
  int k = v.indexmin();
  for (int i = lb; i < lb + n; ++i) {
    for (int j = lb; j <= i; ++j) {
      m(i, j) = v(k);
      m(j, i) = v(k++);
    }
  }
  return m;
}

// The lower triangle, row by row, of a square matrix held row by row.
inline std::vector<double> lower_triangle(const std::vector<double>& values) {
  const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(values.size()))));
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) t.push_back(values[static_cast<size_t>(i * n + j)]);
  }
  return t;
}

// The order of a square matrix held row by row in values.
inline int order_of(const std::vector<double>& values) {
  return static_cast<int>(std::lround(std::sqrt(static_cast<double>(values.size()))));
}

inline dmatrix constant_square(const std::vector<double>& values, int lb) {
  const int n = order_of(values);
  dmatrix m(lb, lb + n - 1, lb, lb + n - 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m(lb + i, lb + j) = values[static_cast<size_t>(i * n + j)];
  }
  return m;
}

// B B' / n + I with B(i, j) = sin(1 + 1.7 i + 0.9 j + 0.3 i j): symmetric,
// positive definite and well conditioned, row by row.
inline std::vector<double> positive_definite_values(int n) {
  std::vector<double> a(static_cast<size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) {
        s += std::sin(1 + 1.7 * i + 0.9 * k + 0.3 * i * k) * std::sin(1 + 1.7 * j + 0.9 * k + 0.3 * j * k);
      }
      a[static_cast<size_t>(i * n + j)] = s / n + (i == j ? 1.0 : 0.0);
    }
  }
  return a;
}

// A symmetric matrix with well separated eigenvalues: 3 (i + 1) on the
// diagonal plus a symmetric perturbation of entries at most 0.1 in size
// (spectral norm below 1.5 for the orders tested), so eigenvalue i + 1 lies
// within 1.5 of 3 (i + 1), row by row.
inline std::vector<double> separated_eigenvalues(int n) {
  std::vector<double> a(static_cast<size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      a[static_cast<size_t>(i * n + j)] =
          (i == j ? 3.0 * (i + 1) : 0.0) + 0.1 * std::sin(1 + 1.3 * (i + j) + 0.7 * i * j);
    }
  }
  return a;
}
