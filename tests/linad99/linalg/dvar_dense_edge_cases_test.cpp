// The dense variable linear algebra on small matrices with known answers:
// values and gradients of solve, inv, det, ln_det and the scalar LU forms
// against their formulas at index bases 0, 1 and 5; the sign argument of
// ln_det; rows of zeros; the refusals with their messages and status; the
// identifier check of each derivative routine; and the derivative-information
// stack left balanced with recording on and off.
#include <cmath>
#include <fvar.hpp>
#include <functional>
#include <string>
#include <vector>

#include "dense_test_matrices.hpp"
#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"

namespace {

// The 2 x 2 matrix x(1..4) row by row, and b = x(5..6) where present.
dvar_matrix two_by_two(const dvar_vector& x, int lb) { return matrix_from(x, 2, lb); }
dvar_vector two_rhs(const dvar_vector& x, int lb) { return rhs_from(x, 2, lb); }

using scalar_of = std::function<dvariable(const dvar_vector&, int lb)>;

// The gradient has one entry for each entry of point. Where point has six entries the last two are
// the derivatives for b.
struct exact_case {
  const char* name;
  std::vector<double> point;
  scalar_of f;
  double value;
  std::vector<double> gradient;
};

dvariable sum_of(const dvar_vector& x, const std::vector<double>& weights) {
  dvariable s = 0.0;
  // The weights count from 0 whatever origin x has, so there must be at least as many of them as
  // elements of x.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) s += weights[static_cast<std::size_t>(i - x.indexmin())] * x(i);
  return s;
}

// The determinant's gradient is the matrix of cofactors: diag(2, -4) gives (-4, 0, 0, 2), and [[0,
// 1], [1, 0]] gives (0, -1, -1, 0).
const std::vector<exact_case>& exact_cases() {
  // Solves of A x = b with A = [[2, 1], [1, 3]], b = (3, 5): x = (0.8, 1.4).
  // The gradient of g.x is A^-T g for b and -(A^-T g) x^T for A; that of
  // log |det A| is A^-T for A.
  const std::vector<double> symmetric = {2, 1, 1, 3, 3, 5};
  // A = [[0, 1], [1, 0]] interchanges its rows: x = (5, 3); for g = (1, 2),
  // A^-T g = (2, 1).
  const std::vector<double> swap = {0, 1, 1, 0, 3, 5};
  // For the symmetric system and g = (1, 1), A^-T g = (0.4, 0.2), the gradient for b. The entry
  // for A(1,1) is -0.4 * 0.8 = -0.32 and that for A(1,2) is -0.4 * 1.4 = -0.56. The static list
  // copies the two points on the first call, so it does not depend on these locals later.
  static const std::vector<exact_case> cases = {
      {"solve, x1 + x2", symmetric,
       [](const dvar_vector& x, int lb) { return sum_of(solve(two_by_two(x, lb), two_rhs(x, lb)), {1, 1}); },
       2.2, {-0.32, -0.56, -0.16, -0.28, 0.4, 0.2}},
      {"solve, log-determinant", symmetric,
       [](const dvar_vector& x, int lb) {
         dvariable log_det;
         dvariable sign;
         // The solution is discarded and the logarithm alone is returned. It does not depend on b,
         // hence the two zeros at the end of the expected gradient.
         solve(two_by_two(x, lb), two_rhs(x, lb), log_det, sign);
         return dvariable(log_det);
       },
       std::log(5.0), {0.6, -0.2, -0.2, 0.4, 0, 0}},
      {"solve with an interchange, x1 + 2 x2", swap,
       [](const dvar_vector& x, int lb) { return sum_of(solve(two_by_two(x, lb), two_rhs(x, lb)), {1, 2}); },
       11, {-10, -6, -5, -3, 2, 1}},
      {"ludcmp and lubksb, x1 + x2", symmetric,
       [](const dvar_vector& x, int lb) {
         const dvar_matrix a = two_by_two(x, lb);
         dvar_vector b = two_rhs(x, lb);
         // The pivot record has the same bounds as the rows, lb to lb + 1; ludcmp refuses one that
         // is too short.
         ivector indx(lb, lb + 1);
         dvariable d;
         // The order matters: ludcmp overwrites a with its factors, although a is declared const
         // here, and records the row order in indx. lubksb needs both and overwrites b with the
         // solution, so b is what gets summed.
         ludcmp(a, indx, d);
         lubksb(a, indx, b);
         return sum_of(b, {1, 1});
       },
       2.2, {-0.32, -0.56, -0.16, -0.28, 0.4, 0.2}},
      // d(1/x)/dx = -1/x^2
      {"inv of [-2]", {-2},
       [](const dvar_vector& x, int lb) { return dvariable(inv(matrix_from(x, 1, lb))(lb, lb)); }, -0.5,
       {-0.25}},
      // The adjoint of M(i,i) is -dR(i,i) / M(i,i)^2.
      {"inv of diag(2, -4), R11 + 2 R22", {2, 0, 0, -4},
       [](const dvar_vector& x, int lb) {
         const dvar_matrix r = inv(two_by_two(x, lb));
         // The inverse is diag(0.5, -0.25), so the value is 0.5 - 2 * 0.25 = 0. The weights 1 and
         // 2 differ so that exchanged diagonal adjoints would show: -1 / 4 for the first element
         // and -2 / 16 for the last.
         return dvariable(r(lb, lb) + 2.0 * r(lb + 1, lb + 1));
       },
       0.0, {-0.25, 0, 0, -0.125}},
      {"det of diag(2, -4)", {2, 0, 0, -4}, [](const dvar_vector& x, int lb) { return det(two_by_two(x, lb)); },
       -8, {-4, 0, 0, 2}},
      {"det of [[0, 1], [1, 0]]", {0, 1, 1, 0},
       [](const dvar_vector& x, int lb) { return det(two_by_two(x, lb)); }, -1, {0, -1, -1, 0}},
      {"det of [-3]", {-3}, [](const dvar_vector& x, int lb) { return det(matrix_from(x, 1, lb)); }, -3, {1}},
      {"ln_det of diag(2, -4)", {2, 0, 0, -4},
       [](const dvar_vector& x, int lb) { return ln_det(two_by_two(x, lb)); }, std::log(8.0),
       {0.5, 0, 0, -0.25}},
      {"ln_det of [[0, 1], [1, 0]]", {0, 1, 1, 0},
       [](const dvar_vector& x, int lb) { return ln_det(two_by_two(x, lb)); }, 0, {0, 1, 1, 0}},
      {"ln_det of [-3]", {-3}, [](const dvar_vector& x, int lb) { return ln_det(matrix_from(x, 1, lb)); },
       std::log(3.0), {-1.0 / 3}},
  };
  return cases;
}

TEST(DenseExactCases, ValuesAndGradientsMatchTheirFormulasAtEveryIndexBase) {
  gradient_structure engine;
  for (const exact_case& c : exact_cases()) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(lb));
      const scalar_of& f = c.f;
      // lb is captured by value and f by reference to an entry of the static list, which outlives
      // the lambda. The point itself is indexed from 1 for each lb.
      const recorded_function at_lb = [&f, lb](const dvar_vector& x) { return f(x, lb); };
      const dvector x = make_point(1, c.point);
      EXPECT_NEAR(unrecorded_value(at_lb, x), c.value, 1e-14);
      expect_gradient_agrees(c.name, at_lb, x, c.gradient, 1e-12);
    }
  }
}

