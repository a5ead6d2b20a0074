// The arithmetic and functions of df1b2 vectors and matrices: every vector
// or matrix form gives the parts of all three passes that its scalar form
// gives element by element, and leaves each element the only holder of its
// block; the scalar forms are checked against formulas elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "fatal_expect.hpp"
#include "three_passes.hpp"

namespace {

// All values are positive, as log and the non-integer powers need. Two lie below 1 and one above,
// so the posfun case with eps 1 takes both of its branches.
const std::vector<double> x0{0.7, 1.3, 0.4};
// The vector and the scalar form of a case run with these same seeds, so their parts can be
// compared one by one.
const three_pass_seeds seeds{{{1.0, 0.5, -1.0}, {2.0, 0.0, 0.25}, {-3.0, 1.0, 4.0}},
                             {{0.5, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, 2.0}},
                             0.75,
                             {1.0, -2.0, 3.0}};
const double c = 2.5;

using elements = std::vector<df1b2variable>;

// What every case works on: the independents as a df1b2vector v over 1..3
// (sharing their blocks), a variable y = v(1) v(2), a constant vector d over
// 1..3 and the matrix m(i, j) = v(i) v(j) (m's scalar form is that of
// outer_prod).
struct operands {
  explicit operands(const init_df1b2vector& x) : y(0.0), d(1, 3) {
    // The elements get no blocks here, so the assignments below make them holders of x's blocks.
    // Allocated elements would copy the values into blocks of their own.
    v.noallocate(x.indexmin(), x.indexmax());
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) v(i) = x(i);
    // y depends on two of the independents that v also holds, so the cases that mix y with v have
    // derivatives arriving by both ways.
    y = v(1) * v(2);
    d(1) = 0.5;
    d(2) = -1.5;
    d(3) = 2.0;
  }
  df1b2vector v;
  df1b2variable y;
  dvector d;
};

// The elements of a vector or matrix result (rows in order), each expected
// to hold its block alone.
elements of(const df1b2vector& r) {
  elements e;
  for (int i = r.indexmin(); i <= r.indexmax(); ++i) {
    // Must come before the push, since the copy in e is a further holder of the same block.
    // ncopies counts the holders beyond the first, so 0 means a single one.
    EXPECT_EQ(*r(i).ncopies, 0) << "element " << i << " shares its block";
    e.push_back(r(i));
  }
  return e;
}

elements of(const df1b2matrix& m) {
  elements e;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    // Going through the vector overload applies the check for a single holder to every element of
    // every row.
    const elements row = of(m(i));
    e.insert(e.end(), row.begin(), row.end());
  }
  return e;
}

// The scalar form over a range: element i is f(i).
elements each(int lb, int ub, const std::function<df1b2variable(int)>& f) {
  // Calls f in increasing order of i, which matters to a case whose f changes something outside
  // it, such as the penalty of posfun. A range with ub below lb gives no elements.
  elements e;
  for (int i = lb; i <= ub; ++i) e.push_back(f(i));
  return e;
}

// m(i, j) = v(i) v(j), row by row.
elements products(const df1b2vector& v) {
  // Element (i, j) lands at index 3 (i - 1) + j - 1, the order in which of() flattens a matrix, so
  // (2, 3) is at index 5.
  elements e;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) e.push_back(v(i) * v(j));
  }
  return e;
}

df1b2matrix matrix_of(const df1b2vector& v) { return outer_prod(v, v); }

// A nonlinear function of the elements that tells r_k from -r_k, so that
// every pass sees them: sum_k (k + 1.5) r_k^2 + r_k.
df1b2variable weighted_squares(const elements& r) {
  // The weight grows with the position, so elements in the wrong order show: (1, 2) gives 2.5 + 12
  // = 14.5 and (2, 1) gives 8 + 3.5 = 11.5. The linear term separates the signs: for k = 0, r = 2
  // gives 8 and r = -2 gives 4.
  df1b2variable s(0.0);
  for (std::size_t k = 0; k < r.size(); ++k) {
    s += (k + 1.5) * (r[k] * r[k]);
    s += r[k];
  }
  return s;
}

