// Band matrices for the tests of the band factorisations and solves: a
// positive-definite band of any order, bandwidth and origin, its elements
// as a point for the gradient checks, and constant and variable bands built
// from such a point diagonal by diagonal.
#pragma once

#include <cmath>
#include <fvar.hpp>
#include <string>
#include <vector>

#include "linalg_values.hpp"

struct band_shape {
  int lb, n, bw;
  int ub() const { return lb + n - 1; }
  // The diagonals that hold elements: a band wider than the order holds n.
  int width() const { return bw < n ? bw : n; }
  // The number of elements stored: n + (n - 1) + ... over the width.
  int count() const { return width() * n - width() * (width() - 1) / 2; }
};

// Bandwidths 1, 2 and 5 at each order given and every index origin.
inline std::vector<band_shape> band_shapes(const std::vector<int>& orders) {
  std::vector<band_shape> c;
  for (int bw : {1, 2, 5}) {
    for (int n : orders) {
      for (int lb : index_bases()) c.push_back({lb, n, bw});
    }
  }
  return c;
}

inline std::string name_of(const band_shape& c) {
  return "order " + std::to_string(c.n) + " bandwidth " + std::to_string(c.bw) + " from " +
         std::to_string(c.lb);
}

// Diagonal k of a positive-definite band, k = 0..width - 1, element i
// numbered from 0: diagonally dominant, so every pivot is positive.
inline double band_value(int k, int i) {
  if (k == 0) return 4.0 + 0.5 * std::sin(1.0 + 0.9 * i);
  return 1.7 * std::sin(0.3 + 1.3 * i + 0.8 * k) / k;
}

// The elements of that band diagonal by diagonal, each from its first index up.
inline std::vector<double> band_values(const band_shape& c) {
  std::vector<double> v;
  for (int k = 0; k < c.width(); ++k) {
    for (int i = k; i < c.n; ++i) v.push_back(band_value(k, i));
  }
  return v;
}

// A band of shape c holding the elements of v in the order above.
template <class Band, class Values>
Band band_from(const band_shape& c, const Values& v) {
  Band s(c.lb, c.ub(), c.bw);
  int next = v.indexmin();
  for (int k = 0; k < c.width(); ++k) {
    for (int i = c.lb + k; i <= c.ub(); ++i) s(i, i - k) = v(next++);
  }
  return s;
}

inline banded_symmetric_dmatrix constant_band(const band_shape& c) {
  const std::vector<double> v = band_values(c);
  dvector x(1, static_cast<int>(v.size()));
  for (int k = 1; k <= x.indexmax(); ++k) x(k) = v[static_cast<size_t>(k - 1)];
  return band_from<banded_symmetric_dmatrix>(c, x);
}

// The full symmetric variable matrix of a variable band, 0 outside the band.
inline dvar_matrix full_of(const banded_symmetric_dvar_matrix& s) {
  const int lb = s.indexmin(), ub = s.indexmax();
  dvar_matrix m(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) {
    for (int j = lb; j <= ub; ++j) {
      if (std::abs(i - j) < s.bandwidth()) {
        m(i, j) = s(i, j);
      } else {
        m(i, j) = 0.0;
      }
    }
  }
  return m;
}

// The full lower-triangular variable matrix of a variable band factor.
inline dvar_matrix full_of(const banded_lower_triangular_dvar_matrix& l) {
  const int lb = l.indexmin(), ub = l.indexmax();
  dvar_matrix m(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) {
    for (int j = lb; j <= ub; ++j) {
      if (i >= j && i - j < l.bandwidth()) {
        m(i, j) = l(i, j);
      } else {
        m(i, j) = 0.0;
      }
    }
  }
  return m;
}
