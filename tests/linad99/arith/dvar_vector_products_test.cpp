// Dot product, outer products and empirical second moments: every form's
// gradient against its formula and central differences (origins 0 and 3,
// operands sharing cells, temporaries reusing arena cells, stacks small
// enough to spill), the values the operations are known to give, what each
// form records, and the failure paths.
#include <fvar.hpp>

#include <functional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "vector_matrix_cases.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;
using namespace vector_matrix_cases;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// The arguments after v are the first index read, the first index of the result and the number of
// elements, so this takes all of v and keeps its numbering.
dvar_vector all_of(V v) { return operand(v, v.indexmin(), v.indexmin(), v.size()); }

// The gradient of matrix_weighted_sum(outer_prod(x, y)) with x = p[0..nx),
// y = p[nx..): dF/dx_i = sum_j w_ij y_j, dF/dy_j = sum_i w_ij x_i.
std::vector<double> outer_gradient(P p, int nx) {
  // The rest of p belongs to y: five values with nx = 2 leave ny = 3.
  const int ny = static_cast<int>(p.size()) - nx;
  // The zero start matters because both halves of g are built up by addition in the loop.
  std::vector<double> g(p.size(), 0.0);
  // One pass fills both halves. Each weight w_ij is used twice, once times y_j for x_i and once
  // times x_i for y_j, since element (i, j) of the product is x_i * y_j.
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      g[i] += matrix_weight(i, j) * p[nx + j];
      g[nx + j] += matrix_weight(i, j) * p[i];
    }
  }
  return g;
}

// The gradient of matrix_weighted_sum(C), C the second moments of the matrix
// whose row r holds ncols[r] of p's values (row order) under a first row of
// nc columns: dF/dm_rj = (1/n) sum_k (w_jk + w_kj) m_rk over present pairs.
std::vector<double> covariance_gradient(P p, const std::vector<int>& ncols, int nc,
                                        const std::function<bool(int, int)>& present) {
  // The divisor is the number of rows, whatever is missing from them, so an absent element lowers
  // the sum but not n.
  const int n = static_cast<int>(ncols.size());
  std::vector<double> g(p.size(), 0.0);
  int start = 0;
  for (int r = 0; r < n; ++r) {
    // Values of a row beyond the first nc columns take no part, and a row shorter than nc ends the
    // loops early, so a column it lacks is never read from p.
    const int len = ncols[r] < nc ? ncols[r] : nc;
    for (int j = 0; j < len; ++j) {
      // An absent element keeps the gradient 0 it was given at the start, as no element of C
      // depends on it.
      if (!present(r, j)) continue;
      for (int k = 0; k < len; ++k) {
        if (!present(r, k)) continue;
        // m_rj enters C(j, k) and C(k, j), hence the two weights. At k = j the sum is 2 * w_jj *
        // m_rj / n, the slope of the square m_rj * m_rj, so the diagonal needs no case of its own.
        g[start + j] += (matrix_weight(j, k) + matrix_weight(k, j)) * p[start + k] / n;
      }
    }
    // The step is the full row length and not len, because p also holds the values beyond column
    // nc and the next row begins after them.
    start += ncols[r];
  }
  return g;
}

// Rows lb..lb+2 over columns lb+1..lb+2, so row and column numbers differ.
const std::vector<int> three_by_two = {2, 2, 2};

// The mask of the masked cases: row 1's second column and row 2's first are
// missing.
bool mask_present(int r, int c) { return !((r == 1 && c == 1) || (r == 2 && c == 0)); }

// The flags are the reverse of mask_present: 1 marks a missing element and 0 a present one. Rows
// and columns have separate origins so that the mask can be given the same bounds as the matrix it
// goes with.
imatrix mask_over(int rlb, int clb) {
  imatrix missing(rlb, rlb + 2, clb, clb + 1);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 2; ++c) missing(rlb + r, clb + c) = mask_present(r, c) ? 0 : 1;
  }
  return missing;
}

// The outer_prod(a, v) case uses the first two of these and the outer_prod(v, a) case all three;
// the formulas read them from here so that operation and expectation cannot drift apart.
const double constants[] = {0.5, -2.0, 1.25};

