// Eigenvectors of symmetric variable matrices: gradients against central
// differences on orders 1, 2, 5 and 30 at origins 0, 1 and 5 for matrices
// with distinct eigenvalues, the eigenvalues' known derivatives, agreement
// with the constant eigenproblem, the signed magnitude, what a repeated
// eigenvalue gives, and the failure paths (with those of the constant forms
// that share the reduction and the iteration).
#include <cmath>
#include <functional>
#include <fvar.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"
#include "variable_matrices.hpp"

namespace {

class VariableEigenvectors : public testing::TestWithParam<std::tuple<int, int>> {};

// The independent variables are the lower triangle, the upper a copy of it.
TEST_P(VariableEigenvectors, GradientsAgreeWithDifferencesForDistinctEigenvalues) {
  const auto [n, lb] = GetParam();
  gradient_structure engine;
  const recorded_matrix_function vectors = [n = n, lb = lb](const dvar_vector& v) {
    return eigenvectors(symmetric_of(v, lb, n));
  };
  expect_gradient_agrees("eigenvectors", vectors, make_point(1, lower_triangle(separated_eigenvalues(n))));
}

INSTANTIATE_TEST_SUITE_P(OrdersAndOrigins, VariableEigenvectors,
                         testing::Combine(testing::Values(1, 2, 5, 30), testing::Values(0, 1, 5)));

TEST(VariableEigenproblem, TwoUsesInOneEvaluationUnwindInReverseOrder) {
  gradient_structure engine;
  for (int lb : index_bases()) {
    // Those of M and of M M (eigenvalues near 9, 36, 81, ...).
    const recorded_matrix_function both = [lb](const dvar_vector& v) {
      const dvar_matrix m = square_of(v, lb, 5);
      return eigenvectors(m) + eigenvectors(m * m);
    };
    expect_gradient_agrees("eigenvectors of M and of M M from " + std::to_string(lb), both,
                           make_point(1, separated_eigenvalues(5)));
  }
}

// d lambda_k / d M(i, j) = v_k(i) v_k(j) for the unit eigenvector v_k of a
// symmetric M, whose symmetric part is what the iteration sees.
TEST(VariableEigenproblem, EigenvaluesLeftInTheDiagonalHaveTheirKnownDerivatives) {
  gradient_structure engine;
  const int n = 5;
  const std::vector<double> a = separated_eigenvalues(n);
  const dmatrix c = constant_square(a, 1);
  dvector lambda(1, n);
  const dmatrix v = eigenvectors(c, lambda);
  const std::vector<double> w{0.7, -1.2, 0.4, 1.5, -0.9};
  std::vector<double> expected(static_cast<size_t>(n * n), 0.0);
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j)
        expected[static_cast<size_t>((i - 1) * n + j - 1)] += w[k - 1] * v(i, k) * v(j, k);
    }
  }
  // The eigenvalues as the iteration leaves them in d, in the constant form's order.
  const auto eigenvalues_of = [n](const dvar_vector& x) {
    dvar_matrix s = symmetrize(square_of(x, 0, n));
    s.colshift(1);
    s.rowshift(1);
    dvar_vector d(1, n), e(1, n);
    tri_dagv(s, d, e);
    get_eigenv(d, e, s);
    return d;
  };
  const dvector x = make_point(1, a);
  const recorded_function weighted = [&](const dvar_vector& v) {
    const dvar_vector d = eigenvalues_of(v);
    dvariable z = 0.0;
    for (int k = 1; k <= n; ++k) z += w[k - 1] * d(k);
    return z;
  };
  const recorded_function first = [&](const dvar_vector& v) { return dvariable(eigenvalues_of(v)(1)); };
  EXPECT_NEAR(unrecorded_value(first, x), lambda(1), 1e-13);
  expect_gradient_agrees("weighted eigenvalues", weighted, x, expected, 1e-12);
}

TEST(VariableEigenproblem, EigenvectorsEqualTheConstantOnesColumnForColumnNumberedFromOne) {
  gradient_structure engine;
  const std::vector<std::pair<int, std::vector<double>>> inputs{
      {0, {4, 1, 2, 1, 3, 0, 2, 0, 1}},  // eigenvalues about 2.72225, 5.34646, -0.06871, unsorted
      {5, {2, 1, 1, 2}},
      {1, {2, 0, 1, 2, 2, 4, 3, -2, 5}},  // treated as its symmetric part
      {0, separated_eigenvalues(5)},
      {5, separated_eigenvalues(30)},
  };
  for (const auto& [lb, values] : inputs) {
    const int n = order_of(values);
    SCOPED_TRACE("order " + std::to_string(n) + " from " + std::to_string(lb));
    const dmatrix c = constant_square(values, lb);
    const dvar_matrix m(c);
    const dmatrix variable = value(eigenvectors(m));
    const dmatrix constant = eigenvectors(c);
    ASSERT_EQ(variable.rowmin(), 1);
    ASSERT_EQ(variable.colmin(), 1);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(variable(i, j), constant(i, j), 1e-13) << i << ", " << j;
    }
    EXPECT_EQ(m.rowmin(), lb);
    EXPECT_EQ(m.colmin(), lb);
  }
}