using form = std::function<elements(operands& a)>;

// Both forms must return the same number of elements in the same order, because weighted_squares
// weights them by position before anything is compared.
struct elementwise_case {
  const char* name;
  form vector;
  form scalar;
};

// Some scalar forms reach the same function another way, such as c + x for x + c, a product with
// -1 for -x or pow(x, 3.0) for cube; the results are therefore compared with a tolerance and not
// bit by bit. The two dot products yield one variable and are wrapped directly, without passing
// through of().
const std::vector<elementwise_case> vector_cases{
    {"x c", [](operands& a) { return of(a.v * c); }, [](operands& a) { return each(1, 3, [&](int i) { return a.v(i) * c; }); }},
    {"c x", [](operands& a) { return of(c * a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return c * a.v(i); }); }},
    {"x + c", [](operands& a) { return of(a.v + c); }, [](operands& a) { return each(1, 3, [&](int i) { return c + a.v(i); }); }},
    {"c + x", [](operands& a) { return of(c + a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return c + a.v(i); }); }},
    {"x - c is the element minus the constant", [](operands& a) { return of(a.v - c); },
     [](operands& a) { return each(1, 3, [&](int i) { return a.v(i) - df1b2variable(c); }); }},
    {"-x", [](operands& a) { return of(-a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return -1.0 * a.v(i); }); }},
    {"x y", [](operands& a) { return of(a.v * a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y * a.v(i); }); }},
    {"y x", [](operands& a) { return of(a.y * a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y * a.v(i); }); }},
    {"x + y", [](operands& a) { return of(a.v + a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y + a.v(i); }); }},
    {"y + x", [](operands& a) { return of(a.y + a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y + a.v(i); }); }},
    {"y d", [](operands& a) { return of(a.y * a.d); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y * a.d(i); }); }},
    {"x . d", [](operands& a) { return elements{a.v * a.d}; },
     [](operands& a) { return elements{a.v(1) * a.d(1) + a.v(2) * a.d(2) + a.v(3) * a.d(3)}; }},
    {"d . x", [](operands& a) { return elements{a.d * a.v}; },
     [](operands& a) { return elements{a.d(1) * a.v(1) + a.d(2) * a.v(2) + a.d(3) * a.v(3)}; }},
    {"y + d", [](operands& a) { return of(a.y + a.d); }, [](operands& a) { return each(1, 3, [&](int i) { return a.d(i) + a.y; }); }},
    {"d + y", [](operands& a) { return of(a.d + a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.d(i) + a.y; }); }},
    {"d y", [](operands& a) { return of(a.d * a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.d(i) * a.y; }); }},
    {"d - y", [](operands& a) { return of(a.d - a.y); },
     [](operands& a) { return each(1, 3, [&](int i) { return df1b2variable(a.d(i)) - a.y; }); }},
    {"y - d", [](operands& a) { return of(a.y - a.d); },
     [](operands& a) { return each(1, 3, [&](int i) { return a.y - df1b2variable(a.d(i)); }); }},
    {"x - y", [](operands& a) { return of(a.v - a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.v(i) - a.y; }); }},
    {"y - x", [](operands& a) { return of(a.y - a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y - a.v(i); }); }},
    {"c / x", [](operands& a) { return of(c / a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return c / a.v(i); }); }},
    {"x / c", [](operands& a) { return of(a.v / c); }, [](operands& a) { return each(1, 3, [&](int i) { return a.v(i) / c; }); }},
    {"y / x", [](operands& a) { return of(a.y / a.v); }, [](operands& a) { return each(1, 3, [&](int i) { return a.y / a.v(i); }); }},
    {"x / y", [](operands& a) { return of(a.v / a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.v(i) / a.y; }); }},
    {"d / y", [](operands& a) { return of(a.d / a.y); }, [](operands& a) { return each(1, 3, [&](int i) { return a.d(i) / a.y; }); }},
    {"pow(x, 1.7)", [](operands& a) { return of(pow(a.v, 1.7)); },
     [](operands& a) { return each(1, 3, [&](int i) { return pow(a.v(i), 1.7); }); }},
    {"pow(x, w), w = y x", [](operands& a) { return of(pow(a.v, a.y * a.v)); },
     [](operands& a) {
       // All the exponents are computed before the first power, as in the vector form, where y x
       // is a complete vector when pow is called. The list counts from 0, hence w[i - 1].
       const elements w = each(1, 3, [&](int i) { return a.y * a.v(i); });
       return each(1, 3, [&](int i) { return pow(a.v(i), w[i - 1]); });
     }},
    {"square", [](operands& a) { return of(square(a.v)); }, [](operands& a) { return each(1, 3, [&](int i) { return square(a.v(i)); }); }},
    {"cube", [](operands& a) { return of(cube(a.v)); }, [](operands& a) { return each(1, 3, [&](int i) { return pow(a.v(i), 3.0); }); }},
    {"mfexp", [](operands& a) { return of(mfexp(a.v)); }, [](operands& a) { return each(1, 3, [&](int i) { return mfexp(a.v(i)); }); }},
    {"first_difference", [](operands& a) { return of(first_difference(a.v)); },
     [](operands& a) { return each(1, 2, [&](int i) { return a.v(i + 1) - a.v(i); }); }},
    {"posfun of a vector, eps 1", [](operands& a) {
       // The penalty starts at zero and is returned as a fourth element, so its derivatives are
       // compared as well as those of the floored values. Of the elements, 0.7 and 0.4 lie under
       // eps and 1.3 does not.
       df1b2variable pen(0.0);
       elements e = of(posfun(a.v, 1.0, pen));
       e.push_back(pen);
       return e;
     },
     [](operands& a) {
       // Captured by reference: the three calls add to one penalty, in element order, as the
       // single vector call does.
       df1b2variable pen(0.0);
       elements e = each(1, 3, [&](int i) { return posfun(a.v(i), 1.0, pen); });
       e.push_back(pen);
       return e;
     }},
    {"outer_prod", [](operands& a) { return of(outer_prod(a.v, a.v)); }, [](operands& a) { return products(a.v); }},
    {"exp of a matrix", [](operands& a) { return of(exp(matrix_of(a.v))); },
     [](operands& a) {
       elements e;
       for (const df1b2variable& p : products(a.v)) e.push_back(exp(p));
       return e;
     }},
    {"log, sin, cos, square and mfexp of a matrix",
     [](operands& a) {
       // The smallest product is 0.4 * 0.4 = 0.16, so log is defined for every element.
       const df1b2matrix m = matrix_of(a.v);
       elements e;
       // The list holds copies of the result matrices, but a copied matrix shares its element
       // objects and adds no holder to their blocks, so the check in of() still applies. The
       // result is 45 elements, nine for each function in turn.
       for (const df1b2matrix& r : {log(m), sin(m), cos(m), square(m), mfexp(m)}) {
         const elements part = of(r);
         e.insert(e.end(), part.begin(), part.end());
       }
       return e;
     },
     [](operands& a) {
       const elements p = products(a.v);
       elements e;
       // The names are overloaded for vectors and matrices too; the pointer type selects the form
       // that takes one variable. The order of the functions must match the list in the vector
       // form.
       for (const auto& f : std::vector<df1b2variable (*)(const df1b2variable&)>{log, sin, cos, square, mfexp}) {
         for (const df1b2variable& q : p) e.push_back(f(q));
       }
       return e;
     }},
    {"colsum, rowsum, column 2 and trans",
     [](operands& a) {
       const df1b2matrix m = matrix_of(a.v);
       elements e = of(colsum(m));
       // The parts follow colsum in a fixed order: three row sums, the three elements of column 2
       // and the nine of the transpose, 18 elements in all. The scalar form below builds the same
       // sequence.
       for (const elements& part : {of(rowsum(m)), of(column(m, 2)), of(trans(m))}) e.insert(e.end(), part.begin(), part.end());
       return e;
     },
     [](operands& a) {
       const elements p = products(a.v);
       // Turns indices from 1 into a position in the row-by-row list: at(2, 3) is p[3 * 1 + 3 - 1]
       // = p[5].
       const auto at = [&](int i, int j) { return p[static_cast<std::size_t>(3 * (i - 1) + j - 1)]; };
       elements e;
       for (int j = 1; j <= 3; ++j) e.push_back(at(1, j) + at(2, j) + at(3, j));
       for (int i = 1; i <= 3; ++i) e.push_back(at(i, 1) + at(i, 2) + at(i, 3));
       for (int i = 1; i <= 3; ++i) e.push_back(at(i, 2));
       // Row j of the transpose is column j of m, so here the column index runs in the outer loop.
       for (int j = 1; j <= 3; ++j) {
         for (int i = 1; i <= 3; ++i) e.push_back(at(i, j));
       }
       return e;
     }},
};