// Each case holds a name, the recorded function, the point and the gradient formula. The functions
// index from v.indexmin(), as the origin changes between runs, while the formulas index p and g
// from 0.
std::vector<gradient_case> product_cases() {
  const std::vector<double> six = {1.5, -2.0, 0.5, 3.0, 0.25, -1.0};
  return {
      {"x . y", [](V v) { return first_half(v) * second_half(v); }, six,
       [](P p) {
         std::vector<double> g(6);
         // Each operand's slope is the other operand. At six, x = (1.5, -2, 0.5) and y = (3, 0.25,
         // -1), so g is (3, 0.25, -1, 1.5, -2, 0.5).
         for (int k = 0; k < 3; ++k) {
           g[k] = p[k + 3];
           g[k + 3] = p[k];
         }
         return g;
       }},
      {"x . x, one vector for both operands",
       [](V v) {
         // The named vector makes both operands the same object, so the reverse step has to add
         // two contributions into the same cells. Overwriting instead of adding would give p[k]
         // and not 2 * p[k].
         dvar_vector x = all_of(v);
         return x * x;
       },
       {1.5, -2.0, 0.5},
       [](P p) {
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = 2 * p[k];
         return g;
       }},
      {"two dot products whose operands are freed in turn",
       [](V v) {
         // The halves are temporaries that end with their statement, so those of the next
         // statement may take over the same cells. The gradient is right only if the reverse sweep
         // works from what each operation saved and not from what the cells hold at the end.
         dvariable s = first_half(v) * second_half(v);
         s += first_half(v) * first_half(v);
         return s;
       },
       six,
       [](P p) {
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           // The first half appears in both products: y_k from the first and 2 * x_k from the
           // second. For k = 0 that is 3 + 2 * 1.5 = 6. The second half appears only in the first
           // product.
           g[k] = p[k + 3] + 2 * p[k];
           g[k + 3] = p[k];
         }
         return g;
       }},
      {"outer_prod(x, y), y numbered from one further up",
       [](V v) {
         // x takes two values from lb on, and y the next three, renumbered to start at lb + 1.
         // With rows and columns numbered differently, a mix-up of the two origins shows.
         const int lb = v.indexmin();
         return matrix_weighted_sum(outer_prod(operand(v, lb, lb, 2), operand(v, lb + 2, lb + 1, 3)));
       },
       {1.5, -2.0, 0.5, 3.0, -1.0}, [](P p) { return outer_gradient(p, 2); }},
      {"outer_prod(x, x), one vector for both operands",
       [](V v) { return matrix_weighted_sum(outer_prod(all_of(v), all_of(v))); },
       {1.5, -2.0, 0.5},
       [](P p) {
         std::vector<double> g(3, 0.0);
         for (int i = 0; i < 3; ++i) {
           for (int j = 0; j < 3; ++j) {
             // Both factors come from the same p, so each weight is credited to p[i] and to p[j].
             // On the diagonal the two additions meet in one element and give 2 * w_ii * p[i].
             g[i] += matrix_weight(i, j) * p[j];
             g[j] += matrix_weight(i, j) * p[i];
           }
         }
         return g;
       }},
      {"outer_prod(a, v), a constant",
       [](V v) {
         // The constant starts one below v, again to keep row and column numbers apart; at origin
         // 0 its indices are -1 and 0.
         const dvector a = make_point(v.indexmin() - 1, {constants[0], constants[1]});
         return matrix_weighted_sum(outer_prod(a, all_of(v)));
       },
       {1.5, -2.0, 0.5},
       [](P) {
         std::vector<double> g(3, 0.0);
         for (int i = 0; i < 2; ++i) {
           // Only v is variable, so g has three elements and the two constants appear as factors:
           // g[j] = w_0j * 0.5 + w_1j * (-2).
           for (int j = 0; j < 3; ++j) g[j] += matrix_weight(i, j) * constants[i];
         }
         return g;
       }},
      {"outer_prod(v, a), a constant",
       [](V v) {
         // Here the constant gives the columns and starts two above v's first index, so the
         // product has two rows of three columns.
         const dvector a = make_point(v.indexmin() + 2, {constants[0], constants[1], constants[2]});
         return matrix_weighted_sum(outer_prod(all_of(v), a));
       },
       {1.5, -2.0},
       [](P) {
         std::vector<double> g(2, 0.0);
         for (int i = 0; i < 2; ++i) {
           // The sum runs over the columns this time, because v numbers the rows: each v_i is
           // multiplied by all three constants.
           for (int j = 0; j < 3; ++j) g[i] += matrix_weight(i, j) * constants[j];
         }
         return g;
       }},
      {"empirical_covariance(m)",
       [](V v) {
         const int lb = v.indexmin();
         return matrix_weighted_sum(empirical_covariance(matrix_of(v, lb, lb, lb + 1, three_by_two)));
       },
       six,
       [](P p) { return covariance_gradient(p, three_by_two, 2, [](int, int) { return true; }); }},
      {"empirical_covariance(m, missing)",
       [](V v) {
         // Matrix and mask are given the same row origin lb and column origin lb + 1, so that
         // element and flag are found under the same index pair.
         const int lb = v.indexmin();
         return matrix_weighted_sum(empirical_covariance(matrix_of(v, lb, lb, lb + 1, three_by_two),
                                                         mask_over(lb, lb + 1)));
       },
       six, [](P p) { return covariance_gradient(p, three_by_two, 2, mask_present); }},
      {"empirical_covariance of ragged rows: what a shorter row lacks is absent",
       [](V v) {
         // The columns start at lb - 1, and the eight values split as 3, 2 and 3, so the rows
         // begin at p[0], p[3] and p[5].
         const int lb = v.indexmin();
         return matrix_weighted_sum(empirical_covariance(matrix_of(v, lb, lb, lb - 1, {3, 2, 3})));
       },
       {1.5, -2.0, 0.5, 3.0, 0.25, -1.0, 2.0, 0.75},
       [](P p) {
         // For row 1 the predicate restates what its length already enforces: len is 2 there, so
         // column 2 is not asked about. The sums are still divided by all three rows.
         return covariance_gradient(p, {3, 2, 3}, 3, [](int r, int c) { return !(r == 1 && c == 2); });
       }},
  };
}

