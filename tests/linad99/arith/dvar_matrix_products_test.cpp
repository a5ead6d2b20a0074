// Products of matrices with variable vectors and matrices, the transpose and
// the reshapings: one table of every form whose gradient is checked against
// the product formulas and central differences (row and column origins away
// from 1, variable and constant operands in each position, operands sharing
// cells, default and spilling stacks), then known values, what each form
// records, the shapes of the reshapings, and the failure paths.
#include <functional>
#include <fvar.hpp>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"
#include "vector_matrix_cases.hpp"

using namespace recorded_vectors;
using vector_matrix_cases::matrix_weight;
using vector_matrix_cases::matrix_weighted_sum;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// ---- operands and objectives --------------------------------------------------------

// The constant operands: element (r, c) of a constant matrix, and the
// elements of constant vectors used as a row or as a column.
double constant_at(int r, int c) { return 0.75 + 0.5 * r - 0.35 * c + 0.1 * r * c; }

dmatrix constant_matrix(int rlb, int clb, int rows, int cols) {
  dmatrix C(rlb, rlb + rows - 1, clb, clb + cols - 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) C(rlb + r, clb + c) = constant_at(r, c);
  }
  return C;
}
// The elements are row 0 of constant_at, 0.75, 0.4 and so on, so a vector of n elements matches
// the grid constant(1, n) in the formulas.
dvector constant_row(int lb, int n) {
  dvector c(lb, lb + n - 1);
  for (int k = 0; k < n; ++k) c(lb + k) = constant_at(0, k);
  return c;
}
// The elements are column 0 of constant_at, 0.75, 1.25, 1.75 and so on, which is the grid
// constant(n, 1). Taking constant_row here instead would make the formula disagree with the
// recorded result.
dvector constant_column(int lb, int n) {
  dvector c(lb, lb + n - 1);
  for (int k = 0; k < n; ++k) c(lb + k) = constant_at(k, 0);
  return c;
}

// A rows x cols block of v from element from on, row by row, over rows
// rlb.. and columns clb.. (each element a recorded copy).
dvar_matrix block(V v, int from, int rlb, int clb, int rows, int cols) {
  // The parentheses matter: std::vector<int>(2, 3) is two rows of length 3, while braces would
  // give two rows of lengths 2 and 3.
  return vector_matrix_cases::matrix_of(v, from, rlb, clb, std::vector<int>(rows, cols));
}

// The weighted sum of a matrix result after checking its outline.
dvariable total(const dvar_matrix& z, int rlb, int clb, int rows, int cols) {
  // The grids of the formulas carry no bounds, so a result with the right numbers under wrong
  // indices has to be caught here. EXPECT is used because a function returning a value cannot
  // contain ASSERT.
  EXPECT_EQ(z.rowmin(), rlb);
  EXPECT_EQ(z.rowmax(), rlb + rows - 1);
  for (int i = z.rowmin(); i <= z.rowmax(); ++i) {
    // The columns are checked row by row, since a dvar_matrix holds rows that may each have their
    // own range.
    EXPECT_EQ(z.elem(i).indexmin(), clb) << "row " << i;
    EXPECT_EQ(z.elem(i).indexmax(), clb + cols - 1) << "row " << i;
  }
  return matrix_weighted_sum(z);
}
// The weighted sum of a vector result after checking its range.
dvariable total(const dvar_vector& z, int lb, int n) {
  // As for the matrix form, the range is checked before the sum, so a product that took its range
  // from the wrong operand is reported even if its values agree.
  EXPECT_EQ(z.indexmin(), lb);
  EXPECT_EQ(z.indexmax(), lb + n - 1);
  return weighted_sum(z);
}

// The origins of a case whose point starts at lb: rows, columns and a
// third range, all away from 1 for the origins 0 and 3.
int r0(V v) { return v.indexmin() - 1; }
// For one point the three origins differ from each other: a point starting at 0 gives rows from
// -1, columns from 2 and the third range from -2. A routine that uses one range in place of
// another therefore meets bounds that do not fit.
int c0(V v) { return v.indexmin() + 2; }
int d0(V v) { return v.indexmin() - 2; }

// ---- the formulas, on plain doubles -------------------------------------------------

// A matrix of plain doubles, each element remembering where in the point it
// came from (-1 for a constant).
struct grid {
  // Elements lie row by row, so (r, c) sits at r * cols + c; in a 2 x 3 grid (1, 2) is entry 5.
  // Both vectors start empty and must receive rows * cols calls of add, in row order, before at or
  // index is used.
  int rows = 0, cols = 0;
  std::vector<double> a;
  std::vector<int> from;
  double at(int r, int c) const { return a[static_cast<size_t>(r * cols + c)]; }
  int index(int r, int c) const { return from[static_cast<size_t>(r * cols + c)]; }
  // Appends the next element, row by row.
  void add(double x, int index_in_point) {
    // The two vectors grow together, which keeps a value and its origin under the same position.
    a.push_back(x);
    from.push_back(index_in_point);
  }
};