TEST(DenseExactCases, SolveFormsGiveOneSolutionAndTheSign) {
  gradient_structure engine;
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const dvar_matrix a = nograd_assign(square_at(lb, {{0, 1}, {1, 0}}));
    const dvar_vector b = nograd_assign(vector_at(lb, {3, 5}));
    // Both outputs start at 7, a value neither can end with here, so the checks below show that
    // solve overwrites them.
    dvariable log_det = 7.0;
    dvariable sign = 7.0;
    // A zero tolerance is fair here: the system just exchanges its rows and divides by pivots of
    // 1, so no rounding occurs. The determinant is -1, which gives a logarithm of 0 and a sign of
    // -1.
    expect_vector_near(value(solve(a, b, log_det, sign)), lb, {5, 3}, 0.0);
    EXPECT_EQ(value(log_det), 0.0);
    EXPECT_EQ(value(sign), -1.0);
    expect_vector_near(value(solve(a, b)), lb, {5, 3}, 0.0);
  }
}

// Row 2 of the first row's range holds zeros.
const rows_of zero_row = {{1, 2}, {0, 0}};

TEST(DenseLogDeterminant, SignArgumentFollowsInterchangesPivotsAndRowsOfZeros) {
  gradient_structure engine;
  struct sign_case {
    const char* name;
    rows_of m;
    // The sign is both input and output. Interchanges and negative pivots multiply into the
    // starting value, so 1 becomes -1, -1 becomes 1, and 0 stays 0. A row of zeros gives -1 from
    // either start tested.
    int start;
    int sign;
    const char* message;
  };
  // The text names inv, yet ln_det prints it, and det prints the variant with dmatrix. The tests
  // compare the messages exactly, so the two must not be merged.
  const char* const zero_row_message = "Error in matrix inverse -- matrix singular in inv(dvar_matrix)\n";
  // In the case of two negative pivots, the first is -2 and the second is -3 + 1 / 2 = -2.5, so
  // the two sign changes cancel.
  const sign_case cases[] = {
      {"interchange", {{0, 1}, {1, 0}}, 1, -1, ""},
      {"interchange from 0", {{0, 1}, {1, 0}}, 0, 0, ""},
      {"negative pivot", {{-3}}, 1, -1, ""},
      {"two negative pivots", {{-2, 1}, {1, -3}}, 1, 1, ""},
      {"negative pivot from -1", {{-3}}, -1, 1, ""},
      {"row of zeros", zero_row, 1, -1, zero_row_message},
      {"row of zeros from 0", zero_row, 0, -1, zero_row_message},
  };
  for (const sign_case& c : cases) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(lb));
      // Each run gets its own copy of the start, because ln_det changes its argument and the case
      // is used again for the next index base.
      int sign = c.start;
      // The capture encloses the one call, so an empty message also proves that the ordinary cases
      // print nothing.
      testing::internal::CaptureStderr();
      const double l = value(ln_det(nograd_assign(square_at(lb, c.m)), sign));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
      // A row of zeros would give the logarithm of 0; the result has to stay finite even then.
      EXPECT_TRUE(std::isfinite(l));
      EXPECT_EQ(sign, c.sign);
    }
  }
}