// The class adds nothing to with_stack_sizes. Its own name is what TEST_P and the instantiation
// below need to form a separate suite.
class ProductGradients : public with_stack_sizes {};

TEST_P(ProductGradients, EveryFormAgreesWithFormulaAndDifferences) {
  // The table is built afresh for each stack size, and a failing case is one of several inside a
  // single test.
  expect_cases_agree(product_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, ProductGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// ---- known values --------------------------------------------------------------

void expect_matrix(const dvar_matrix& M, int rlb, int clb,
                   const std::vector<std::vector<double>>& expected) {
  // The ranges are asserted before elements are read, as the loop would otherwise index outside M.
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(M.rowmin(), rlb);
  ASSERT_EQ(M.rowmax(), rlb + static_cast<int>(expected.size()) - 1);
  for (size_t r = 0; r < expected.size(); ++r) {
    const dvar_vector& row = M.elem(rlb + static_cast<int>(r));
    ASSERT_EQ(row.indexmin(), clb);
    ASSERT_EQ(row.indexmax(), clb + static_cast<int>(expected[r].size()) - 1);
    for (size_t c = 0; c < expected[r].size(); ++c) {
      EXPECT_DOUBLE_EQ(row.elem_value(clb + static_cast<int>(c)), expected[r][c])
          << "element " << r << ", " << c;
    }
  }
}

TEST(ProductValues, DotProductOfOneTwoThreeAndFourFiveSix) {
  gradient_structure engine;
  recorded_function dot = [](V v) { return first_half(v) * second_half(v); };
  // 1*4 + 2*5 + 3*6 = 4 + 10 + 18 = 32. Products and sums of small integers are exact in double,
  // so plain equality is right here.
  EXPECT_EQ(unrecorded_value(dot, make_point(1, {1, 2, 3, 4, 5, 6})), 32.0);
  expect_gradient_agrees("(1,2,3).(4,5,6)", dot, make_point(1, {1, 2, 3, 4, 5, 6}), {4, 5, 6, 1, 2, 3},
                         1e-15);
}

TEST(ProductValues, OuterProductOfOneTwoAndThreeFourFive) {
  gradient_structure engine;
  // The plain sum of the elements: (3+4+5, 3+4+5) for x and (1+2, 1+2, 1+2) for y.
  // Checked first: a sweep replays whatever the engine recorded before it.
  recorded_function summed = [](V v) {
    // Elements 1 and 2 of v become x, and elements 3 to 5 become y renumbered from 1.
    return sum(outer_prod(operand(v, 1, 1, 2), operand(v, 3, 1, 3)));
  };
  expect_gradient_agrees("sum(outer_prod)", summed, make_point(1, {1, 2, 3, 4, 5}),
                         {12, 12, 3, 3, 3}, 1e-15);
  dvar_vector x(1, 2), y(1, 3);
  for (int i = 1; i <= 2; ++i) x.elem_value(i) = i;
  for (int j = 1; j <= 3; ++j) y.elem_value(j) = j + 2.0;
  expect_matrix(outer_prod(x, y), 1, 1, {{3, 4, 5}, {6, 8, 10}});
  const dvector a = make_point(1, {1, 2});
  expect_matrix(outer_prod(a, y), 1, 1, {{3, 4, 5}, {6, 8, 10}});
  // Changing the order of the operands transposes the result: y now numbers three rows and a two
  // columns, so row 1 is (3*1, 3*2).
  expect_matrix(outer_prod(y, a), 1, 1, {{3, 6}, {4, 8}, {5, 10}});
}

TEST(ProductValues, SecondMomentsOfTwoRowsAreNotCentred) {
  gradient_structure engine;
  dvar_matrix m(1, 2, 1, 2);
  const double values[2][2] = {{1, 2}, {3, 4}};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) m.elem_value(i, j) = values[i - 1][j - 1];
  }
  // C(1,1) = (1*1 + 3*3) / 2 = 5, C(1,2) = (1*2 + 3*4) / 2 = 7 and C(2,2) = (2*2 + 4*4) / 2 = 10.
  // Taken about the column means 2 and 3, every element would be 1 instead.
  expect_matrix(empirical_covariance(m), 1, 1, {{5, 7}, {7, 10}});
  // Element (2, 2) missing: row 2 adds only its 3 * 3 to C(1, 1); all is still halved.
  imatrix missing(1, 2, 1, 2);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) missing(i, j) = 0;
  }
  missing(2, 2) = 1;
  // Without the 4, C(1,2) keeps only 1*2 and C(2,2) only 2*2 from row 1, which gives 2 / 2 = 1 and
  // 4 / 2 = 2.
  expect_matrix(empirical_covariance(m, missing), 1, 1, {{5, 1}, {1, 2}});
}