// Rows of p from element start on, row r holding ncols[r] elements of which
// the first cols enter the grid.
grid ragged(P p, int start, const std::vector<int>& ncols, int cols) {
  // The length of ncols gives the number of rows. No entry of ncols may be smaller than cols, or a
  // row would take in elements that belong to the next one.
  grid g{static_cast<int>(ncols.size()), cols, {}, {}};
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < cols; ++c) g.add(p[static_cast<size_t>(start + c)], start + c);
    // The step is the full length of the row, including what the grid leaves out. With start 2 and
    // lengths {2, 3} cut to 2 columns, row 0 takes p[2], p[3] and row 1 takes p[4], p[5]; p[6]
    // enters nowhere and so gets gradient 0.
    start += ncols[static_cast<size_t>(r)];
  }
  return g;
}
grid dense(P p, int start, int rows, int cols) {
  // All rows have length cols, so nothing is skipped. Vectors use the same function: dense(p, 0,
  // 1, 3) is a row and dense(p, 0, 3, 1) a column of the same three elements.
  return ragged(p, start, std::vector<int>(static_cast<size_t>(rows), cols), cols);
}
// The index -1 marks the elements as no part of the point, and product_gradient then adds nothing
// for them.
grid constant(int rows, int cols) {
  grid g{rows, cols, {}, {}};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) g.add(constant_at(r, c), -1);
  }
  return g;
}
grid transpose(const grid& x) {
  grid g{x.cols, x.rows, {}, {}};
  for (int r = 0; r < g.rows; ++r) {
    // The index moves along with the value, so a gradient still lands on the original element: in
    // the transpose of dense(p, 0, 2, 3), position (2, 1) refers to p[5].
    for (int c = 0; c < g.cols; ++c) g.add(x.at(c, r), x.index(c, r));
  }
  return g;
}
// Columns first.. first+n-1 of x.
grid columns(const grid& x, int first, int n) {
  // Here first counts from 0, whatever the matrix's own column origin. columns(dense(p, 6, 2, 3),
  // 1, 2) keeps p[7], p[8], p[10] and p[11], and drops p[6] and p[9].
  grid g{x.rows, n, {}, {}};
  for (int r = 0; r < x.rows; ++r) {
    for (int c = 0; c < n; ++c) g.add(x.at(r, first + c), x.index(r, first + c));
  }
  return g;
}

// The weights of the objectives: matrix results, and vector results as a
// row (1 x n) or a column (n x 1).
grid matrix_weights(int rows, int cols) {
  // These have to be the weights that matrix_weighted_sum applies, or the formulas would describe
  // another objective than the recorded one. The -1 is only a filler, as weights never receive a
  // gradient.
  grid g{rows, cols, {}, {}};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) g.add(matrix_weight(r, c), -1);
  }
  return g;
}
// Vector results are weighted by weight(c), not by matrix_weight, to match weighted_sum in the
// vector form of total.
grid row_weights(int n) {
  grid g{1, n, {}, {}};
  for (int c = 0; c < n; ++c) g.add(weight(c), -1);
  return g;
}
// A matrix times a column vector gives an n x 1 result, so the same weights have to stand below
// each other for W(i, 0) to find them.
grid column_weights(int n) { return transpose(row_weights(n)); }

// The gradient of F = sum W(i, j) (X M)(i, j) with respect to the point:
// dF/dX(i, k) = sum_j W(i, j) M(k, j), dF/dM(k, j) = sum_i W(i, j) X(i, k),
// both added where the elements came from (so shared cells get both).
std::vector<double> product_gradient(P p, const grid& X, const grid& M, const grid& W) {
  // The result has one entry per element of the point; those in neither factor stay 0. M must have
  // X.cols rows, which is not checked here.
  std::vector<double> g(p.size(), 0.0);
  for (int i = 0; i < X.rows; ++i) {
    for (int j = 0; j < M.cols; ++j) {
      for (int k = 0; k < X.cols; ++k) {
        // The sign is tested before the cast, since -1 as size_t would index far outside g. Adding
        // rather than assigning lets a cell in both factors collect both terms: for a 1 x 1
        // product x * x with weight 1 the two lines give x + x = 2x.
        if (X.index(i, k) >= 0) g[static_cast<size_t>(X.index(i, k))] += W.at(i, j) * M.at(k, j);
        if (M.index(k, j) >= 0) g[static_cast<size_t>(M.index(k, j))] += W.at(i, j) * X.at(i, k);
      }
    }
  }
  return g;
}

// The gradient of a sum of weights w(r, c) times copies of single elements.
std::vector<double> copy_gradient(P p, const grid& copied, const grid& W) {
  // Copies are linear, so p only supplies the length of the result and its values play no part.
  // There is no test for -1 here: copied must hold elements of the point only.
  std::vector<double> g(p.size(), 0.0);
  for (int r = 0; r < W.rows; ++r) {
    for (int c = 0; c < W.cols; ++c) g[static_cast<size_t>(copied.index(r, c))] += W.at(r, c);
  }
  return g;
}

// The values run 0.25, -0.7, 0.95, -1.1, 1.65 and so on. Up to the twelve elements used below none
// is zero and no two are equal in size, so a dropped term or a swapped factor changes the
// gradient.
std::vector<double> point(int n) {
  std::vector<double> p;
  for (int k = 0; k < n; ++k) p.push_back(k % 2 ? -(0.5 + 0.2 * k) : 0.25 + 0.35 * k);
  return p;
}

// ---- the table -----------------------------------------------------------------------