void expect_same_parts(const df1b2_parts& a, const df1b2_parts& b, const std::string& what) {
  // The tolerance is relative for expected values above 1 in size and absolute below: 200 allows
  // 2e-11, while 0.01 still allows 1e-13. A purely relative one would demand exact equality where
  // the expected part is zero.
  const auto near = [&](double p, double q, const std::string& part) {
    EXPECT_NEAR(p, q, 1e-13 * std::max(1.0, std::fabs(q))) << what << " " << part;
  };
  near(a.u, b.u, "u");
  near(a.u_tilde, b.u_tilde, "u_tilde");
  // The size of a.u_dot bounds the loop for all the slot vectors of both arguments, so they must
  // have the same length.
  for (std::size_t k = 0; k < a.u_dot.size(); ++k) {
    const std::string slot = " " + std::to_string(k);
    near(a.u_dot[k], b.u_dot[k], "u_dot" + slot);
    near(a.u_bar[k], b.u_bar[k], "u_bar" + slot);
    near(a.u_dot_bar[k], b.u_dot_bar[k], "u_dot_bar" + slot);
    near(a.u_dot_tilde[k], b.u_dot_tilde[k], "u_dot_tilde" + slot);
    near(a.u_bar_tilde[k], b.u_bar_tilde[k], "u_bar_tilde" + slot);
    near(a.u_dot_bar_tilde[k], b.u_dot_bar_tilde[k], "u_dot_bar_tilde" + slot);
  }
}

