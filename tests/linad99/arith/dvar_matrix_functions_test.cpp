// Elementwise functions, reductions and extractions of variable matrices:
// every form's value and gradient against its formula and central
// differences on rectangular, ragged and square outlines away from index 1
// (stacks of the default size and small enough to spill), mfexp at 60 and
// 61, the zero and empty matrices, the constant copies, and the failures with
// their messages and statuses.
#include <fvar.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_matrix_cases.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_matrices;
using recorded_vectors::with_stack_sizes;

namespace {

using O = operands&;
using E = const element&;
using matrix_function = std::function<dvar_matrix(const dvar_matrix&)>;
using scalar_function = std::function<double(double)>;

// The value at the switch point of mfexp; both the value and the slope of the continuation scale
// with it.
const double e60 = std::exp(60.0);

// The case of fn applied to a: W = sum_k w_k f(a_k), dW/da_k = w_k f'(a_k).
matrix_case elementwise(const std::string& name, matrix_function fn, scalar_function f,
                        scalar_function df, std::function<double(int)> a_at = first_at) {
  // The lambdas keep their own copies of fn, f and df, because the case runs after this function
  // has returned. Pass another a_at when the default point would miss the branch under test or
  // come too near a pole of f.
  return {name,
          fits::any,
          1,
          false,
          [fn](O x) { return weighted_total(fn(x.a), x.o); },
          [f](E e) { return e.w * f(e.a); },
          [df](E e) { return slopes{e.w * df(e.a)}; },
          std::move(a_at)};
}

// A case linear in a: W = sum_k g(e) a_k, so dW/da_k = g(e).
matrix_case linear(const std::string& name, fits kind, std::function<dvariable(O)> f,
                   std::function<double(E)> g) {
  // g must depend only on the element's place, not on its value, or the slope would not be g. For
  // a mean over 5 elements g is 0.2, so a = 10 has the term 2 and the slope 0.2.
  return {name, kind, 1, false, std::move(f), [g](E e) { return g(e) * e.a; },
          [g](E e) { return slopes{g(e)}; }};
}

// Reads the first row only, so it speaks for the whole matrix just where the rows share one column
// range, as in rectangular and square outlines.
int first_column(const outline& o) { return o.lower(o.first_row); }
int last_column(const outline& o) { return o.upper(o.first_row); }
// The row and column picked by the extraction cases: the second of each.
int picked_row(const outline& o) { return o.first_row + 1; }
// Needs at least two columns. For columns 5..7 it picks 6, so code that starts from the wrong
// bound returns a different column.
int picked_column(const outline& o) { return first_column(o) + 1; }

// The weight recorded_vectors::weighted_sum gives element i of a vector from lb.
double at(int i, int lb) { return weight(i - lb); }

// From 60 on, exp gives way to exp(60) (1 + 2t) / (1 + t), with t the distance past 60. The factor
// grows from 1 towards 2, so the result stays bounded for large x, where exp would overflow.
double mfexp_value(double x) {
  const double t = x - 60;
  return x < 60 ? std::exp(x) : e60 * (1 + 2 * t) / (1 + t);
}
// The derivative of (1 + 2t) / (1 + t) is (2(1 + t) - (1 + 2t)) / (1 + t)^2 = 1 / (1 + t)^2. It
// falls as x grows: at 62, where t = 2, the slope is exp(60) / 9.
double mfexp_slope(double x) {
  const double t = x - 60;
  return x < 60 ? std::exp(x) : e60 / ((1 + t) * (1 + t));
}

// Gives the divisor of the norm's slopes: elements 3 and 4 give 5, hence slopes 0.6 and 0.8. For
// zeros it returns 0 and the slope formula would be 0 / 0, so the zero matrix has a test of its
// own.
double norm_of(const std::vector<double>& a) {
  double s = 0;
  for (double x : a) s += x * x;
  return std::sqrt(s);
}

// An entry may end with its own points and an outer function. norm has the squares as its terms
// and takes the root of their sum, so its slopes are those of the finished norm, not of the terms.
// The mfexp points 59.5 + 0.7k give 59.5 at k = 0 and 60.2 at k = 1, one on each branch. The tan
// points alternate in sign: 0.1, -0.17, 0.24.
std::vector<matrix_case> function_cases() {
  // Column forms need rows that share one column range, and diagonal forms need equal row and
  // column ranges. rowsum, mean and the norms need neither and also run on ragged outlines.
  const fits rectangular = fits::rectangular, squares = fits::square;
  return {
      // Elementwise functions.
      elementwise("mfexp below 60", [](const dvar_matrix& m) { return mfexp(m); }, mfexp_value,
                  mfexp_slope),
      elementwise("mfexp on both sides of 60", [](const dvar_matrix& m) { return mfexp(m); },
                  mfexp_value, mfexp_slope, [](int k) { return 59.5 + 0.7 * k; }),
      elementwise("mfexp(a, 5) below its bound", [](const dvar_matrix& m) { return mfexp(m, 5.0); },
                  [](double x) { return std::exp(x); }, [](double x) { return std::exp(x); }),
      elementwise("square", [](const dvar_matrix& m) { return square(m); },
                  [](double x) { return x * x; }, [](double x) { return 2 * x; }),
      elementwise("exp", [](const dvar_matrix& m) { return exp(m); },
                  [](double x) { return std::exp(x); }, [](double x) { return std::exp(x); }),
      elementwise("log", [](const dvar_matrix& m) { return log(m); },
                  [](double x) { return std::log(x); }, [](double x) { return 1 / x; }),
      elementwise("sin", [](const dvar_matrix& m) { return sin(m); },
                  [](double x) { return std::sin(x); }, [](double x) { return std::cos(x); }),
      elementwise("cos", [](const dvar_matrix& m) { return cos(m); },
                  [](double x) { return std::cos(x); }, [](double x) { return -std::sin(x); }),
      elementwise("tan", [](const dvar_matrix& m) { return tan(m); },
                  [](double x) { return std::tan(x); },
                  [](double x) { return 1 / (std::cos(x) * std::cos(x)); },
                  [](int k) { return (k % 2 ? -1.0 : 1.0) * (0.1 + 0.07 * k); }),
      elementwise("sqrt", [](const dvar_matrix& m) { return sqrt(m); },
                  [](double x) { return std::sqrt(x); }, [](double x) { return 0.5 / std::sqrt(x); }),
      elementwise("sqr is the square root", [](const dvar_matrix& m) { return sqr(m); },
                  [](double x) { return std::sqrt(x); }, [](double x) { return 0.5 / std::sqrt(x); }),
      // Reductions to a scalar.
      {"norm2", fits::any, 1, false, [](O x) { return norm2(x.a); },
       [](E e) { return e.a * e.a; }, [](E e) { return slopes{2 * e.a}; }},
      {"norm", fits::any, 1, false, [](O x) { return norm(x.a); }, [](E e) { return e.a * e.a; },
       [](E e) { return slopes{e.a / norm_of(e.all_a)}; }, first_at,
       [](double t) { return std::sqrt(t); }},
      linear("trace", squares, [](O x) { return trace(x.a); },
             [](E e) { return e.i == e.j ? 1.0 : 0.0; }),
      linear("colsum(a, j)", rectangular, [](O x) { return colsum(x.a, picked_column(x.o)); },
             [](E e) { return e.j == picked_column(e.o) ? 1.0 : 0.0; }),
      linear("mean divides by the number of elements", fits::any, [](O x) { return mean(x.a); },
             [](E e) { return 1.0 / e.o.count(); }),
      // Vector results, reduced by the weighted vector sum after their range is checked.
      linear("colsum(a)", rectangular,
             [](O x) {
               // The result is indexed by column, so its weights count from the first column. An
               // element enters one sum, that of its own column, and its slope is the weight of
               // that sum.
               return weighted_total(colsum(x.a), first_column(x.o), last_column(x.o));
             },
             [](E e) { return at(e.j, first_column(e.o)); }),
      linear("rowsum(a)", fits::any,
             [](O x) { return weighted_total(rowsum(x.a), x.o.first_row, x.o.last_row()); },
             [](E e) { return at(e.i, e.o.first_row); }),
      linear("extract_diagonal", squares,
             [](O x) {
               // The diagonal is indexed by row. The slope 0 for the other elements also checks
               // that the reverse sweep leaves them alone.
               return weighted_total(extract_diagonal(x.a), x.o.first_row, x.o.last_row());
             },
             [](E e) { return e.i == e.j ? at(e.i, e.o.first_row) : 0.0; }),
      linear("diagonal", squares,
             [](O x) { return weighted_total(diagonal(x.a), x.o.first_row, x.o.last_row()); },
             [](E e) { return e.i == e.j ? at(e.i, e.o.first_row) : 0.0; }),
      linear("extract_row", rectangular,
             [](O x) {
               // An extracted row keeps the column range of the matrix, and elements of the other
               // rows must get slope 0.
               return weighted_total(extract_row(x.a, picked_row(x.o)), first_column(x.o),
                                     last_column(x.o));
             },
             [](E e) { return e.i == picked_row(e.o) ? at(e.j, first_column(e.o)) : 0.0; }),
      linear("row", rectangular,
             [](O x) {
               // row is held to the same range and slopes as extract_row; only the call differs.
               return weighted_total(row(x.a, picked_row(x.o)), first_column(x.o),
                                     last_column(x.o));
             },
             [](E e) { return e.i == picked_row(e.o) ? at(e.j, first_column(e.o)) : 0.0; }),
      linear("extract_column", rectangular,
             [](O x) {
               // An extracted column is indexed by row, so here both the expected range and the
               // weights come from the rows.
               return weighted_total(extract_column(x.a, picked_column(x.o)), x.o.first_row,
                                     x.o.last_row());
             },
             [](E e) { return e.j == picked_column(e.o) ? at(e.i, e.o.first_row) : 0.0; }),
      linear("column", rectangular,
             [](O x) {
               // column is held to the same range and slopes as extract_column.
               return weighted_total(column(x.a, picked_column(x.o)), x.o.first_row,
                                     x.o.last_row());
             },
             [](E e) { return e.j == picked_column(e.o) ? at(e.i, e.o.first_row) : 0.0; }),
  };
}

class MatrixFunctionGradients : public with_stack_sizes {};

TEST_P(MatrixFunctionGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_matrix_cases_agree(function_cases());
}

// With the small stacks, records pass through a spill before the reverse sweep reads them, so an
// error in reading them back would show as wrong slopes in that instance alone.
INSTANTIATE_TEST_SUITE_P(Buffers, MatrixFunctionGradients,
                         ::testing::ValuesIn(recorded_vectors::default_and_spilling_sizes()),
                         recorded_vectors::sizes_name);

// ---- values and slopes at chosen points ----------------------------------------------

// At 60 itself the continuation takes over with the same value and slope
// exp(60); at 61 (t = 1) it gives exp(60) 3/2 with slope exp(60)/4.
TEST(MatrixFunctionValues, MfexpAt60And61TakesTheContinuation) {
  gradient_structure engine;
  // Two rows from row 0, each with the columns 5..6, take up the four numbers of the point.
  const outline o{"rows 0..1 by columns 5..6", 0, {{5, 6}, {5, 6}}};
  // The outline is captured by reference and must outlive f. The 1 passed to matrix_of matches the
  // index at which the point starts.
  recorded_function f = [&o](const dvar_vector& v) { return sum(mfexp(matrix_of(v, 1, o))); };
  const dvector point = make_point(1, {60.0, 61.0, -80.0, 1.0});
  // exp(60) is about 1.1e26, so the last two terms vanish in rounding and this line really checks
  // the two elements on the continuation. The other two are checked by their slopes below, which
  // are separate numbers.
  EXPECT_DOUBLE_EQ(unrecorded_value(f, point), e60 + 1.5 * e60 + std::exp(-80.0) + std::exp(1.0));
  const dvector g = recorded_gradient(f, point);
  EXPECT_DOUBLE_EQ(g(1), e60);
  EXPECT_DOUBLE_EQ(g(2), e60 / 4);
  EXPECT_DOUBLE_EQ(g(3), std::exp(-80.0));
  EXPECT_DOUBLE_EQ(g(4), std::exp(1.0));
}

// norm of zeros takes no square root, whose slope at 0 is infinite: value
// and gradient are 0 rather than NaN.
TEST(MatrixFunctionValues, NormOfAZeroMatrixIsZeroWithZeroSlopes) {
  gradient_structure engine;
  const outline o{"rows 2..3 by columns 0..1", 2, {{0, 1}, {0, 1}}};
  recorded_function f = [&o](const dvar_vector& v) { return norm(matrix_of(v, 0, o)); };
  const dvector zeros = make_point(0, {0.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(unrecorded_value(f, zeros), 0.0);
  const dvector g = recorded_gradient(f, zeros);
  // NaN compares unequal to 0, so this also catches a slope of 0 / 0 from dividing an element by
  // the norm.
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(g(i), 0.0) << i;
}

TEST(MatrixFunctionValues, MatricesWithoutRowsGiveEmptyResults) {
  gradient_structure engine;
  const dvar_matrix e;
  EXPECT_EQ(value(norm2(e)), 0.0);
  EXPECT_EQ(value(norm(e)), 0.0);
  // The empty matrix counts as square here: trace returns the empty sum instead of ending the run.
  EXPECT_EQ(value(trace(e)), 0.0);
  // The function names are overloaded and cannot be stored directly; the lambdas pick the matrix
  // overload.
  for (const matrix_function& fn : std::vector<matrix_function>{
           [](const dvar_matrix& m) { return mfexp(m); }, [](const dvar_matrix& m) { return square(m); },
           [](const dvar_matrix& m) { return exp(m); }, [](const dvar_matrix& m) { return sqr(m); }}) {
    const dvar_matrix z = fn(e);
    EXPECT_EQ(z.rowmin(), 1);
    EXPECT_EQ(z.rowmax(), 0);
    EXPECT_EQ(z.get_shape(), nullptr);
  }
  EXPECT_EQ(rowsum(e).size(), 0);
  // There is no first row to supply a column range, yet colsum must still return a vector, of size
  // 0.
  EXPECT_EQ(colsum(e).size(), 0);
  EXPECT_EQ(value(e).get_shape(), nullptr);
}

// The constant copies keep each row's own column range and record nothing.
TEST(MatrixFunctionValues, ConstantCopiesKeepTheShapeAndRecordNothing) {
  gradient_structure engine;
  ivector lo(0, 1), hi(0, 1);
  // Row 0 has the columns 2..3 and row 1 the columns 1..3, so a copy that reused the first row's
  // range would lose element (1, 1).
  lo(0) = 2, hi(0) = 3, lo(1) = 1, hi(1) = 3;
  dvar_matrix m(0, 1, lo, hi);
  m.elem_value(0, 2) = 1.5, m.elem_value(0, 3) = -2;
  m.elem_value(1, 1) = 4, m.elem_value(1, 2) = 5, m.elem_value(1, 3) = 6;
  // Taken after the elements are set, so that only the two copies are measured.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int offset = gradient_structure::fp->offset;
  const dmatrix c = value(m);
  // Column 3 lies in both rows. The result is indexed by the rows 0..1 and holds -2 and 6.
  const dvector col = column_value(m, 3);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, offset);
  // The row range is asserted, not just expected, because the checks after it index rows 0 and 1.
  ASSERT_EQ(c.rowmin(), 0);
  ASSERT_EQ(c.rowmax(), 1);
  EXPECT_EQ(c(0).indexmin(), 2);
  EXPECT_EQ(c(0).indexmax(), 3);
  EXPECT_EQ(c(1).indexmin(), 1);
  EXPECT_EQ(c(1).indexmax(), 3);
  EXPECT_EQ(c(0, 2), 1.5);
  EXPECT_EQ(c(0, 3), -2.0);
  EXPECT_EQ(c(1, 1), 4.0);
  EXPECT_EQ(c(1, 3), 6.0);
  m.elem_value(0, 2) = 9;  // a copy, not a view
  EXPECT_EQ(c(0, 2), 1.5);
  ASSERT_EQ(col.indexmin(), 0);
  ASSERT_EQ(col.indexmax(), 1);
  EXPECT_EQ(col(0), -2.0);
  EXPECT_EQ(col(1), 6.0);
  // Rows of lengths 2 and 3: the mean divides by 5.
  EXPECT_DOUBLE_EQ(value(mean(m)), (9 - 2 + 4 + 5 + 6) / 5.0);
}

// ---- failures ----------------------------------------------------------------------

TEST(MatrixFunctionBounds, IndexesOutsideTheRangesEndTheRunWithTheRangeInTheText) {
  gradient_structure engine;
  // Rows 1..4 and columns 2..4 start differently, so 1 is a valid row but not a valid column, and
  // a text that printed the wrong range would not match.
  const dvar_matrix m(1, 4, 2, 4);
  const char* row_text =
      " Invalid matrix row specified in dvar_vector extract_row(_CONST dvar_matrix& m,int i)\n";
  const char* column_text =
      " Invalid matrix column specified in dvar_vector extract_column(_CONST dvar_matrix& m,int j)\n";
  // The message is the fixed sentence followed by the refused index and the valid range. The
  // indexes 5 and 0 lie one past either end of the rows.
  EXPECT_FATAL(extract_row(m, 5), 1,
               std::string(row_text) + " value specified was 5 valid range is 1 to 4\n");
  EXPECT_FATAL(row(m, 0), 1, std::string(row_text) + " value specified was 0 valid range is 1 to 4\n");
  EXPECT_FATAL(extract_column(m, 5), 1,
               std::string(column_text) + " value specified was 5 valid range is 2 to 4\n");
  EXPECT_FATAL(column(m, 1), 1,
               std::string(column_text) + " value specified was 1 valid range is 2 to 4\n");
  // The constant copy of a column reports with the same text as extract_column.
  EXPECT_FATAL(column_value(m, 5), 1,
               std::string(column_text) + " value specified was 5 valid range is 2 to 4\n");
  // colsum prints a fixed text without the index or the range. Both ends of the columns are tried,
  // 5 and 1.
  EXPECT_FATAL(colsum(m, 5), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(colsum(m, 1), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
}

// Acts as a host's exit hook. The status 77 differs from the 1 and 21 expected elsewhere, so it
// shows whether the hook ran. _Exit ends the process at once, without running atexit handlers.
void exit_77(int) { std::_Exit(77); }

TEST(MatrixFunctionBounds, NonSquareMatricesEndTheRun) {
  gradient_structure engine;
  const dvar_matrix wide(1, 2, 1, 3);
  EXPECT_FATAL(trace(wide), 1, " Matrix not square in trace\n");
  EXPECT_FATAL(extract_diagonal(wide), 1,
               "Error in extract_diagonal function -- input matrix not square\n");
  // The status is 21 here, while trace and extract_diagonal end with 1.
  EXPECT_FATAL(diagonal(wide), 21, "Error matrix not square in function diagonal\n");
  // diagonal ends the process itself: a host's exit hook is not consulted.
  EXPECT_FATAL(
      {
        ad_exit = exit_77;
        diagonal(wide);
      },
      21, "Error matrix not square in function diagonal\n");
  // extract_diagonal does end through ad_exit, so the hook turns its status from 1 into 77 while
  // the text stays the same. If it exited directly, the status would not be 77.
  EXPECT_FATAL(
      {
        ad_exit = exit_77;
        extract_diagonal(wide);
      },
      77, "Error in extract_diagonal function -- input matrix not square\n");
}

}  // namespace
