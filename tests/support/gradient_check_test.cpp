// The gradient check itself: functions of every value kind pass when their
// recording is right, in the scalar, vector and matrix forms and against
// Jacobians at two index origins; a recording that loses a derivative fails
// each form; and the tolerance given governs the comparison with differences.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fvar.hpp>

#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

// The messages of the failures check reports, which are kept from the test.
std::vector<std::string> failures_of(const std::function<void()>& check) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    check();
  }
  std::vector<std::string> messages;
  for (int k = 0; k < results.size(); ++k) messages.push_back(results.GetTestPartResult(k).message());
  return messages;
}

// True when one of the messages holds text.
bool reports(const std::vector<std::string>& messages, const std::string& text) {
  for (const std::string& m : messages) {
    if (m.find(text) != std::string::npos) return true;
  }
  return false;
}

// z_i = x_i^2; dz_i/dx_j = 2 x_i when i = j.
jacobian_rows square_jacobian(const std::vector<double>& p) {
  jacobian_rows j(p.size(), std::vector<double>(p.size(), 0.0));
  for (std::size_t i = 0; i < p.size(); ++i) j[i][i] = 2 * p[i];
  return j;
}

// M_ij = x_i x_j, row by row; dM_ij/dx_k = x_j [k = i] + x_i [k = j].
jacobian_rows outer_jacobian(const std::vector<double>& p) {
  jacobian_rows j;
  for (std::size_t r = 0; r < p.size(); ++r) {
    for (std::size_t c = 0; c < p.size(); ++c) {
      std::vector<double> row(p.size(), 0.0);
      row[r] += p[c];
      row[c] += p[r];
      j.push_back(row);
    }
  }
  return j;
}

TEST(GradientCheck, VectorAndMatrixValuesAgreeWithTheirJacobians) {
  gradient_structure engine;
  const std::vector<double> p = {0.7, -1.3, 2.1};
  for (int lb : {0, 3}) {
    const dvector x = make_point(lb, p);
    expect_gradient_agrees("squares", recorded_vector_function([](V v) { return elem_prod(v, v); }), x,
                           square_jacobian(p), 1e-12);
    expect_gradient_agrees("outer product", recorded_matrix_function([](V v) { return outer_prod(v, v); }), x,
                           outer_jacobian(p), 1e-12);
  }
}

// x times its own value, whose recording passes value(x) where 2x is due.
TEST(GradientCheck, ARecordingThatLosesADerivativeFailsEveryForm) {
  gradient_structure engine;
  const std::vector<double> p = {0.7, -1.3};
  const dvector x = make_point(1, p);
  const recorded_function scalar = [](V v) { return dvariable(v(1) * value(v(1)) + v(2)); };
  const recorded_vector_function vector = [](V v) { return elem_prod(v, value(v)); };
  const recorded_matrix_function matrix = [](V v) { return outer_prod(v, value(v)); };
  EXPECT_TRUE(reports(failures_of([&] { expect_gradient_agrees("scalar", scalar, x); }),
                      "scalar: element 1 vs differences"));
  EXPECT_TRUE(reports(failures_of([&] { expect_gradient_agrees("vector", vector, x); }),
                      "vector (weighted sum): element 2 vs differences"));
  EXPECT_TRUE(reports(failures_of([&] { expect_gradient_agrees("matrix", matrix, x); }),
                      "matrix (weighted sum): element 1 vs differences"));
  EXPECT_TRUE(reports(failures_of([&] { expect_gradient_agrees("vector", vector, x, square_jacobian(p)); }),
                      "vector: component 1, element 2"));
}

// f = x^2 + 1e-5 (x - value(x)): the recording's slope exceeds the true one
// by 1e-5, which the differences see as a relative error of 1e-5 at x = 0.5.
TEST(GradientCheck, TheToleranceGovernsTheComparisonWithDifferences) {
  gradient_structure engine;
  const recorded_function f = [](V v) { return dvariable(v(1) * v(1) + 1e-5 * (v(1) - value(v(1)))); };
  const dvector x = make_point(1, {0.5});
  EXPECT_TRUE(reports(failures_of([&] { expect_gradient_agrees("tight", f, x, {}, 1e-6); }),
                      "tight: element 1 vs differences"));
  EXPECT_TRUE(failures_of([&] { expect_gradient_agrees("loose", f, x, {1.0 + 1e-5}, 1e-4); }).empty());
}

}  // namespace
