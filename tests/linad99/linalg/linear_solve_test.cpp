// Constant linear solves: known solutions, log-determinants and signs at
// index bases 0, 1 and 5 (one interchange, a negative pivot, a general
// system), csolve as solve, the matrix right-hand side column by column, the
// empty system, and the refusals with their messages: a matrix that is not
// square or whose rows do not hold the range, a right-hand side that does
// not fit, and a singular matrix.
#include <cmath>
#include <fvar.hpp>
#include <functional>
#include <string>

#include "fatal_expect.hpp"
#include "linalg_values.hpp"

namespace {

struct known_system {
  const char* name;
  rows_of a;
  std::vector<double> b;
  std::vector<double> x;
  double log_det;
  double sign;
};

const known_system systems[] = {
    {"symmetric", {{2, 1}, {1, 3}}, {3, 5}, {0.8, 1.4}, std::log(5.0), 1},
    {"one interchange", {{0, 1}, {1, 0}}, {3, 5}, {5, 3}, 0.0, -1},
    {"negative pivot", {{-2}}, {3}, {-1.5}, std::log(2.0), -1},
    // det = -7; row 3 is the first pivot row and b's leading permuted entry is 0.
    {"three by three", {{0, 1, 2}, {1, 2, 1}, {2, 1, 3}}, {-1, 2, 0}, {1, 1, -1}, std::log(7.0), -1},
};

TEST(ConstantSolve, KnownSolutionsLogDeterminantsAndSignsAtEveryIndexBase) {
  for (const known_system& s : systems) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(s.name) + " from " + std::to_string(lb));
      const dmatrix a = square_at(lb, s.a);
      const dvector b = vector_at(lb, s.b);
      double log_det = 99;
      double sign = 99;
      expect_vector_near(solve(a, b, log_det, sign), lb, s.x, 1e-15);
      EXPECT_NEAR(log_det, s.log_det, 1e-15);
      EXPECT_EQ(sign, s.sign);
      expect_vector_near(solve(a, b), lb, s.x, 1e-15);
      expect_vector_near(csolve(a, b), lb, s.x, 1e-15);
      // Neither argument is changed.
      expect_matrix_near(a, lb, lb, s.a, 0.0);
      expect_vector_near(b, lb, s.b, 0.0);
    }
  }
}

TEST(ConstantSolve, MatrixRightHandSideSolvesEachColumnWithItsIndices) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const dmatrix a = square_at(lb, {{2, 1}, {1, 3}});
    // Columns 0..2: (3, 5), (1, 0), (0, 1).
    const dmatrix b = matrix_at(lb, 0, {{3, 1, 0}, {5, 0, 1}});
    double sign = 99;
    expect_matrix_near(solve(a, b, 0.0, sign), lb, 0, {{0.8, 0.6, -0.2}, {1.4, -0.2, 0.4}}, 1e-15);
    EXPECT_EQ(sign, 1.0);
    expect_matrix_near(solve(square_at(lb, {{0, 1}, {1, 0}}), b, 0.0, sign), lb, 0, {{5, 0, 1}, {3, 1, 0}},
                       0.0);
    EXPECT_EQ(sign, -1.0);
    expect_matrix_near(solve(a, b), lb, 0, {{0.8, 0.6, -0.2}, {1.4, -0.2, 0.4}}, 1e-15);
  }
}

TEST(ConstantSolve, ValueThatIsNotANumberReachesTheLogDeterminant) {
  // The second pivot is 2 - NaN: the sum of the pivots' logarithms must not
  // leave it out and pass for the log-determinant of a regular matrix.
  double log_det = 0;
  double sign = 0;
  solve(square_at(1, {{1, std::nan("")}, {1, 2}}), vector_at(1, {1, 1}), log_det, sign);
  EXPECT_TRUE(std::isnan(log_det));
}

TEST(ConstantSolve, EmptySystemGivesAnEmptySolution) {
  double log_det = 99;
  double sign = 99;
  EXPECT_EQ(solve(dmatrix(), dvector(), log_det, sign).size(), 0);
  EXPECT_EQ(log_det, 0.0);
  EXPECT_EQ(sign, 1.0);
}

TEST(ConstantSolveDeathTest, RefusesWhatItCannotSolveWithoutReadingOutsideTheArguments) {
  const char* const not_square = "Error matrix not square in solve()\n";
  const char* const mismatch = " Incompatible vector and matrix sizes in solve \n";
  const char* const singular = "Error in matrix inverse -- matrix singular in inv(dmatrix)\n";
  const dmatrix good = square_at(1, {{2, 1}, {1, 3}});
  const dvector b = vector_at(1, {3, 5});
  struct refusal {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  const refusal refusals[] = {
      {"wide", [&] { solve(matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}}), vector_at(1, {1, 2, 3})); }, not_square},
      {"shifted rows", [&] { solve(matrix_at(0, 1, {{1, 2}, {3, 4}}), b); }, not_square},
      {"short row", [&] { solve(short_second_row(), b); }, not_square},
      {"short row, matrix right-hand side", [&] { solve(short_second_row(), good); }, not_square},
      {"short vector", [&] { solve(good, vector_at(1, {3})); }, mismatch},
      {"shifted vector", [&] { solve(good, vector_at(2, {3, 5})); }, mismatch},
      {"short matrix right-hand side", [&] { solve(good, matrix_at(1, 1, {{1, 2}})); }, mismatch},
      {"row of zeros", [&] { solve(square_at(1, {{1, 2}, {0, 0}}), b); }, singular},
      {"zero pivot", [&] { solve(square_at(1, {{1, 2}, {2, 4}}), b); }, singular},
      {"zero pivot, matrix right-hand side", [&] { solve(square_at(1, {{1, 1}, {1, 1}}), good); }, singular},
  };
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FATAL(r.call(), 1, r.text);
  }
}

}  // namespace