TEST(DenseDeterminant, RowOfZerosReportsAndGoesOnToATinyValue) {
  gradient_structure engine;
  testing::internal::CaptureStderr();
  // The first pivot is 1 and the second is replaced, so the product is exactly 1 * 1e-20.
  const double d = value(det(nograd_assign(square_at(0, zero_row))));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in matrix inverse -- matrix singular in inv(dmatrix)\n");
  // The row of zeros keeps its place and its zero pivot becomes 1e-20.
  EXPECT_EQ(d, 1e-20);
}

TEST(DenseEmptyMatrices, GiveTheEmptyResults) {
  gradient_structure engine;
  const dvar_matrix empty;
  // An empty product is 1, so its logarithm is 0 and the sign passed in stays as it was.
  EXPECT_EQ(value(det(empty)), 1.0);
  int sign = 1;
  EXPECT_EQ(value(ln_det(empty, sign)), 0.0);
  EXPECT_EQ(sign, 1);
  // operator! is true for a matrix without storage, so the double negation asks whether the result
  // has any.
  EXPECT_FALSE(!!inv(empty));
  dvariable log_det = 5.0;
  dvariable s = 5.0;
  EXPECT_EQ(solve(empty, dvar_vector(), log_det, s).size(), 0);
  // The old values 5 are replaced by the logarithm and the sign of an empty product.
  EXPECT_EQ(value(log_det), 0.0);
  EXPECT_EQ(value(s), 1.0);
}