std::vector<gradient_case> product_cases() {
  // An entry holds a name, the recorded objective, the point and the formula for its gradient. The
  // objective gets a vector whose lower bound it must read itself, while the formula counts from
  // 0: v(lb + k) and p[k] are the same variable.
  return {
      {"dvar_vector x * dvar_matrix M",
       [](V v) {
         // The first two elements are x and the six from lb + 2 on are M, which makes the point of
         // 8. x and the rows of M both start at r0, as the product demands equal ranges.
         const int lb = v.indexmin();
         return total(operand(v, lb, r0(v), 2) * block(v, lb + 2, r0(v), c0(v), 2, 3), c0(v), 3);
       },
       point(8),
       [](P p) { return product_gradient(p, dense(p, 0, 1, 2), dense(p, 2, 2, 3), row_weights(3)); }},
      {"dvar_vector x * dvar_matrix M whose later row is longer: the first row's columns only",
       [](V v) {
         // M takes seven minus two elements in rows of 2 and 3. The result has the two columns of
         // the first row, so the last element, p[6], must come out with gradient 0.
         const int lb = v.indexmin();
         const dvar_matrix M = vector_matrix_cases::matrix_of(v, lb + 2, r0(v), c0(v), {2, 3});
         return total(operand(v, lb, r0(v), 2) * M, c0(v), 2);
       },
       point(7),
       [](P p) {
         return product_gradient(p, dense(p, 0, 1, 2), ragged(p, 2, {2, 3}, 2), row_weights(2));
       }},
      {"dvar_vector x * dmatrix C",
       [](V v) {
         return total(operand(v, v.indexmin(), r0(v), 2) * constant_matrix(r0(v), c0(v), 2, 3), c0(v),
                      3);
       },
       point(2),
       [](P p) { return product_gradient(p, dense(p, 0, 1, 2), constant(2, 3), row_weights(3)); }},
      {"dvar_matrix M * dvar_vector x",
       [](V v) {
         // The first six elements fill M and the last three form x, whose range is that of M's
         // columns; the result takes M's rows.
         const int lb = v.indexmin();
         return total(block(v, lb, r0(v), c0(v), 2, 3) * operand(v, lb + 6, c0(v), 3), r0(v), 2);
       },
       point(9),
       [](P p) { return product_gradient(p, dense(p, 0, 2, 3), dense(p, 6, 3, 1), column_weights(2)); }},
      {"dvar_matrix M * its own first row, the vector sharing M's cells",
       [](V v) {
         // x is M's first row itself and not a copy, so its cells receive a gradient as factor and
         // as matrix element. With result weights w0 and w1, p[0] gets 2 w0 p[0] + w1 p[3].
         const dvar_matrix M = block(v, v.indexmin(), r0(v), c0(v), 2, 3);
         const dvar_vector x = M(r0(v));
         return total(M * x, r0(v), 2);
       },
       point(6),
       [](P p) { return product_gradient(p, dense(p, 0, 2, 3), dense(p, 0, 3, 1), column_weights(2)); }},
      {"dmatrix C * dvar_vector x",
       [](V v) {
         return total(constant_matrix(r0(v), c0(v), 2, 3) * operand(v, v.indexmin(), c0(v), 3), r0(v),
                      2);
       },
       point(3),
       [](P p) { return product_gradient(p, constant(2, 3), dense(p, 0, 3, 1), column_weights(2)); }},
      {"dvar_matrix M * dvector c",
       [](V v) {
         return total(block(v, v.indexmin(), r0(v), c0(v), 2, 3) * constant_column(c0(v), 3), r0(v), 2);
       },
       point(6),
       [](P p) { return product_gradient(p, dense(p, 0, 2, 3), constant(3, 1), column_weights(2)); }},
      {"dvar_matrix M whose later row is longer * dvector c",
       [](V v) {
         // The vector spans the three columns of the first row. The fourth element of the second
         // row, p[6], takes no part and its gradient stays 0.
         const dvar_matrix M = vector_matrix_cases::matrix_of(v, v.indexmin(), r0(v), c0(v), {3, 4});
         return total(M * constant_column(c0(v), 3), r0(v), 2);
       },
       point(7),
       [](P p) {
         return product_gradient(p, ragged(p, 0, {3, 4}, 3), constant(3, 1), column_weights(2));
       }},
      {"dvector c * dvar_matrix M, built of scalar operations",
       [](V v) {
         return total(constant_row(r0(v), 2) * block(v, v.indexmin(), r0(v), c0(v), 2, 3), c0(v), 3);
       },
       point(6),
       [](P p) { return product_gradient(p, constant(1, 2), dense(p, 0, 2, 3), row_weights(3)); }},
      {"dvar_matrix X * dvar_matrix M",
       [](V v) {
         // The ranges chain up: X is r0 by c0, M is c0 by d0, and the result must be r0 by d0.
         // Three different origins show which operand each bound was taken from.
         const int lb = v.indexmin();
         const dvar_matrix X = block(v, lb, r0(v), c0(v), 2, 3);
         const dvar_matrix M = block(v, lb + 6, c0(v), d0(v), 3, 2);
         return total(X * M, r0(v), d0(v), 2, 2);
       },
       point(12),
       [](P p) {
         return product_gradient(p, dense(p, 0, 2, 3), dense(p, 6, 3, 2), matrix_weights(2, 2));
       }},
      {"X * X, one square matrix for both factors",
       [](V v) {
         // Rows and columns both start at c0, because multiplying a matrix by itself needs its
         // column range to equal its row range.
         const dvar_matrix X = block(v, v.indexmin(), c0(v), c0(v), 3, 3);
         return total(X * X, c0(v), c0(v), 3, 3);
       },
       point(9),
       [](P p) {
         return product_gradient(p, dense(p, 0, 3, 3), dense(p, 0, 3, 3), matrix_weights(3, 3));
       }},
      {"dvar_matrix X * dmatrix C",
       [](V v) {
         const dvar_matrix X = block(v, v.indexmin(), r0(v), c0(v), 2, 3);
         return total(X * constant_matrix(c0(v), d0(v), 3, 2), r0(v), d0(v), 2, 2);
       },
       point(6),
       [](P p) { return product_gradient(p, dense(p, 0, 2, 3), constant(3, 2), matrix_weights(2, 2)); }},
      {"dvar_matrix X whose later row is longer * dmatrix C",
       [](V v) {
         const dvar_matrix X = vector_matrix_cases::matrix_of(v, v.indexmin(), r0(v), c0(v), {3, 4});
         return total(X * constant_matrix(c0(v), d0(v), 3, 2), r0(v), d0(v), 2, 2);
       },
       point(7),
       [](P p) {
         return product_gradient(p, ragged(p, 0, {3, 4}, 3), constant(3, 2), matrix_weights(2, 2));
       }},
      {"dmatrix C * dvar_matrix M",
       [](V v) {
         const dvar_matrix M = block(v, v.indexmin(), c0(v), d0(v), 3, 2);
         return total(constant_matrix(r0(v), c0(v), 2, 3) * M, r0(v), d0(v), 2, 2);
       },
       point(6),
       [](P p) { return product_gradient(p, constant(2, 3), dense(p, 0, 3, 2), matrix_weights(2, 2)); }},
      {"trans(M)",
       [](V v) { return total(trans(block(v, v.indexmin(), r0(v), c0(v), 2, 3)), c0(v), r0(v), 3, 2); },
       point(6),
       [](P p) { return copy_gradient(p, transpose(dense(p, 0, 2, 3)), matrix_weights(3, 2)); }},
      {"trans of a matrix whose later row is longer",
       [](V v) {
         // The transpose has as many rows as the first row has columns, so the third element of
         // the second row, p[4], is left out and gets gradient 0.
         const dvar_matrix M = vector_matrix_cases::matrix_of(v, v.indexmin(), r0(v), c0(v), {2, 3});
         return total(trans(M), c0(v), r0(v), 2, 2);
       },
       point(5),
       [](P p) {
         return copy_gradient(p, transpose(ragged(p, 0, {2, 3}, 2)), matrix_weights(2, 2));
       }},
      {"trans(X * M) * X, temporaries freed and their cells reused",
       [](V v) {
         // The inner product is r0 by d0, its transpose d0 by r0, and times X it becomes d0 by c0,
         // a 2 x 3 result. X is used twice, at different depths. The formula slot returns an empty
         // vector, as no closed form is given for this chain.
         const int lb = v.indexmin();
         const dvar_matrix X = block(v, lb, r0(v), c0(v), 2, 3);
         const dvar_matrix M = block(v, lb + 6, c0(v), d0(v), 3, 2);
         return total(trans(X * M) * X, d0(v), c0(v), 2, 3);
       },
       point(12), [](P) { return std::vector<double>(); }},
      {"VEC of rows of lengths 2 and 3",
       [](V v) {
         const dvar_matrix M = vector_matrix_cases::matrix_of(v, v.indexmin(), r0(v), c0(v), {2, 3});
         return total(VEC(M), 1, 5);
       },
       point(5), [](P p) { return copy_gradient(p, dense(p, 0, 1, 5), row_weights(5)); }},
      {"MAT(v, 2, 3)",
       [](V v) { return total(MAT(operand(v, v.indexmin(), d0(v), 6), 2, 3), 1, 1, 2, 3); }, point(6),
       [](P p) { return copy_gradient(p, dense(p, 0, 2, 3), matrix_weights(2, 3)); }},
      {"column_vector(v)",
       [](V v) { return total(column_vector(operand(v, v.indexmin(), c0(v), 3)), c0(v), 1, 3, 1); },
       point(3), [](P p) { return copy_gradient(p, dense(p, 0, 3, 1), matrix_weights(3, 1)); }},
      {"row_vector(v)",
       [](V v) { return total(row_vector(operand(v, v.indexmin(), c0(v), 3)), 1, c0(v), 1, 3); },
       point(3), [](P p) { return copy_gradient(p, dense(p, 0, 1, 3), matrix_weights(1, 3)); }},
      {"tensor_prod(a, b), a with a column beyond its rows",
       [](V v) {
         // The result's rows and columns both follow the operands' row range. As b's columns start
         // one below it, column r0 of b is the second one, while a starts level and has its last
         // column unused. So p[2], p[5], p[6] and p[9] must get gradient 0.
         const int lb = v.indexmin();
         const dvar_matrix a = block(v, lb, r0(v), r0(v), 2, 3);
         const dvar_matrix b = block(v, lb + 6, r0(v), r0(v) - 1, 2, 3);
         return total(tensor_prod(a, b), r0(v), r0(v), 2, 2);
       },
       point(12),
       [](P p) {
         // z(i, j) = sum_k a(k, i) b(k, j): a's columns 0..1, b's columns 1..2.
         return product_gradient(p, transpose(columns(dense(p, 0, 2, 3), 0, 2)),
                                 columns(dense(p, 6, 2, 3), 1, 2), matrix_weights(2, 2));
       }},
  };
}