TEST(VariableEigenproblem, SignedMagnitudeTakesTheSignOfTheSecondValue) {
  gradient_structure engine;
  // a, b, the value, d/da, d/db
  const std::vector<std::vector<double>> cases{
      {2, 3, 2, 1, 0}, {2, -3, -2, -1, 0}, {-2, 0, 2, -1, 0}, {-2, -1, -2, 1, 0}, {-2, 1, 2, -1, 0}};
  const recorded_function f = [](const dvar_vector& v) { return SIGNV(v(1), v(2)); };
  for (const std::vector<double>& c : cases) {
    const std::string name = "SIGNV(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ")";
    const dvector x = make_point(1, {c[0], c[1]});
    EXPECT_EQ(unrecorded_value(f, x), c[2]) << name;
    if (c[1] != 0.0) {
      expect_gradient_agrees(name, f, x, {c[3], c[4]}, 0.0);
    } else {
      // The value jumps at b = 0, where differences mean nothing.
      const dvector g = recorded_gradient(f, x);
      EXPECT_EQ(g(1), c[3]) << name;
      EXPECT_EQ(g(2), c[4]) << name;
    }
  }
}

// A repeated eigenvalue has no differentiable eigenvectors: those of 2 I + t E
// are those of E for every t != 0. A diagonal matrix needs no step, so the
// eigenvectors are the constant identity and the sweep gives derivatives 0.
TEST(VariableEigenproblem, RepeatedEigenvaluesOfADiagonalMatrixGiveTheIdentityWithoutDerivatives) {
  gradient_structure engine;
  const std::vector<double> twice_identity{2, 0, 0, 0, 2, 0, 0, 0, 2};
  const recorded_function f = [](const dvar_vector& v) {
    const dvar_matrix z = eigenvectors(square_of(v, 0, 3));
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(value(z(i, j)), i == j ? 1.0 : 0.0);
    }
    return sum(z);
  };
  const dvector g = recorded_gradient(f, make_point(1, twice_identity));
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(g(k), 0.0) << k;
}

// ---- failures -------------------------------------------------------------------------

TEST(VariableEigenproblemDeathTest, MatricesThatAreNotSquareEndTheRun) {
  gradient_structure engine;
  const char text[] = "Error -- non square matrix passed to dvector eigen(_CONST dmatrix& m)\n";
  dvar_matrix wide(1, 2, 1, 3);
  wide.initialize();
  EXPECT_FATAL(eigenvectors(wide), 1, text);
  EXPECT_FATAL(eigenvectors(dvar_matrix(short_second_row(0))), 1, text);
}

TEST(VariableEigenproblemDeathTest, ReductionAndIterationRefuseArgumentsOfOtherShapes) {
  gradient_structure engine;
  const char non_square[] = "Error -- non square matrix passed to void tridag(_CONST dvar_matrix& m)\n";
  const char sizes[] = "Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n";
  const char iteration[] = "Error -- incorrect vector or matrix size passed to get_eigen\n";
  dvar_matrix wide(1, 2, 1, 3), from_zero(0, 1, 0, 1), square(1, 2, 1, 2), one(1, 1, 1, 1);
  dvar_vector d(1, 2), e(1, 2), short_e(1, 1), d_from_zero(0, 1);
  EXPECT_FATAL(tri_dagv(wide, d, e), 1, non_square);
  EXPECT_FATAL(tri_dagv(from_zero, d, e), 1, non_square);
  EXPECT_FATAL(tri_dagv(square, d, short_e), 1, sizes);
  EXPECT_FATAL(tri_dagv(square, d_from_zero, e), 1, sizes);
  EXPECT_FATAL(get_eigenv(d, short_e, square), 1, iteration);
  EXPECT_FATAL(get_eigenv(d_from_zero, e, square), 1, iteration);
  EXPECT_FATAL(get_eigenv(d, e, one), 1, iteration);
}

TEST(ConstantEigenproblemDeathTest, ReductionAndIterationRefuseArgumentsTheyWouldReadPast) {
  const char non_square[] = "Error -- non square matrix passed to void tridag(_CONST dmatrix& m)\n";
  const char iteration[] = "Error -- incorrect vector or matrix size passed to get_eigen\n";
  dmatrix from_zero = square_at(0, {{1, 2}, {2, 1}});
  dvector d(1, 2), e(1, 2), d_from_zero(0, 1), short_e(1, 1);
  dmatrix z = square_at(1, {{1, 0}, {0, 1}});
  dmatrix small = square_at(1, {{1}});
  EXPECT_FATAL(tri_dag(from_zero, d, e), 1, non_square);
  EXPECT_FATAL(get_eigen_values(d_from_zero, e), 1, iteration);
  EXPECT_FATAL(get_eigen(d, short_e, z), 1, iteration);
  EXPECT_FATAL(get_eigenv(d, e, small), 1, iteration);
}

}  // namespace