three_pass_result run(const form& f) {
  return run_three_passes(x0, [&](const init_df1b2vector& x) {
    // Built anew inside the function, so each evaluation starts from operands that no earlier form
    // has touched. The elements are reduced to one variable because the three passes differentiate
    // a single result.
    operands a(x);
    return weighted_squares(f(a));
  }, seeds);
}

// A calculation of nvar 2 with x = 1.5 and y = -0.5 (first derivatives the unit vectors).
class VectorForms : public ::testing::Test {
 protected:
  VectorForms() : calculation(2), x(1.5), y(-0.5) {
    x.u_dot[0] = 1.0;
    y.u_dot[1] = 1.0;
    // With no blocks allocated, v(1) and v(2) become holders of the blocks of x and y, so v
    // carries their values and derivatives without copies.
    v.noallocate(1, 2);
    v(1) = x;
    v(2) = y;
  }
  // Comes first among the members so that it exists before, and outlives, the variables that use
  // its pool.
  df1b2_test_calculation calculation;
  df1b2variable x;
  df1b2variable y;
  df1b2vector v;
};

}  // namespace

TEST(VectorArithmetic, VectorAndMatrixFormsGiveThePartsOfTheirScalarForms) {
  for (const elementwise_case& k : vector_cases) {
    SCOPED_TRACE(k.name);
    const three_pass_result by_vector = run(k.vector);
    const three_pass_result by_scalar = run(k.scalar);
    expect_same_parts(by_vector.f, by_scalar.f, "f");
    // The parts of the independents are what the reverse sweeps carry back through each operation;
    // comparing f alone would not show an error there.
    for (std::size_t i = 0; i < x0.size(); ++i) expect_same_parts(by_vector.x[i], by_scalar.x[i], "x" + std::to_string(i + 1));
  }
}