TEST(DenseRefusalsDeathTest, EndWithTheirMessagesAndStatusOne) {
  gradient_structure engine;
  const dvar_matrix wide = nograd_assign(matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}}));
  // Two rows and two columns, but the rows run from 0 and the columns from 1. Square means equal
  // bounds here, not just equal counts.
  const dvar_matrix shifted = nograd_assign(matrix_at(0, 1, {{1, 2}, {3, 4}}));
  const dvar_matrix good = nograd_assign(square_at(1, {{2, 1}, {1, 3}}));
  const dvar_matrix zeros = nograd_assign(square_at(1, zero_row));
  // No row is zero, but eliminating the first column leaves 1 - 1 = 0 as the second pivot. This
  // reaches the refusal of a zero pivot, which a search for rows of zeros would miss.
  const dvar_matrix tied = nograd_assign(square_at(1, {{1, 1}, {1, 1}}));
  const dvar_matrix short_row = nograd_assign(short_second_row());
  const dvar_vector b = nograd_assign(vector_at(1, {3, 5}));
  const dvar_vector short_b = nograd_assign(vector_at(1, {3}));
  ivector indx(1, 2);
  // One slot for two rows: ludcmp has to refuse before it writes a second interchange.
  ivector short_indx(1, 1);
  dvariable d;
  const std::string det_square = "Error matrix not square in det()\n";
  const std::string solve_square = "Error matrix not square in solve()\n";
  const std::string inv_square = "Error matrix not square in inv(dvar_matrix)\n";
  // These texts differ by routine even for the same fault, and they are compared exactly, so each
  // expectation must keep the wording of its own routine.
  const std::string inv_singular = "Error in matrix inverse -- matrix singular in inv(dmatrix)\n";
  const std::string solve_singular = "Error in matrix inverse -- matrix singular in solve(dvar_dmatrix)\n";
  struct refusal {
    const char* name;
    std::function<void()> call;
    std::string text;
  };
  // inv and solve end the run on a row of zeros, where det, ln_det and ludcmp report it and go on.
  // ln_det shares the shape message of det.
  const refusal refusals[] = {
      {"det, wide", [&] { det(wide); }, det_square},
      {"det, shifted rows", [&] { det(shifted); }, det_square},
      {"det, short row", [&] { det(short_row); }, det_square},
      {"ln_det, shifted rows", [&] { ln_det(shifted); }, det_square},
      {"ln_det, short row", [&] { ln_det(short_row); }, det_square},
      {"inv, short row", [&] { inv(short_row); }, inv_square},
      {"inv, too few rows", [&] { inv(nograd_assign(matrix_at(1, 1, {{1, 2}}))); }, inv_square},
      {"inv, row of zeros", [&] { inv(zeros); }, inv_singular},
      {"inv, zero pivot", [&] { inv(tied); }, inv_singular},
      {"inv, zero element", [&] { inv(nograd_assign(square_at(1, {{0}}))); }, inv_singular},
      {"solve, shifted rows", [&] { solve(shifted, b); }, solve_square},
      {"solve, short row", [&] { solve(short_row, b); }, solve_square},
      {"solve, short vector", [&] { solve(good, short_b); }, " Incompatible vector and matrix sizes in solve \n"},
      {"solve, row of zeros", [&] { solve(zeros, b); }, solve_singular},
      {"solve, zero pivot", [&] { solve(tied, b); }, solve_singular},
      {"ludcmp, short row", [&] { ludcmp(short_row, indx, d); }, "Error matrix not square in ludcmp()\n"},
      {"ludcmp, short pivot record", [&] { ludcmp(good, short_indx, d); },
       " Incompatible vector and matrix sizes in ludcmp \n"},
      {"lubksb, short row", [&] { lubksb(short_row, indx, b); }, "Error matrix not square in lubksb()\n"},
      {"lubksb, short vector", [&] { lubksb(good, indx, short_b); },
       " Incompatible vector and matrix sizes in lubksb \n"},
  };
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The call is made inside the macro because it has to end with status 1; the lambdas refer to
    // the matrices above by reference.
    EXPECT_FATAL(r.call(), 1, r.text);
  }
}

