// The recorded Cholesky factorisations and log-determinants of variable
// matrices: gradients against central differences for every routine on
// orders 1, 2, 5 and 30 at index origins 0, 1 and 5 (uses chained in one
// evaluation among them), the known values and gradients of small cases,
// agreement with the constant factor, what each routine records with
// derivatives on and off, and the failure paths.
#include <algorithm>
#include <cmath>
#include <functional>
#include <fvar.hpp>
#include <map>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"
#include "variable_matrices.hpp"

namespace {

const std::vector<int> orders{1, 2, 5, 30};

// A floor just above the lower half of the pivots of positive_definite_values(n):
// about half of them are floored, none close to the floor's kink.
double floor_for(int n) {
  // The gradient checks evaluate the floored routines again and again near the same matrix, so
  // each order's floor is worked out once and kept. It comes from the unmoved test values, not
  // from the matrix being factored, so it stays constant while the inputs move and no derivative
  // through it goes missing.
  static std::map<int, double> floors;
  const auto known = floors.find(n);
  if (known != floors.end()) return known->second;
  const dmatrix l = choleski_decomp(constant_square(positive_definite_values(n), 1));
  std::vector<double> pivots;
  // The floor applies to pivots, and a pivot is the square of the factor's diagonal element, so
  // the squares are collected and not the elements of L.
  for (int i = 1; i <= n; ++i) pivots.push_back(l(i, i) * l(i, i));
  std::sort(pivots.begin(), pivots.end());
  // The index (n - 1) / 2 is 0 for orders 1 and 2, 2 for order 5 and 14 for order 30, so the
  // single pivot of order 1 is floored too. The factor 1.05 puts the floor 5 % above the chosen
  // pivot.
  return floors[n] = 1.05 * pivots[static_cast<size_t>((n - 1) / 2)];
}

using matrix_routine = std::function<dvar_matrix(const dvar_matrix&, int n)>;
using scalar_routine = std::function<dvariable(const dvar_matrix&, int n)>;

// The int handed to f is the order of the matrix. The floored routines need it to look up their
// floor; the others ignore it.
struct matrix_case {
  std::string name;
  matrix_routine f;
};
struct scalar_case {
  std::string name;
  scalar_routine f;
};

const std::vector<matrix_case>& matrix_cases() {
  static const std::vector<matrix_case> cases{
      {"choleski_decomp", [](const dvar_matrix& m, int) { return choleski_decomp(m); }},
      {"choleski_decomp_positive with about half the pivots floored",
       [](const dvar_matrix& m, int n) {
         // The penalty is dropped here, so this case checks the factor alone; a scalar case below
         // takes the penalty's gradient.
         dvariable fpen;
         return choleski_decomp_positive(m, floor_for(n), fpen);
       }},
      {"positive_definite_matrix",
       [](const dvar_matrix& m, int n) {
         dvariable fpen;
         return positive_definite_matrix(m, floor_for(n), fpen);
       }},
      {"choleski_decomp of L L' for the factor L of the input",
       [](const dvar_matrix& m, int) {
         // The product rebuilds the matrix that l came from, so the second factor equals the first
         // up to rounding. The derivatives have to pass back through the second factorisation, the
         // product and the first factorisation in turn, and each must find its own saved items.
         const dvar_matrix l = choleski_decomp(m);
         return choleski_decomp(l * trans(l));
       }},
  };
  return cases;
}

const std::vector<scalar_case>& scalar_cases() {
  static const std::vector<scalar_case> cases{
      {"ln_det_choleski", [](const dvar_matrix& m, int) { return ln_det_choleski(m); }},
      {"ln_det_choleski_error",
       [](const dvar_matrix& m, int) {
         // 7 is neither of the status values the tests expect (0 and 1), so a 0 afterwards was
         // written by the routine.
         int ierr = 7;
         dvariable z = ln_det_choleski_error(m, ierr);
         EXPECT_EQ(ierr, 0);
         return z;
       }},
      {"penalty of the floored factor plus the log-determinant of the matrix it builds",
       [](const dvar_matrix& m, int n) {
         dvariable fpen;
         const dvar_matrix s = positive_definite_matrix(m, floor_for(n), fpen);
         // Both results of the one positive_definite_matrix call carry derivatives back to m. The
         // weight 3 gives the penalty another adjoint than the log-determinant, so mixing the two
         // up would show.
         dvariable z = 3.0 * fpen;
         z += ln_det_choleski(s);
         return z;
       }},
      {"two log-determinants in one evaluation",
       [](const dvar_matrix& m, int) {
         dvariable z = ln_det_choleski(m);
         // For a symmetric m the second term is 0.25 * 2 log det m, which leaves half the
         // log-determinant. The product also brings in elements above the diagonal: its (2,2)
         // element contains m(2,1) * m(1,2), so those elements get derivatives as well.
         z -= 0.25 * ln_det_choleski(m * m);
         return z;
       }},
  };
  return cases;
}

TEST(VariableCholesky, GradientsAgreeWithDifferencesAtEveryOrderAndOrigin) {
  // Order 30 means 900 independent variables, and the chained cases hold several matrices of that
  // size in one evaluation.
  engine_for_large_matrices engine;
  for (int n : orders) {
    // The point is a plain vector from index 1 whatever lb is. square_of lays it out as a matrix
    // at origin lb inside the recorded function, so the independent variables are the same for
    // each origin.
    const dvector x = make_point(1, positive_definite_values(n));
    for (int lb : index_bases()) {
      const std::string where = " of order " + std::to_string(n) + " from " + std::to_string(lb);
      for (const matrix_case& c : matrix_cases()) {
        const recorded_matrix_function f = [&](const dvar_vector& v) { return c.f(square_of(v, lb, n), n); };
        expect_gradient_agrees(c.name + where, f, x);
      }
      for (const scalar_case& c : scalar_cases()) {
        const recorded_function f = [&](const dvar_vector& v) { return c.f(square_of(v, lb, n), n); };
        expect_gradient_agrees(c.name + where, f, x);
      }
    }
  }
}

// ---- known values ------------------------------------------------------------------

// [[4, 2], [2, 3]] row by row: M(1,1), M(1,2), M(2,1), M(2,2).
const std::vector<double> spd2{4, 2, 2, 3};
// L(1,1) = 2 and L(2,1) = 2 / 2 = 1, so the second pivot is 3 - 1 = 2 and L(2,2) is its square
// root.
const double r2 = std::sqrt(2.0);

using matrix_function = std::function<dvariable(const dvar_matrix&)>;

// The gradient has one entry for each entry of point, in the same order, so the second entry of an
// order 2 case belongs to M(1,2).
struct known_case {
  std::string name;
  std::vector<double> point;  // the matrix row by row
  int lb;
  matrix_function f;
  double value;
  std::vector<double> gradient;
};

// The last diagonal element of the factor, plain or floored at eps.
dvariable factor_corner(const dvar_matrix& m) {
  const dvar_matrix l = choleski_decomp(m);
  // rowmax serves as row and as column because the matrix is square with one origin for both: this
  // is (2,2) from origin 1 and (1,1) from origin 0.
  return l(l.rowmax(), l.rowmax());
}
matrix_function floored_corner(double eps) {
  return [eps](const dvar_matrix& m) {
    dvariable fpen = 5.0;
    const dvar_matrix l = choleski_decomp_positive(m, eps, fpen);
    // The element is copied into a dvariable of its own, since l goes away when the lambda
    // returns.
    return dvariable(l(l.rowmax(), l.rowmax()));
  };
}
// The floored form's penalty (its old value 5 overwritten).
matrix_function floor_penalty(double eps) {
  return [eps](const dvar_matrix& m) {
    dvariable fpen = 5.0;
    // The factor is discarded. With the pivots 4 and 2 and eps 0.01 the penalty must be 0, so a
    // routine that added to the old value would give 5.
    choleski_decomp_positive(m, eps, fpen);
    return fpen;
  };
}
dvariable log_det(const dvar_matrix& m) { return ln_det_choleski(m); }
matrix_function log_det_flagging(int expected_ierr) {
  return [expected_ierr](const dvar_matrix& m) {
    int ierr = 7;
    dvariable z = ln_det_choleski_error(m, ierr);
    // This runs in each evaluation the gradient check makes, so the expected status has to hold
    // wherever it evaluates and not just at the given point.
    EXPECT_EQ(ierr, expected_ierr);
    return z;
  };
}

TEST(VariableCholesky, KnownValuesAndGradientsAndTheFlooredFormPrintsNothing) {
  gradient_structure engine;
  // The corner L(2,2) = sqrt(2) of [[4, 2], [2, 3]] and the log-determinant log 8.
  const std::vector<double> corner{1 / (8 * r2), 0, -1 / (2 * r2), 1 / (2 * r2)};
  // In the lower triangle the determinant is m11 m22 - m21^2 = 8, so the derivatives of its
  // logarithm are 3 / 8, -2 * 2 / 8 and 4 / 8, again with 0 for M(1,2).
  const std::vector<double> log8{3.0 / 8, 0, -0.5, 0.5};
  // Below eps, posfun(x, eps) = eps / (2 - x / eps), with slope 1 / (2 - x / eps)^2 = 1 / 144 at x
  // = -1. The root of the pivot adds the factor 1 / (2 sqrt(q)). The penalty is 0.01 (x - eps)^2 =
  // 0.01 * 1.21 = 0.0121, with slope 0.02 * -1.1.
  const double q = 0.1 / 12.0;  // posfun(-1, 0.1) = 0.1 / (2 + 10)
  // The indefinite {1, 2, 2, 1} has the pivots 1 and 1 - 4 = -3, so the flagging form gives status
  // 1, value 0 and zero derivatives instead of ending the run.
  const std::vector<known_case> cases{
      {"L(2,2) of choleski_decomp", spd2, 1, factor_corner, r2, corner},
      {"L(2,2) of choleski_decomp from 0", spd2, 0, factor_corner, r2, corner},
      {"L(2,2) of choleski_decomp_positive, no pivot below eps", spd2, 1, floored_corner(0.01), r2, corner},
      {"penalty of choleski_decomp_positive, no pivot below eps", spd2, 5, floor_penalty(0.01), 0, {0, 0, 0, 0}},
      {"ln_det_choleski", spd2, 1, log_det, std::log(8.0), log8},
      {"ln_det_choleski from 0", spd2, 0, log_det, std::log(8.0), log8},
      {"ln_det_choleski_error", spd2, 5, log_det_flagging(0), std::log(8.0), log8},
      {"ln_det_choleski_error of an indefinite matrix", {1, 2, 2, 1}, 1, log_det_flagging(1), 0, {0, 0, 0, 0}},
      {"choleski_decomp of [x]", {4}, 5, factor_corner, 2, {0.25}},
      {"ln_det_choleski of [x]", {4}, 0, log_det, std::log(4.0), {0.25}},
      {"L(1,1) of choleski_decomp_positive of [-1], eps 0.1", {-1}, 1, floored_corner(0.1), std::sqrt(q),
       {(1.0 / 144) / (2 * std::sqrt(q))}},
      {"penalty of choleski_decomp_positive of [-1], eps 0.1", {-1}, 1, floor_penalty(0.1), 0.0121, {0.02 * -1.1}},
  };
  // The capture spans the values and the gradient sweeps, and GetCapturedStdout has to end it. By
  // default googletest reports failures on stdout too, so a failed case also turns up in the text
  // of the last check.
  testing::internal::CaptureStdout();
  for (const known_case& c : cases) {
    const int n = order_of(c.point);
    const recorded_function f = [&](const dvar_vector& v) { return c.f(square_of(v, c.lb, n)); };
    const dvector x = make_point(1, c.point);
    EXPECT_NEAR(unrecorded_value(f, x), c.value, 1e-15) << c.name;
    expect_gradient_agrees(c.name, f, x, c.gradient, 1e-14);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- agreement and records ------------------------------------------------------------

TEST(VariableCholesky, FactorAndLogDeterminantEqualTheConstantFactorsOnTheInputsOrigins) {
  gradient_structure engine;
  for (int n : orders) {
    for (int lb : index_bases()) {
      SCOPED_TRACE("order " + std::to_string(n) + " from " + std::to_string(lb));
      const dmatrix c = constant_square(positive_definite_values(n), lb);
      const dvar_matrix m(c);
      const dmatrix l = value(choleski_decomp(m));
      dvariable pen;
      // This equals the plain factor as long as 1e-3 lies below each pivot of the test matrices.
      // Test values with a smaller pivot would be floored and give a penalty.
      const dmatrix floored = value(choleski_decomp_positive(m, 1e-3, pen));
      const dmatrix expected = choleski_decomp(dmatrix(c));
      // These are assertions because the loops below index from lb: a factor with other bounds
      // would be read outside its range.
      ASSERT_EQ(l.rowmin(), lb);
      ASSERT_EQ(l.colmin(), lb);
      double log_det = 0.0;
      for (int i = lb; i < lb + n; ++i) {
        for (int j = lb; j < lb + n; ++j) {
          // The equality is exact, above the diagonal too, so the recorded and the constant
          // factorisation must do the same arithmetic in the same order. Regrouping a sum in one
          // of them can break it by a rounding unit.
          EXPECT_EQ(l(i, j), expected(i, j)) << i << ", " << j;
          EXPECT_EQ(floored(i, j), expected(i, j)) << i << ", " << j;
        }
        log_det += std::log(expected(i, i));
      }
      EXPECT_EQ(value(pen), 0.0);
      // The determinant is the squared product of L's diagonal, hence twice the sum of the
      // logarithms. This check allows a few rounding units, since the terms may be added in
      // another order.
      EXPECT_DOUBLE_EQ(value(ln_det_choleski(m)), 2 * log_det);
      // The input keeps its bounds.
      EXPECT_EQ(m.rowmin(), lb);
      EXPECT_EQ(m.colmin(), lb);
    }
  }
}

// Runs f on a 3 x 3 matrix and returns how many gradient-stack entries and
// derivative-information bytes it left, with derivatives on or off.
struct recorded_amounts {
  long entries;
  unsigned bytes;
};
recorded_amounts amounts(const std::function<dvariable(const dvar_matrix&)>& f, const dvar_matrix& m,
                         bool recording) {
  // The flag is inverted: 0 records and 1 does not.
  gradient_structure::no_derivatives = recording ? 0 : 1;
  // Both positions are taken after the caller has built m, so the entries that made m are not
  // counted.
  const grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned bytes_before = gradient_structure::fp->offset;
  // z takes over the result of f without a copy, so it adds no entry of its own to the count.
  dvariable z = f(m);
  // Reset whichever mode ran, so that the code after this call records again.
  gradient_structure::no_derivatives = 0;
  return {gradient_structure::GRAD_STACK1->ptr - before, gradient_structure::fp->offset - bytes_before};
}

TEST(VariableCholesky, EachRoutineIsOneEntryAndLeavesTheStackBalancedWithDerivativesOnOrOff) {
  const std::vector<std::pair<std::string, std::function<dvariable(const dvar_matrix&)>>> routines{
      {"choleski_decomp", [](const dvar_matrix& m) { return dvariable(choleski_decomp(m)(1, 1)); }},
      {"choleski_decomp_positive",
       [](const dvar_matrix& m) {
         dvariable fpen;
         return dvariable(choleski_decomp_positive(m, 0.1, fpen)(1, 1));
       }},
      {"ln_det_choleski", [](const dvar_matrix& m) { return ln_det_choleski(m); }},
  };
  for (const auto& [name, f] : routines) {
    SCOPED_TRACE(name);
    // A fresh engine for each routine starts with empty stacks, so bytes left over by one routine
    // cannot show up in the check of the next.
    gradient_structure engine;
    independent_variables x(1, 9);
    const std::vector<double> a = positive_definite_values(3);
    for (int k = 1; k <= 9; ++k) x(k) = a[static_cast<size_t>(k - 1)];
    const dvar_vector v(x);
    const dvar_matrix m = square_of(v, 1, 3);
    // With derivatives off nothing is kept on either stack.
    const recorded_amounts off = amounts(f, m, false);
    EXPECT_EQ(off.entries, 0);
    EXPECT_EQ(off.bytes, 0u);
    // With them on the routine is one entry (the element copy of the factor
    // forms is a second), and the sweep reads back everything it saved.
    const recorded_amounts on = amounts(f, m, true);
    EXPECT_EQ(on.entries, name == "ln_det_choleski" ? 1 : 2);
    // A 3 x 3 matrix of doubles takes 72 bytes. Asking for more proves that something was saved,
    // without which the zero offset after the sweep would mean nothing.
    EXPECT_GT(on.bytes, 9 * sizeof(double));
    dvector g(1, 9);
    gradcalc(9, g);
    EXPECT_EQ(gradient_structure::fp->offset, 0u);
  }
}

// The element is the one at the first row and column, which may differ.
TEST(VariableCholesky, OneByOneMatricesTakeTheirElementAndSaveNothing) {
  gradient_structure engine;
  // The one row is 2 and the one column is 7. A routine that used the row origin for the columns
  // would ask for m(2,2), which does not exist.
  dvar_matrix m(2, 2, 7, 7);
  value(m(2, 7)) = 9;
  const unsigned before = gradient_structure::fp->offset;
  const dvar_matrix l = choleski_decomp(m);
  ASSERT_EQ(l.rowmin(), 2);
  ASSERT_EQ(l.colmin(), 7);
  EXPECT_EQ(value(l(2, 7)), 3.0);
  EXPECT_EQ(value(ln_det_choleski(m)), std::log(9.0));
  // Derivatives are on here, so the unchanged offset comes from the routines' handling of order 1
  // and not from the recording flag.
  EXPECT_EQ(gradient_structure::fp->offset, before);
}

// ---- failures -----------------------------------------------------------------------------

dvar_matrix variable_square(int lb, const rows_of& rows) { return dvar_matrix(square_at(lb, rows)); }

TEST(VariableCholeskyDeathTest, ShapesThatAreNotSquareEndTheRun) {
  gradient_structure engine;
  const char text[] = "Error in chol_decomp. Matrix not square\n";
  dvar_matrix wide(1, 2, 1, 3);
  wide.initialize();
  dvariable fpen;
  int ierr = 0;
  // The first matrix is 2 x 3. The second has a row shorter than the first one, so the check has
  // to look at each row's own bounds.
  for (const dvar_matrix& m : {wide, dvar_matrix(short_second_row(0))}) {
    EXPECT_FATAL(choleski_decomp(m), 1, text);
    EXPECT_FATAL(choleski_decomp_positive(m, 0.1, fpen), 1, text);
    EXPECT_FATAL(positive_definite_matrix(m, 0.1, fpen), 1, text);
    EXPECT_FATAL(ln_det_choleski(m), 1, text);
    EXPECT_FATAL(ln_det_choleski_error(m, ierr), 1, text);
  }
}

TEST(VariableCholeskyDeathTest, MatricesThatAreNotPositiveDefiniteEndTheRun) {
  gradient_structure engine;
  const char factor_text[] = "Error matrix not positive definite in choleski_decomp\n";
  const char later_text[] = "Error matrix not positive definite in ln_det_choleski\n";
  // The pivots are 1 and 1 - 2 * 2 = -3, so the first one passes and the second fails; in the next
  // matrix the first pivot is already -1.
  const dvar_matrix second_pivot = variable_square(1, {{1, 2}, {2, 1}});
  const dvar_matrix first_pivot = variable_square(0, {{-1, 0}, {0, 1}});
  const dvar_matrix one = variable_square(5, {{-1}});
  const dvar_matrix zero = variable_square(1, {{0}});
  EXPECT_FATAL(choleski_decomp(second_pivot), 1, factor_text);
  EXPECT_FATAL(choleski_decomp(first_pivot), 1, factor_text);
  EXPECT_FATAL(choleski_decomp(one), 1, factor_text);
  // The message of ln_det_choleski tells which pivot failed: its own text for a later pivot, the
  // text of choleski_decomp for the first.
  EXPECT_FATAL(ln_det_choleski(second_pivot), 1, later_text);
  EXPECT_FATAL(ln_det_choleski(first_pivot), 1, factor_text);
  // The element of a 1 x 1 matrix is its first pivot: no logarithm of a
  // number <= 0 is returned.
  EXPECT_FATAL(ln_det_choleski(one), 1, factor_text);
  // Zero is refused like a negative number: a pivot has to be greater than 0.
  EXPECT_FATAL(ln_det_choleski(zero), 1, factor_text);
  int ierr = 0;
  // The flagging form meets the same matrix without ending the run: it returns 0 and writes 1 over
  // the 0 in ierr.
  EXPECT_EQ(value(ln_det_choleski_error(one, ierr)), 0.0);
  EXPECT_EQ(ierr, 1);
}

#ifdef MORVIL_SAFE_BUILD
TEST(VariableCholeskyDeathTest, ARoutineReadingOutOfStepStopsAtItsMarker) {
  gradient_structure engine;
  const dvar_matrix m = variable_square(1, {{4, 2}, {2, 3}});
  dvariable fpen;
  // Each row holds the forward call, its derivative routine and the marker which that routine
  // expects to read first.
  const std::vector<std::tuple<std::function<void()>, void (*)(), std::string>> routines{
      {[&] { choleski_decomp(m); }, dfcholeski_decomp, "ro"},
      {[&] { choleski_decomp_positive(m, 0.1, fpen); }, dfcholeski_decomp_positive, "lo"},
      {[&] { ln_det_choleski(m); }, df_ln_det_choleski, "pa"},
  };
  for (const auto& [forward, routine, marker] : routines) {
    forward();
    // Saved items are read back from the end, so this stray marker is what the routine meets in
    // place of its own.
    save_identifier_string("zz");
    EXPECT_FATAL(routine(), 1, "Error reading stack identifer for " + marker + "\n");
  }
}
#endif

}  // namespace