// The constant is subtracted from each element: the derivatives keep their sign.
TEST_F(VectorForms, VectorMinusConstantIsElementMinusConstant) {
  // The elements become 1.5 - 2 = -0.5 and -0.5 - 2 = -2.5. Subtracting the other way round would
  // give 0.5 and 2.5, with derivatives of -1.
  const df1b2vector z = v - 2.0;
  EXPECT_EQ(*z(1).u, -0.5);
  EXPECT_EQ(*z(2).u, -2.5);
  EXPECT_EQ(z(1).u_dot[0], 1.0);
  EXPECT_EQ(z(2).u_dot[1], 1.0);
}

TEST_F(VectorForms, ElementwiseFormsWriteOnlyTheirElementsRecords) {
  const int before = f1b2gradlist->ncount;
  const df1b2vector z = v * 2.0;
  // Default-constructed result elements would add a starting record each and make this four.
  EXPECT_EQ(f1b2gradlist->ncount, before + 2);  // the product of each element, which starts it
}

TEST_F(VectorForms, EmptyRangesGiveEmptyResultsAndNoRecords) {
  df1b2vector one = v(1, 1);
  // Counted after the one-element view is made, so only the operations on empty ranges lie between
  // the two counts.
  const int before = f1b2gradlist->ncount;
  // Differences of n elements run from 1 to n - 1, so one element gives the bounds 1 and 0, the
  // form an empty vector takes here.
  const df1b2vector d = first_difference(one);
  EXPECT_EQ(d.indexmin(), 1);
  EXPECT_EQ(d.indexmax(), 0);
  EXPECT_EQ(size_count(d), 0);
  const dvector empty(1, 0);
  const df1b2vector e = x * empty;
  EXPECT_EQ(size_count(e), 0);
  // The rows come from v and the columns from d, so this matrix has two rows with nothing in them:
  // its row bounds are ordinary while its element count is zero.
  const df1b2matrix rows_without_elements = outer_prod(v, d);
  EXPECT_EQ(rows_without_elements.rowmax(), 2);
  EXPECT_EQ(size_count(rows_without_elements), 0);
  EXPECT_EQ(f1b2gradlist->ncount, before);
  // A dot product must return a variable even when there is nothing to add, so unlike the forms
  // above it writes one record and yields zero.
  const df1b2variable dot = d * empty;  // the accumulator's start only
  EXPECT_EQ(*dot.u, 0.0);
  EXPECT_EQ(f1b2gradlist->ncount, before + 1);
}

TEST_F(VectorForms, ValuesAndCountsOfVectorsAndRaggedMatrices) {
  const dvector values = value(v);
  EXPECT_EQ(values(1), 1.5);
  EXPECT_EQ(values(2), -0.5);
  EXPECT_EQ(size_count(v), 2);
  // Only the rows are made here, without elements; each takes its bounds from the vector assigned
  // to it.
  df1b2matrix ragged(1, 2);
  ragged(1) = v;
  // The range v(2, 2) keeps its index, so the second row has column 2 and no column 1. With two
  // elements in the first row the count is 3.
  ragged(2) = v(2, 2);
  const dmatrix m = value(ragged);
  EXPECT_EQ(m(2).indexmin(), 2);
  EXPECT_EQ(m(2).indexmax(), 2);
  EXPECT_EQ(m(2, 2), -0.5);
  EXPECT_EQ(size_count(ragged), 3);
  EXPECT_EQ(size_count(df1b2matrix()), 0);
}

// rowsum and colsum take the first row's column bounds for every row.
TEST_F(VectorForms, RowAndColumnSumsOfARaggedMatrixUseTheFirstRowsColumns) {
  // Row 1 has column 1 only and row 2 has columns 1 and 2, so only column 1 is summed: the second
  // row sum is 1.5 and not 1.5 - 0.5 = 1, and the single column sum is 1.5 + 1.5 = 3.
  df1b2matrix m(1, 2);
  m(1) = v(1, 1);
  m(2) = v;
  const df1b2vector rows = rowsum(m);
  const df1b2vector cols = colsum(m);
  EXPECT_EQ(*rows(1).u, 1.5);
  EXPECT_EQ(*rows(2).u, 1.5);
  EXPECT_EQ(cols.indexmax(), 1);
  EXPECT_EQ(*cols(1).u, 3.0);
}