TEST(DenseScalarDecomposition, RowOfZerosReportsAndGoesOn) {
  gradient_structure engine;
  // Declared const, but ludcmp writes its factors into it all the same; the last check reads them
  // back.
  const dvar_matrix a = nograd_assign(square_at(1, zero_row));
  ivector indx(1, 2);
  dvariable d;
  testing::internal::CaptureStderr();
  ludcmp(a, indx, d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in matrix inverse -- matrix singular in inv(dmatrix)\n");
  // No rows were exchanged, so each entry of the record names its own row.
  EXPECT_EQ(indx(1), 1);
  EXPECT_EQ(indx(2), 2);
  // Elimination leaves 0 - 0 * 2 = 0 here, and ludcmp puts 1e-50 in its place, not the 1e-20 that
  // det uses.
  EXPECT_EQ(value(a(2, 2)), 1e-50);
}

// What each routine records, from a small matrix with an interchange.
struct recorded_use {
  const char* name;
  std::function<void(const dvar_matrix&, const dvar_vector&)> call;
  void (*routine)();
  const char* last_marker;
};

const std::vector<recorded_use>& recorded_uses() {
  static const std::vector<recorded_use> uses = {
      {"inv", [](const dvar_matrix& a, const dvar_vector&) { inv(a); }, dfinvpret, "P1"},
      {"det", [](const dvar_matrix& a, const dvar_vector&) { det(a); }, df_xdet, "PLACE0"},
      {"ln_det", [](const dvar_matrix& a, const dvar_vector&) { ln_det(a); }, df_xldet, "PLACE0"},
      {"solve", [](const dvar_matrix& a, const dvar_vector& b) { solve(a, b); }, dmdv_solve, "PLACE0"},
  };
  return uses;
}

TEST(DenseRecording, DerivativeStackIsBalancedWithRecordingOnAndOff) {
  gradient_structure engine;
  const dvector x = make_point(1, dense_point(3, true));
  for (const recorded_use& use : recorded_uses()) {
    SCOPED_TRACE(use.name);
    {
      // Off: nothing saved, no entry.
      gradient_structure::no_derivatives = 1;
      const dvar_matrix a = nograd_assign(constant_matrix_from(dense_point(3, true), 3, 1));
      const dvar_vector b = nograd_assign(constant_rhs_from(dense_point(3, true), 3, 1));
      grad_stack_entry* const top = gradient_structure::GRAD_STACK1->ptr;
      use.call(a, b);
      // This compares with 0 and not with an earlier position, so it relies on the sweep of the
      // previous routine having emptied the stack.
      EXPECT_EQ(gradient_structure::fp->offset, 0u);
      EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, top);
      // Recording must be back on before the next block, or its call would save nothing.
      gradient_structure::no_derivatives = 0;
    }
    {
      // On: the sweep pops exactly what the call pushed.
      independent_variables start(1, x.indexmax());
      for (int i = 1; i <= x.indexmax(); ++i) start(i) = x(i);
      dvar_vector v(start);
      const dvar_matrix a = matrix_from(v, 3, 1);
      const dvar_vector b = rhs_from(v, 3, 1);
      use.call(a, b);
      // Without this check a routine that saved nothing would pass the balance check after the
      // sweep.
      EXPECT_GT(gradient_structure::fp->offset, 0u);
      // The results of the call were dropped, so the sweep needs some dependent variable. Being
      // recorded last, f is where it starts; going back from there it still runs the routine's
      // derivative step, which must pop its items even though nothing depends on its results.
      dvariable f = a(1, 1);
      dvector g(1, x.indexmax());
      gradcalc(x.indexmax(), g);
      EXPECT_EQ(gradient_structure::fp->offset, 0u);
    }
  }
}

// With a derivative-information buffer of a few hundred bytes the factors,
// cell pointers and solved columns cross spilled blocks; they come back whole.
TEST(DenseRecording, ItemsCrossingSpilledBlocksComeBackWhole) {
  // The size has to be set before the engine is constructed, since that is when the buffer is
  // allocated. The 25 doubles of one 5 x 5 matrix already take 200 bytes.
  gradient_structure::set_CMPDIF_BUFFER_SIZE(200L);
  gradient_structure engine;
  // The lambda below uses n without capturing it, which works because n is a constant expression;
  // a value known only at run time would need a capture.
  const int n = 5;
  const dvector x = make_point(1, dense_point(n, true));
  expect_gradient_agrees("spilled", recorded_function([](const dvar_vector& v) {
                           // The same a feeds four routines in one evaluation, so their adjoints
                           // add up in it and their saved items lie one after another across the
                           // blocks.
                           const dvar_matrix a = matrix_from(v, n, 0);
                           const dvar_vector b = rhs_from(v, n, 0);
                           return det(a) + ln_det(a) + sum(solve(a, b)) + sum(inv(a) * b);
                         }),
                         x);
}

#ifdef MORVIL_SAFE_BUILD
// A routine that meets another item than its forward step's last marker
// ends the run there.
TEST(DenseRecordingDeathTest, ARoutineReadingOutOfStepStopsAtItsLastMarker) {
  gradient_structure engine;
  const dvar_matrix a = nograd_assign(constant_matrix_from(dense_point(3, true), 3, 0));
  const dvar_vector b = nograd_assign(constant_rhs_from(dense_point(3, true), 3, 0));
  for (const recorded_use& use : recorded_uses()) {
    SCOPED_TRACE(use.name);
    use.call(a, b);
    // Pushed on top of the items the call saved, so the derivative routine reads this marker first
    // and stops.
    save_identifier_string("zz");
    EXPECT_FATAL(use.routine(), 1, std::string("Error reading stack identifer for ") + use.last_marker + "\n");
    // The marker is still on the stack of this process after the expected exit. Reading it here
    // takes it off again before the next routine's turn.
    verify_identifier_string("zz");
  }
}
#endif

}  // namespace