// ---- what is recorded ------------------------------------------------------------

TEST(ProductRecord, EachWholeFormPushesOneEntryAndItsSavedItems) {
  gradient_structure engine;
  dvar_vector x(1, 3), y(1, 3);
  for (int i = 1; i <= 3; ++i) {
    x.elem_value(i) = i;
    y.elem_value(i) = 2.0 * i;
  }
  // ptr stands at the slot the next entry will take, so before + 1 after an operation means
  // exactly one push.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  unsigned int offset = gradient_structure::fp->offset;
  {
    dvariable z = x * y;
    EXPECT_EQ(value(z), 28.0);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1) << "dot";
    // The six doubles are the three values of x and the three of y. Both are needed because each
    // is the other's slope in the reverse sweep.
    EXPECT_EQ(gradient_structure::fp->offset - offset,
              6 * sizeof(double) + 2 * position_bytes + sizeof(void*) + marker_bytes(8))
        << "dot";
  }
  // Both baselines are read again before each form, since the previous one has moved the entry
  // pointer and the saved-item offset.
  before = gradient_structure::GRAD_STACK1->ptr;
  offset = gradient_structure::fp->offset;
  {
    dvar_matrix M = outer_prod(x, y);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1) << "outer_prod";
    // M's position: per row two ints and a pointer, then the row range.
    EXPECT_EQ(gradient_structure::fp->offset - offset,
              3 * position_bytes + 2 * sizeof(int) + 6 * sizeof(double) + 2 * position_bytes +
                  marker_bytes(4))
        << "outer_prod";
  }
  // The constant forms are a scalar product and an assignment per element.
  before = gradient_structure::GRAD_STACK1->ptr;
  offset = gradient_structure::fp->offset;
  {
    dvar_matrix M = outer_prod(make_point(1, {1, 2}), y);
    // Two constants by three variables make six elements, and two entries for each make 12.
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 12) << "outer_prod(a, v)";
    // Nothing goes to the saved items here: the offset stays where it was, and the entries alone
    // carry these operations.
    EXPECT_EQ(gradient_structure::fp->offset, offset) << "outer_prod(a, v)";
  }
  // The second moments: C's recorded zeroing, then the operation's own entry.
  before = gradient_structure::GRAD_STACK1->ptr;
  {
    dvar_matrix m(1, 2, 1, 2);
    m.initialize();
    // The count starts after m.initialize(), so that anything the zeroing of m records is left out
    // of it.
    const grad_stack_entry* start = gradient_structure::GRAD_STACK1->ptr;
    dvar_matrix C = empirical_covariance(m);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, start + 2) << "empirical_covariance";
    // start[0] is the zeroing of C and start[1] the operation itself. The reverse sweep meets them
    // in the opposite order, so C's adjoints are used before the step for the zeroing runs.
    EXPECT_EQ(start[1].func, &dfempirical_covarv);
  }
}

