// Shared pieces of the tests of variable matrix operations: matrix outlines
// (row origin and per-row column ranges, rectangular, ragged and square, all
// away from index 1), operands cut from the point vector in the outline's
// shape, a weighted total of a result that also checks the result's shape,
// and a table row type whose gradient formula is given element by element.
// Each case runs through expect_gradient_agrees on every outline it fits.
#pragma once

#include <fvar.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

namespace recorded_matrices {

using recorded_vectors::weight;

// A matrix shape: rows first_row.. with row first_row + r over columns[r].
struct outline {
  std::string name;
  int first_row;
  std::vector<std::pair<int, int>> columns;

  int last_row() const { return first_row + static_cast<int>(columns.size()) - 1; }
  int lower(int i) const { return columns[i - first_row].first; }
  int upper(int i) const { return columns[i - first_row].second; }
  int count() const {
    int n = 0;
    for (const auto& c : columns) n += c.second - c.first + 1;
    return n;
  }
  // The running number of element (i, j), row by row from 0.
  int index_of(int i, int j) const {
    int k = 0;
    for (int r = first_row; r < i; ++r) k += upper(r) - lower(r) + 1;
    return k + j - lower(i);
  }
};

// The kinds of outline a case accepts.
enum class fits { any, rectangular, square };

inline std::vector<outline> outlines(fits kind) {
  const outline rectangle{"rows 0..1 by columns 3..5", 0, {{3, 5}, {3, 5}}};
  const outline ragged{"ragged rows 2..4", 2, {{-1, 1}, {4, 5}, {0, 3}}};
  const outline square3{"square -1..1", -1, {{-1, 1}, {-1, 1}, {-1, 1}}};
  const outline square2{"square 3..4", 3, {{3, 4}, {3, 4}}};
  switch (kind) {
    case fits::any: return {rectangle, ragged, square3};
    case fits::rectangular: return {rectangle, square3};
    case fits::square: return {square3, square2};
  }
  return {};
}

// The values of the point: the first matrix, the second, the scalar.
inline double first_at(int k) { return 0.35 + 0.2 * k; }
inline double second_at(int k) { return -(0.45 + 0.15 * k); }
const double scalar_value = 1.3;
// The constant matrix and the double operand.
inline double constant_at(int k) { return (k % 2 ? -1.0 : 1.0) * (0.75 + 0.25 * k); }
const double d = 1.75;

inline ivector lower_bounds(const outline& o) {
  ivector lo(o.first_row, o.last_row());
  for (int i = o.first_row; i <= o.last_row(); ++i) lo(i) = o.lower(i);
  return lo;
}
inline ivector upper_bounds(const outline& o) {
  ivector hi(o.first_row, o.last_row());
  for (int i = o.first_row; i <= o.last_row(); ++i) hi(i) = o.upper(i);
  return hi;
}

// A new matrix shaped like o whose elements, row by row, are recorded copies
// of v(from), v(from + 1), ...
inline dvar_matrix matrix_of(const dvar_vector& v, int from, const outline& o) {
  dvar_matrix m(o.first_row, o.last_row(), lower_bounds(o), upper_bounds(o));
  int k = from;
  for (int i = o.first_row; i <= o.last_row(); ++i) {
    for (int j = o.lower(i); j <= o.upper(i); ++j) m(i, j) = v(k++);
  }
  return m;
}

inline dmatrix constant_of(const outline& o) {
  dmatrix c(o.first_row, o.last_row(), lower_bounds(o), upper_bounds(o));
  int k = 0;
  for (int i = o.first_row; i <= o.last_row(); ++i) {
    for (int j = o.lower(i); j <= o.upper(i); ++j) c(i, j) = constant_at(k++);
  }
  return c;
}

// sum_k weight(k) z_k over the elements row by row, after checking that z
// has outline o.
inline dvariable weighted_total(const dvar_matrix& z, const outline& o) {
  dvariable s = 0.0;
  EXPECT_EQ(z.rowmin(), o.first_row) << o.name;
  EXPECT_EQ(z.rowmax(), o.last_row()) << o.name;
  if (z.rowmin() != o.first_row || z.rowmax() != o.last_row()) return s;
  int k = 0;
  for (int i = o.first_row; i <= o.last_row(); ++i) {
    EXPECT_EQ(z(i).indexmin(), o.lower(i)) << o.name << ", row " << i;
    EXPECT_EQ(z(i).indexmax(), o.upper(i)) << o.name << ", row " << i;
    if (z(i).indexmin() != o.lower(i) || z(i).indexmax() != o.upper(i)) return s;
    for (int j = o.lower(i); j <= o.upper(i); ++j) s += weight(k++) * z(i, j);
  }
  return s;
}

// recorded_vectors::weighted_sum of z after checking its range.
inline dvariable weighted_total(const dvar_vector& z, int lb, int ub) {
  EXPECT_EQ(z.indexmin(), lb);
  EXPECT_EQ(z.indexmax(), ub);
  return recorded_vectors::weighted_sum(z);
}

// What a case works on, cut from the point in this order: a (and b) shaped
// like the outline, then the scalar s; c is the constant matrix.
struct operands {
  const outline& o;
  dvar_matrix a;
  dvar_matrix b;
  dmatrix c;
  dvariable s;
  operands(const dvar_vector& v, int matrices, bool scalar, const outline& shape)
      : o(shape), c(constant_of(shape)) {
    const int n = o.count();
    if (matrices > 0) a = matrix_of(v, v.indexmin(), o);
    if (matrices > 1) b = matrix_of(v, v.indexmin() + n, o);
    if (scalar) s = v(v.indexmin() + matrices * n);
  }
};

// Element k = (i, j) of the outline with the operands' values there.
struct element {
  const outline& o;
  int i, j, k;
  double a, b, c, s, w;
  const std::vector<double>& all_a;  // a's values row by row
};

// dW/da_k, dW/db_k, and element k's part of dW/ds, W the case's function.
struct slopes {
  double a = 0, b = 0, s = 0;
};

// A case: the function W of its operands, W's value as finish(sum over the
// elements of part(element)), and its slopes element by element.
struct matrix_case {
  std::string name;
  fits kind;
  int matrices;  // variable matrices cut from the point: 0, 1 or 2
  bool scalar;   // a variable scalar after them
  std::function<dvariable(operands&)> f;
  std::function<double(const element&)> part;
  std::function<slopes(const element&)> slope;
  std::function<double(int)> a_at = first_at;  // the values of a
  std::function<double(double)> finish = [](double t) { return t; };
};

// The case's point on outline o, its gradient by the element formulas, and
// the check against the sweep and central differences.
inline void expect_case_agrees(const matrix_case& c, const outline& o) {
  const int n = o.count();
  std::vector<double> a(n), point;
  for (int k = 0; k < n; ++k) a[k] = c.a_at(k);
  if (c.matrices > 0) point = a;
  if (c.matrices > 1) {
    for (int k = 0; k < n; ++k) point.push_back(second_at(k));
  }
  if (c.scalar) point.push_back(scalar_value);

  std::vector<double> expected(point.size(), 0.0);
  double total = 0.0;
  for (int i = o.first_row; i <= o.last_row(); ++i) {
    for (int j = o.lower(i); j <= o.upper(i); ++j) {
      const int k = o.index_of(i, j);
      const element e{o, i, j, k, a[k], second_at(k), constant_at(k), scalar_value, weight(k), a};
      total += c.part(e);
      const slopes g = c.slope(e);
      if (c.matrices > 0) expected[k] += g.a;
      if (c.matrices > 1) expected[n + k] += g.b;
      if (c.scalar) expected.back() += g.s;
    }
  }
  total = c.finish(total);
  const matrix_case copy = c;
  recorded_function f = [copy, &o](const dvar_vector& v) {
    operands x(v, copy.matrices, copy.scalar, o);
    return copy.f(x);
  };
  const std::string name = c.name + " on " + o.name;
  const dvector x = make_point(0, point);
  EXPECT_NEAR(unrecorded_value(f, x), total, 1e-12 * std::fmax(1.0, std::fabs(total))) << name;
  expect_gradient_agrees(name, f, x, expected, 1e-10);
}

inline void expect_matrix_cases_agree(const std::vector<matrix_case>& cases) {
  for (const matrix_case& c : cases) {
    for (const outline& o : outlines(c.kind)) expect_case_agrees(c, o);
  }
}

}  // namespace recorded_matrices