class MatrixProductGradients : public with_stack_sizes {};

// The whole table runs once for each pair of stack sizes the suite is instantiated with, so a case
// added to product_cases is covered under all of them without further code.
TEST_P(MatrixProductGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_cases_agree(product_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, MatrixProductGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// ---- known values --------------------------------------------------------------------

dvar_matrix variable_matrix(int rlb, int clb, const std::vector<std::vector<double>>& rows) {
  // The column range comes from the first row, so rows must not be empty and no later row may be
  // longer than the first. Values go in through elem_value as plain doubles, which records nothing
  // and leaves the counts in the tests below undisturbed.
  dvar_matrix M(rlb, rlb + static_cast<int>(rows.size()) - 1, clb,
                clb + static_cast<int>(rows[0].size()) - 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c)
      M.elem_value(rlb + static_cast<int>(r), clb + static_cast<int>(c)) = rows[r][c];
  }
  return M;
}
dvar_vector variable_vector(int lb, const std::vector<double>& x) {
  dvar_vector v(lb, lb + static_cast<int>(x.size()) - 1);
  for (size_t k = 0; k < x.size(); ++k) v.elem_value(lb + static_cast<int>(k)) = x[k];
  return v;
}

// The bounds use ASSERT, which leaves this function at once, so elements are not read from a
// result of another range. Values are compared exactly, which holds because the tests use small
// integers that doubles represent without rounding.
void expect_values(const dvar_vector& z, int lb, const std::vector<double>& expected) {
  ASSERT_EQ(z.indexmin(), lb);
  ASSERT_EQ(z.indexmax(), lb + static_cast<int>(expected.size()) - 1);
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(z.elem_value(lb + static_cast<int>(k)), expected[k]) << "element " << k;
}
void expect_values(const dvar_matrix& z, int rlb, int clb,
                   const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(z.rowmin(), rlb);
  ASSERT_EQ(z.rowmax(), rlb + static_cast<int>(expected.size()) - 1);
  for (size_t r = 0; r < expected.size(); ++r) {
    const int i = rlb + static_cast<int>(r);
    // Each row's range is asserted before its cells are read, since a result could have the right
    // row count and still hold a row of another length.
    ASSERT_EQ(z.elem(i).indexmin(), clb);
    ASSERT_EQ(z.elem(i).indexmax(), clb + static_cast<int>(expected[r].size()) - 1);
    for (size_t c = 0; c < expected[r].size(); ++c) {
      const int j = clb + static_cast<int>(c);
      EXPECT_EQ(z.elem_value(i, j), expected[r][c]) << "element " << r << ", " << c;
    }
  }
}
// The reshapings of constant vectors return a dmatrix, which has no variable cells to read through
// elem_value, so this overload reads the doubles directly.
void expect_values(const dmatrix& z, int rlb, int clb,
                   const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(z.rowmin(), rlb);
  ASSERT_EQ(z.rowmax(), rlb + static_cast<int>(expected.size()) - 1);
  for (size_t r = 0; r < expected.size(); ++r) {
    const int i = rlb + static_cast<int>(r);
    ASSERT_EQ(z.elem(i).indexmin(), clb);
    ASSERT_EQ(z.elem(i).indexmax(), clb + static_cast<int>(expected[r].size()) - 1);
    for (size_t c = 0; c < expected[r].size(); ++c)
      EXPECT_EQ(z.elem(i).elem(clb + static_cast<int>(c)), expected[r][c])
          << "element " << r << ", " << c;
  }
}

// Worked by hand: x M starts with 1*1 + 2*4 = 9, M y is 1 - 3 and 4 - 6, and M N starts with 1*1 +
// 2*0 + 3*2 = 7. The variable and constant forms must agree on the same numbers.
TEST(MatrixProductValues, SmallProductsGiveTheirKnownValues) {
  gradient_structure engine;
  const dvar_matrix M = variable_matrix(1, 1, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix C = value(M);
  const dvar_vector x = variable_vector(1, {1, 2});
  const dvar_vector y = variable_vector(1, {1, 0, -1});
  expect_values(x * M, 1, {9, 12, 15});
  expect_values(x * C, 1, {9, 12, 15});
  expect_values(value(x) * M, 1, {9, 12, 15});
  expect_values(M * y, 1, {-2, -2});
  expect_values(C * y, 1, {-2, -2});
  expect_values(M * value(y), 1, {-2, -2});
  const dvar_matrix N = variable_matrix(1, 1, {{1, 0}, {0, 1}, {2, -1}});
  expect_values(M * N, 1, 1, {{7, -1}, {16, -1}});
  expect_values(M * value(N), 1, 1, {{7, -1}, {16, -1}});
  expect_values(C * N, 1, 1, {{7, -1}, {16, -1}});
  expect_values(trans(M), 1, 1, {{1, 4}, {2, 5}, {3, 6}});
  // a' b for a = b = {{1, 2}, {3, 4}}.
  const dvar_matrix a = variable_matrix(1, 1, {{1, 2}, {3, 4}});
  // Column i of the first operand is multiplied with column j of the second: 1*1 + 3*3 = 10, 1*2 +
  // 3*4 = 14 and 2*2 + 4*4 = 20.
  expect_values(tensor_prod(a, a), 1, 1, {{10, 14}, {14, 20}});
}

TEST(MatrixProductValues, OneByOneProductPassesEachFactorTheOther) {
  gradient_structure engine;
  recorded_function f = [](V v) {
    const dvar_matrix x = block(v, v.indexmin(), 1, 1, 1, 1);
    const dvar_matrix m = block(v, v.indexmin() + 1, 1, 1, 1, 1);
    return dvariable((x * m)(1, 1));
  };
  // The factors 3 and 5 differ on purpose: the derivative by x is m = 5 and by m is x = 3, so a
  // routine that handed each factor its own value would give {3, 5} and fail.
  EXPECT_EQ(unrecorded_value(f, make_point(1, {3, 5})), 15.0);
  expect_gradient_agrees("x m, 1 by 1", f, make_point(1, {3, 5}), {5, 3}, 1e-15);
}

// ---- what is recorded ----------------------------------------------------------------

// Runs op and expects it to push exactly one entry naming routine.
void expect_one_entry(const char* name, const std::function<void()>& op, void (*routine)()) {
  // ptr stands at the next free entry, so the address kept here is where op's first entry will be
  // written, and before->func can be read afterwards. This relies on the stack not being written
  // out while op runs.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  op();
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1) << name;
  EXPECT_EQ(before->func, routine) << name;
}

TEST(MatrixProductRecord, EachWholeFormPushesOneEntryNamingItsRoutine) {
  gradient_structure engine;
  // Ranges are chosen to fit every pairing below: M has rows 0..1 and columns 2..4, N has rows
  // 2..4, x runs over 0..1 and y over 2..4. Building z from the returned result must itself record
  // nothing, or the count of one would fail.
  const dvar_matrix M = variable_matrix(0, 2, {{1, 2, 3}, {4, 5, 6}});
  const dvar_matrix N = variable_matrix(2, -1, {{1, 0}, {0, 1}, {2, -1}});
  const dmatrix C = value(M);
  const dmatrix D = value(N);
  const dvar_vector x = variable_vector(0, {1, 2});
  const dvar_vector y = variable_vector(2, {1, 0, -1});
  expect_one_entry(
      "x M", [&] { dvar_vector z = x * M; }, dvdm_prod);
  expect_one_entry(
      "x C", [&] { dvar_vector z = x * C; }, dvcm_prod);
  expect_one_entry(
      "M y", [&] { dvar_vector z = M * y; }, dmdv_prod);
  expect_one_entry(
      "C y", [&] { dvar_vector z = C * y; }, cmdv_prod);
  expect_one_entry(
      "M c", [&] { dvar_vector z = M * value(y); }, dmcv_prod);
  expect_one_entry(
      "M N", [&] { dvar_matrix z = M * N; }, dmdm_prod);
  expect_one_entry(
      "M D", [&] { dvar_matrix z = M * D; }, dmcm_prod);
  expect_one_entry(
      "C N", [&] { dvar_matrix z = C * N; }, cmdm_prod);
  expect_one_entry(
      "trans", [&] { dvar_matrix t = trans(M); }, dfmattrans);
  // The constant vector times a variable matrix: per column, the sum set to
  // 0, a product and a sum for each row, then the assignment.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  { dvar_vector z = value(x) * M; }
  // Three columns of 1 + 2 * 2 + 1 = 6 entries make 18, against the single entry of the other
  // forms.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 3 * (1 + 2 * 2 + 1));
}

TEST(MatrixProductRecord, ConstantMatrixFormsSaveNoValuesOfTheVector) {
  gradient_structure engine;
  const dvar_matrix M = variable_matrix(1, 1, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix C = value(M);
  const dvar_vector x = variable_vector(1, {1, 2});
  // M's values: per row its three values and its position; M's position: per
  // row two ints and a pointer, then the row range.
  const std::size_t matrix_values = 2 * (3 * sizeof(double) + position_bytes);
  // If position_bytes is 16, matrix_values is 2 * (24 + 16) = 80 bytes and matrix_position is 32 +
  // 8 = 40 with 4-byte ints.
  const std::size_t matrix_position = 2 * position_bytes + 2 * sizeof(int);
  unsigned int offset = gradient_structure::fp->offset;
  { dvar_vector z = x * M; }
  // The sum is x's two values and its position, the matrix's values and position, the result's
  // position, and the markers. The growth of offset measures this only while the buffer is not
  // written out in between.
  EXPECT_EQ(gradient_structure::fp->offset - offset, 2 * sizeof(double) + position_bytes +
                                                         matrix_values + matrix_position +
                                                         position_bytes + marker_bytes(24));
  offset = gradient_structure::fp->offset;
  { dvar_vector z = x * C; }
  // Against the variable form the two doubles of x are gone, because the derivative by x needs
  // only the matrix. The matrix's values and position are still saved, and the markers take a
  // different length.
  EXPECT_EQ(gradient_structure::fp->offset - offset,
            position_bytes + matrix_values + matrix_position + position_bytes + marker_bytes(20));
}

TEST(MatrixProductRecord, RecordingOffComputesValuesAndPushesNothing) {
  gradient_structure engine;
  const dvar_matrix M = variable_matrix(1, 1, {{1, 2, 3}, {4, 5, 6}});
  const dvar_matrix N = variable_matrix(1, 1, {{1, 0}, {0, 1}, {2, -1}});
  const dvar_vector x = variable_vector(1, {1, 2});
  // Both positions are taken after the operands are built and before recording is switched off, so
  // the final comparisons cover the products and the transpose alone.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int offset = gradient_structure::fp->offset;
  gradient_structure::set_NO_DERIVATIVES();
  expect_values(x * M, 1, {9, 12, 15});
  expect_values(M * N, 1, 1, {{7, -1}, {16, -1}});
  expect_values(value(M) * N, 1, 1, {{7, -1}, {16, -1}});
  expect_values(trans(M), 1, 1, {{1, 4}, {2, 5}, {3, 6}});
  // The two checks are separate because a routine could save values to the buffer without pushing
  // an entry, which would put later reverse reads out of step.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, offset);
}

TEST(MatrixProductRecord, OperandsWithoutRowsGiveEmptyResults) {
  gradient_structure engine;
  // Default construction gives operands with no rows or elements at all. The products must return
  // an equally empty result and not stop on a bounds check or read a first row that does not
  // exist.
  const dvar_matrix none;
  const dvar_vector empty;
  EXPECT_EQ((empty * none).size(), 0);
  EXPECT_EQ((none * empty).size(), 0);
  EXPECT_TRUE(!(none * none));
  EXPECT_TRUE(!trans(none));
  EXPECT_EQ(VEC(none).size(), 0);
}

// ---- shapes of the reshapings ------------------------------------------------------

TEST(MatrixReshaping, ShapesFollowTheOperands) {
  gradient_structure engine;
  dvar_matrix ragged(3, 4, 0, 1);
  // The constructor makes all rows alike, so row 4 is released and allocated again with the range
  // -1..1. Row 3 then holds 1, 2 and row 4 holds 3, 4, 5, and VEC strings them together from index
  // 1, whatever the rows' own origins.
  ragged.elem(4).deallocate();
  ragged.elem(4).allocate(-1, 1);
  for (int j = 0; j <= 1; ++j) ragged.elem_value(3, j) = 1 + j;
  for (int j = -1; j <= 1; ++j) ragged.elem_value(4, j) = 4 + j;
  expect_values(VEC(ragged), 1, {1, 2, 3, 4, 5});

  const dvar_vector v = variable_vector(0, {1, 2, 3, 4, 5, 6});
  // The vector starts at 0 but the matrix starts at (1, 1). Its elements fill the matrix row by
  // row, so the same six values break after 3 or after 2 depending on the column count.
  expect_values(MAT(v, 2, 3), 1, 1, {{1, 2, 3}, {4, 5, 6}});
  expect_values(MAT(v, 3, 2), 1, 1, {{1, 2}, {3, 4}, {5, 6}});

  // Columns from 0 give a transpose whose rows start at 0.
  const dvar_matrix M = variable_matrix(2, 0, {{1, 2, 3}, {4, 5, 6}});
  expect_values(trans(M), 0, 2, {{1, 4}, {2, 5}, {3, 6}});

  const dvar_vector w = variable_vector(-2, {7, 8});
  // The vector's range -2..-1 is kept along its own direction, as rows for a column and as columns
  // for a row; the other direction gets the single index 1. The constant vectors must give the
  // same shapes.
  expect_values(column_vector(w), -2, 1, {{7}, {8}});
  expect_values(row_vector(w), 1, -2, {{7, 8}});
  expect_values(column_vector(value(w)), -2, 1, {{7}, {8}});
  expect_values(row_vector(value(w)), 1, -2, {{7, 8}});
}

TEST(MatrixReshaping, MatOfAMismatchedVectorWarnsAndGivesZeros) {
  gradient_structure engine;
  const dvar_vector v = variable_vector(1, {1, 2, 3, 4, 5});
  ::testing::internal::CaptureStderr();
  // Five elements cannot fill 2 x 3 = 6 cells. Unlike the bounds errors below this does not end
  // the run: MAT writes a warning to stderr and returns a matrix of the requested shape filled
  // with 0.
  const dvar_matrix z = MAT(v, 2, 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            " Vector and Matrix sizes don't match in function MAT\n");
  expect_values(z, 1, 1, {{0, 0, 0}, {0, 0, 0}});
}

// ---- failures ----------------------------------------------------------------------------

TEST(MatrixProductFailures, FactorsWithOtherBoundsEndTheRun) {
  gradient_structure engine;
  const dvar_matrix M = variable_matrix(1, 1, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix C = value(M);
  // This vector has as many elements as M has rows, but covers 0..1 where the rows are 1..2, so it
  // shows that bounds are compared and not just lengths. The other vector, 1..2, is too short for
  // M's columns 1..3.
  const dvar_vector x01 = variable_vector(0, {1, 2});
  const dvar_vector x12 = variable_vector(1, {1, 2});
  EXPECT_FATAL(x01 * M, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_vector& x,_CONST "
               "dvar_matrix& m)\n");
  EXPECT_FATAL(x01 * C, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_vector& x,_CONST "
               "dmatrix& m)\n");
  EXPECT_FATAL(value(x01) * M, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dvector& x,_CONST "
               "dvar_matrix& m)\n");
  const char* const matrix_column =
      " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_matrix& m,_CONST dvar_vector& "
      "x)\n";
  EXPECT_FATAL(M * x12, 21, matrix_column);
  EXPECT_FATAL(M * value(x12), 21, matrix_column);
  EXPECT_FATAL(C * x12, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dmatrix& m,_CONST "
               "dvar_vector& x)\n");
  // Columns 1..3 against rows 0..2: three each, still a mismatch.
  const dvar_matrix N = variable_matrix(0, 1, {{1, 0}, {0, 1}, {2, -1}});
  EXPECT_FATAL(
      M * N, 21,
      " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dmatrix& m)\n");
  EXPECT_FATAL(
      M * value(N), 21,
      " Incompatible array bounds in dmatrix  operator * (_CONST dvar_matrix& x,_CONST dmatrix& m)\n");
  // The three matrix products end with the same code but with texts that differ in the operand
  // types, so the expected strings cannot be exchanged.
  EXPECT_FATAL(
      C * N, 21,
      " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dvar_matrix& m)\n");
}

// A ragged operand whose shorter row the product would read past.
TEST(MatrixProductFailures, ShorterRowsEndTheRunBeforeAnythingIsRead) {
  gradient_structure engine;
  dvar_matrix short_second(1, 2, 1, 3);
  short_second.initialize();
  // Row 2 is cut to columns 1..2 while row 1 keeps 1..3. The column range taken from the first row
  // thus promises an element that the second row lacks. The new row is given no values, as every
  // use below is expected to stop.
  short_second.elem(2).deallocate();
  short_second.elem(2).allocate(1, 2);
  const dvar_vector x = variable_vector(1, {1, 2});
  const dvar_vector y = variable_vector(1, {1, 2, 3});
  EXPECT_FATAL(x * short_second, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_vector& x,_CONST "
               "dvar_matrix& m)\n");
  EXPECT_FATAL(short_second * y, 21,
               " Incompatible array bounds in dvar_vector  operator * (_CONST dvar_matrix& m,_CONST "
               "dvar_vector& x)\n");
  EXPECT_FATAL(trans(short_second), 21,
               " Incompatible array bounds in dvar_matrix trans(_CONST dvar_matrix& m)\n");
  // As the right factor, then as the left one (the rows' dot product fails).
  const dvar_matrix left = variable_matrix(1, 1, {{1, 2}, {3, 4}});
  // The left factor's columns 1..2 match the row range 1..2, so the short row is the only reason
  // left for this to fail.
  EXPECT_FATAL(
      left * short_second, 21,
      " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dmatrix& m)\n");
  // Its rows 1..3 match the first row of the left factor, so the outer bounds check passes and the
  // failure comes later, in the dot product with the short second row. That is why the code is 1
  // and the text another one.
  const dvar_matrix right = variable_matrix(1, 1, {{1}, {2}, {3}});
  const char* const row_dot =
      "Index bounds do not match in dvector operator * (_CONST dvector&,_CONST dvector&)\n";
  EXPECT_FATAL(short_second * right, 1, row_dot);
  EXPECT_FATAL(short_second * value(right), 1, row_dot);
  EXPECT_FATAL(value(short_second) * right, 1, row_dot);
}

TEST(MatrixProductFailures, TensorProductNeedsRowsInsideColumnsAndOneRowRange) {
  gradient_structure engine;
  // Its rows 1..3 reach beyond its columns 1..2, so a result over the row range would need a
  // column 3 that is not there, and the check ends the run with code 21.
  const dvar_matrix tall = variable_matrix(1, 1, {{1, 2}, {3, 4}, {5, 6}});
  const dvar_matrix square = variable_matrix(1, 1, {{1, 2}, {3, 4}});
  // Rows 2..3 lie inside columns 1..3, so this operand meets the first condition. Its rows still
  // differ from the 1..2 of the square one, and the failure comes from the product of two columns,
  // with that operator's text and code 1.
  const dvar_matrix shifted = variable_matrix(2, 1, {{1, 2, 3}, {3, 4, 5}});
  EXPECT_FATAL(tensor_prod(tall, tall), 21,
               " Incompatible array bounds in dvar_matrix tensor_prod(_CONST dvar_matrix& a,_CONST "
               "dvar_matrix& b)\n");
  EXPECT_FATAL(
      tensor_prod(square, shifted), 1,
      "Incompatible bounds in prevariable operator * (_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n");
}

#ifdef MORVIL_SAFE_BUILD
// Each routine verifies the marker its forward step saved last; one that
// meets another item stops the run there.
TEST(MatrixProductFailures, ARoutineReadingOutOfStepStopsAtItsLastMarker) {
  gradient_structure engine;
  const dvar_matrix M = variable_matrix(1, 1, {{1, 2}, {3, 4}});
  const dvar_vector x = variable_vector(1, {1, 2});
  // One forward step with the routine that undoes it, and the name of the marker that routine
  // checks first. Because the saved items are read back in reverse, this is the last marker the
  // forward step wrote.
  struct marker_case {
    const char* marker;
    std::function<void()> record;
    void (*routine)();
  };
  // The matrix is 2 x 2 and the vector has the range 1..2, so the same two operands fit on either
  // side of every product. The lambdas refer to these locals and must not outlive them.
  const std::vector<marker_case> cases = {
      {"PLACE1", [&] { dvar_vector z = x * M; }, dvdm_prod},
      {"PLACE1", [&] { dvar_vector z = x * value(M); }, dvcm_prod},
      {"PLACE1", [&] { dvar_vector z = M * x; }, dmdv_prod},
      {"PLACE1", [&] { dvar_vector z = value(M) * x; }, cmdv_prod},
      {"PLX", [&] { dvar_vector z = M * value(x); }, dmcv_prod},
      {"TEST6", [&] { dvar_matrix z = M * M; }, dmdm_prod},
      {"TEST6", [&] { dvar_matrix z = M * value(M); }, dmcm_prod},
      {"TEST6", [&] { dvar_matrix z = value(M) * M; }, cmdm_prod},
      {"vv", [&] { dvar_matrix t = trans(M); }, dfmattrans},
  };
  for (const marker_case& c : cases) {
    c.record();
    // An extra marker now lies above the ones of the forward step, so the routine meets "zz" where
    // it expects its own marker and must stop with that marker's name in the message.
    save_identifier_string("zz");
    EXPECT_FATAL(c.routine(), 1, std::string("Error reading stack identifer for ") + c.marker + "\n");
    // This takes the extra marker off again, which works only because the stopped run leaves the
    // buffer position of this process as it was. The next case then records on top of what the
    // previous one saved.
    verify_identifier_string("zz");
  }
}
#endif

}  // namespace