// The columns run from 1 to 2, so 3 and 0 are the nearest indices outside at either end.
TEST_F(VectorForms, ColumnOutsideTheFirstRowsBoundsEndsTheRun) {
  const df1b2matrix m = outer_prod(v, v);
  EXPECT_FATAL(column(m, 3), 1, "Index out of range in  df1b2vector column(const df1b2matrix& M,int n) \n");
  EXPECT_FATAL(column(m, 0), 1, "Index out of range in  df1b2vector column(const df1b2matrix& M,int n) \n");
}

TEST_F(VectorForms, MatrixAssignmentsSetEveryElement) {
  df1b2matrix m(0, 1, 1, 2);
  // Assigning a variable gives every element its value and its derivatives, here 1.5 and 1 in slot
  // 0.
  m = x;
  EXPECT_EQ(*m(0, 2).u, 1.5);
  EXPECT_EQ(m(1, 1).u_dot[0], 1.0);
  // Assigning a number also clears the derivatives: slot 0 held 1 from x and must now be 0.
  m = 4.0;
  EXPECT_EQ(*m(1, 2).u, 4.0);
  EXPECT_EQ(m(1, 2).u_dot[0], 0.0);
  dmatrix d(0, 1, 1, 2);
  d = 0.0;
  d(1, 2) = 7.0;
  m = d;
  EXPECT_EQ(*m(1, 2).u, 7.0);
  EXPECT_EQ(*m(0, 1).u, 0.0);
  df1b2matrix copy(0, 1, 1, 2);
  // The elements already have blocks, so values are copied and the two matrices stay apart;
  // initializing the copy below then touches no block of m.
  copy = m;
  EXPECT_EQ(*copy(1, 2).u, 7.0);
  EXPECT_NE(copy(1, 2).ptr, m(1, 2).ptr);
  copy.initialize();
  EXPECT_EQ(*copy(1, 2).u, 0.0);
  df1b2vector w(1, 2);
  // w copies into its own blocks, whereas v shares those of x and y. Slot 0 of w(1) is 1 after
  // this and must be 0 after initialize.
  w = v;
  w.initialize();
  EXPECT_EQ(*w(1).u, 0.0);
  EXPECT_EQ(w(1).u_dot[0], 0.0);
}

// x is exactly 1.5, so comparing with 1.5 separates the strict forms from those that admit
// equality, with the number on either side.
TEST_F(VectorForms, ComparisonsWithANumberUseTheValue) {
  EXPECT_TRUE(x == 1.5);
  EXPECT_TRUE(x > 1.0 && x >= 1.5 && x < 2.0 && x <= 1.5);
  EXPECT_FALSE(x < 1.5);
  EXPECT_TRUE(1.0 < x && 1.5 <= x && 2.0 > x && 1.5 >= x && 1.5 == x);
  EXPECT_FALSE(2.0 <= x);
}

TEST_F(VectorForms, FloorsAtOrAboveEpsAreTheirArgumentAndLeaveThePenaltyAlone) {
  df1b2variable pen(0.25);
  // Counted after pen is made, since its constructor writes a record too.
  const int before = f1b2gradlist->ncount;
  // The value 1.5 against eps 1.5 is the boundary: a value equal to eps is returned as it is,
  // sharing x's block, with no record and nothing added to pen.
  for (const df1b2variable& r : {posfun(x, 1.5, pen), posfun(x, 1.0), posfun2(x, 1.5, pen)}) EXPECT_EQ(r.ptr, x.ptr);
  EXPECT_EQ(f1b2gradlist->ncount, before);
  EXPECT_EQ(*pen.u, 0.25);
  // Where the floor returns its argument its slope is 1.
  EXPECT_EQ(*dfposfun(x, 1.0).u, 1.0);
}