TEST(ProductRecord, RecordingOffComputesValuesAndPushesNothing) {
  gradient_structure engine;
  dvar_vector x(0, 1), y(0, 1);
  x.elem_value(0) = 1;
  x.elem_value(1) = 2;
  y.elem_value(0) = 3;
  y.elem_value(1) = 4;
  dvar_matrix m(0, 1, 0, 1);
  for (int i = 0; i <= 1; ++i) {
    // 2 * i + j + 1 fills m with the rows (1, 2) and (3, 4), the same matrix as in the known
    // values above, so the same moments are expected at origin 0.
    for (int j = 0; j <= 1; ++j) m.elem_value(i, j) = 2 * i + j + 1;
  }
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int offset = gradient_structure::fp->offset;
  gradient_structure::set_NO_DERIVATIVES();
  EXPECT_EQ(value(x * y), 11.0);
  expect_matrix(outer_prod(x, y), 0, 0, {{3, 4}, {6, 8}});
  expect_matrix(empirical_covariance(m), 0, 0, {{5, 7}, {7, 10}});
  // One check at the end covers all three operations, as any push or saved item would have moved
  // the pointer or the offset.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, offset);
}

TEST(ProductRecord, SecondMomentsOfAMatrixWithoutRowsAreEmptyAndRecordNothing) {
  gradient_structure engine;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const dvar_matrix none;
  const imatrix no_mask;
  // operator! is true for a matrix without rows, so the result has to be as empty as the argument,
  // with or without a mask.
  EXPECT_TRUE(!empirical_covariance(none));
  EXPECT_TRUE(!empirical_covariance(none, no_mask));
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
}

// ---- failures -------------------------------------------------------------------

TEST(ProductFailures, DotProductOfDifferentRangesEndsTheRun) {
  gradient_structure engine;
  // Both vectors have three elements, so it is the index ranges and not the sizes that must agree.
  dvar_vector x(1, 3), y(0, 2);
  EXPECT_FATAL(x * y, 1,
               "Incompatible bounds in prevariable operator * (_CONST dvar_vector& v1,_CONST "
               "dvar_vector& v2)\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(ProductFailures, AMaskWithoutARowOfTheMatrixEndsTheRunInItsAccess) {
  gradient_structure engine;
  dvar_matrix m(1, 2, 1, 2);
  m.initialize();
  // The mask has only row 1 where the matrix has rows 1 and 2. Its one row is filled with zeros,
  // so the run ends at the missing row and not over a flag.
  imatrix missing(1, 1, 1, 2);
  missing(1, 1) = 0;
  missing(1, 2) = 0;
  EXPECT_FATAL(empirical_covariance(m, missing), 22,
               "matrix bound exceeded -- row index too high in imatrix::operator()(int, int)");
}

TEST(ProductFailures, ARoutineReadingOutOfStepStopsAtItsMarker) {
  gradient_structure engine;
  dvar_vector x(1, 2);
  x.elem_value(1) = 1;
  x.elem_value(2) = 2;
  dvariable z = x * x;
  // This marker now lies on top of what x * x saved. dvdv_dot reads back from the top, expects its
  // own marker "aaaa", finds "zz" and stops before taking any bytes for values or positions.
  save_identifier_string("zz");
  EXPECT_FATAL(dvdv_dot(), 1, "Error reading stack identifer for aaaa\n");
}
#endif

}  // namespace
