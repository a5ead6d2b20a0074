// Arithmetic, elementwise functions and reductions of variable 3- to
// 7-dimensional arrays: every form's values against the element formula and
// its gradient against central differences (arrays reduced to a scalar by a
// weighted sum) on a 2 by 3 by 4 box and a ragged array away from index 1,
// the reductions against their gradient formulas, the in-place divisions,
// arrays without slices, and the shape failures with their texts and statuses.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_matrix_cases.hpp"
#include "recorded_vector_cases.hpp"

using recorded_matrices::constant_at;
using recorded_matrices::first_at;
using recorded_matrices::lower_bounds;
using recorded_matrices::outline;
using recorded_matrices::second_at;
using recorded_matrices::upper_bounds;
using recorded_vectors::weight;
using recorded_vectors::with_stack_sizes;

namespace {

// The value goes into the evaluation point and into the expected formulas. Both must read this one
// constant, or the comparison would be between different points.
const double scalar_value = 1.3;

// ---- Walking the cells of any array ----------------------------------------------

// f(cell) for every cell, in increasing index order at every level.
template <class F>
void each_cell(const dvar_vector& v, F&& f) {
  // This is where the recursion over the levels ends. An empty range has indexmax below indexmin,
  // so f is not called at all.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) f(v.elem(i));
}
template <class F>
void each_cell(dvar_vector& v, F&& f) {
  // Without this overload a non-const vector would match the general template better than the
  // const version, and that template would try to walk into single elements.
  each_cell(static_cast<const dvar_vector&>(v), f);
}
template <class F>
void each_cell(dvector& v, F&& f) {
  // Elements are passed as double references, so a callback that takes double& can write to them;
  // fill_constants relies on this.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) f(v.elem(i));
}
template <class A, class F>
void each_cell(A& a, F&& f) {
  // Each call removes one level until a vector overload takes over. The last index therefore runs
  // fastest, and cell number k means the same place in any two arrays of equal shape.
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) each_cell(a.elem(i), f);
}

// Whether x has y's index ranges at every level.
template <class Y>
bool same_shape(const dvar_vector& x, const Y& y) {
  // This overload ends the recursion when x has come down to a vector; y may be a variable or a
  // constant vector.
  return x.indexmin() == y.indexmin() && x.indexmax() == y.indexmax();
}
template <class X, class Y>
bool same_shape(const X& x, const Y& y) {
  // The ranges must be compared before the loop, because y.elem(i) is read for each i of x and
  // would run outside y if they differed.
  if (x.indexmin() != y.indexmin() || x.indexmax() != y.indexmax()) return false;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    if (!same_shape(x.elem(i), y.elem(i))) return false;
  }
  return true;
}

// Cell k of a becomes a recorded copy of v(from + k).
template <class A>
void fill_from(const A& a, const dvar_vector& v, int from) {
  // from is an index into v itself, not an offset from its start. v must hold at least as many
  // elements from there on as the array has cells.
  int k = from;
  // The prevariable is passed by value but still refers to the array's cell, so the assignment
  // writes into the array and is recorded. That is also why a const array can be filled.
  each_cell(a, [&](prevariable c) { c = v(k++); });
}

// Cell k of c becomes constant_at(k).
template <class A>
void fill_constants(A& c) {
  int k = 0;
  // The parameter has to be a reference; with a plain double the assignment would change a copy
  // and leave the array unfilled.
  each_cell(c, [&](double& x) { x = constant_at(k++); });
}

// sum_k weight(k) z_k over the cells, after checking that z has model's shape.
template <class Z, class Model>
dvariable weighted_total(const Z& z, const Model& model) {
  dvariable s = 0.0;
  EXPECT_TRUE(same_shape(z, model));
  // EXPECT_TRUE reports a failure but does not stop the function. Returning here avoids pairing
  // weights with the wrong cells of a misshapen result.
  if (!same_shape(z, model)) return s;
  int k = 0;
  // k counts cells in walking order, and the expected totals below use the same numbering, so the
  // two sides weight the same cells.
  each_cell(z, [&](const prevariable& c) { s += weight(k++) * c; });
  return s;
}

// ---- 3-dimensional operands -------------------------------------------------------

// Slices first_slice.., slice first_slice + s shaped like slices[s]. A box is
// built by the six-bound constructor, any other solid slice by slice.
struct solid {
  std::string name;
  int first_slice;
  std::vector<outline> slices;
  // This may be set when all slices are alike and rectangular, since shaped then looks at the
  // first row of the first slice alone.
  bool box;

  // For the ragged solid this is -1 + 3 - 1 = 1.
  int last_slice() const { return first_slice + static_cast<int>(slices.size()) - 1; }
  // The box has 2 * 3 * 4 = 24 cells, and the ragged solid 9 + 6 + 4 = 19.
  int count() const {
    int n = 0;
    for (const outline& o : slices) n += o.count();
    return n;
  }
};

// The order matters: a later test picks the ragged solid as element 1 of this list. Its slices
// differ in row range, column range and row length, so code that reuses one slice's bounds for
// another is exposed.
std::vector<solid> solids() {
  const outline rows_0_2{"rows 0..2 by columns 3..6", 0, {{3, 6}, {3, 6}, {3, 6}}};
  const outline ragged{"ragged rows 2..4", 2, {{-1, 1}, {4, 5}, {0, 3}}};
  const outline rectangle{"rows 0..1 by columns 3..5", 0, {{3, 5}, {3, 5}}};
  const outline square{"square 3..4", 3, {{3, 4}, {3, 4}}};
  return {{"2 by 3 by 4 box", 1, {rows_0_2, rows_0_2}, true},
          {"ragged slices -1..1", -1, {ragged, rectangle, square}, false}};
}

dvar3_array shaped(const solid& s) {
  // The six bounds come from the first slice and its first row, here slices 1..2, rows 0..2 and
  // columns 3..6.
  if (s.box) {
    const outline& o = s.slices.front();
    return dvar3_array(s.first_slice, s.last_slice(), o.first_row, o.last_row(), o.lower(o.first_row),
                       o.upper(o.first_row));
  }
  // Two bounds create the slices without any rows, so each one has to be allocated before it is
  // filled.
  dvar3_array a(s.first_slice, s.last_slice());
  for (int i = s.first_slice; i <= s.last_slice(); ++i) {
    // slices counts from 0 while i counts from first_slice: slice -1 of the ragged solid is
    // slices[0].
    const outline& o = s.slices[i - s.first_slice];
    a.elem(i).allocate(o.first_row, o.last_row(), lower_bounds(o), upper_bounds(o));
  }
  return a;
}

// Reads the elements v(from) to v(from + count - 1), so callers advance from by count() to cut the
// next array.
dvar3_array filled(const solid& s, const dvar_vector& v, int from) {
  dvar3_array a = shaped(s);
  fill_from(a, v, from);
  return a;
}

d3_array constants(const solid& s) {
  d3_array c;
  // The temporary variable array lends its index ranges to c; the values come from fill_constants
  // afterwards.
  c.allocate(shaped(s));
  fill_constants(c);
  return c;
}

// What a case works on, cut from the point in this order: a (and b) shaped
// like the solid, then the scalar s; c is the constant array.
struct operands {
  dvar3_array a, b;
  d3_array c;
  dvariable s;
  // With a 24-cell box and v starting at 2, a takes v(2)..v(25) and b takes v(26)..v(49). With one
  // array, the scalar is v(26). Operands that a case doesn't ask for stay unallocated, or zero for
  // s, while c is built for every case because it also serves as the model of the expected shape.
  operands(const dvar_vector& v, const solid& shape, int arrays, bool scalar)
      : a(arrays > 0 ? filled(shape, v, v.indexmin()) : dvar3_array()),
        b(arrays > 1 ? filled(shape, v, v.indexmin() + shape.count()) : dvar3_array()),
        c(constants(shape)),
        s(scalar ? dvariable(v(v.indexmin() + arrays * shape.count())) : dvariable(0.0)) {}
};

// A case: the array function of its operands and the value z of each result
// element from the operands' elements (a, b, c, s) at the same place.
struct array_case {
  std::string name;
  int arrays;   // variable arrays cut from the point: 0, 1 or 2
  bool scalar;  // a variable scalar after them
  // The operands are passed by non-const reference so that the in-place cases can change a before
  // returning it.
  std::function<dvar3_array(operands&)> f;
  // All four values are passed in each case, and a formula ignores those its operation doesn't
  // use.
  std::function<double(double a, double b, double c, double s)> z;
  // Supplies the starting values of a. A case overrides it when the function needs a particular
  // range, as tan and the mfexp case around 60 do.
  std::function<double(int)> a_at = first_at;
};

// W = sum_k weight(k) z_k: its recorded value against the formula and its
// gradient against central differences.
void expect_array_case_agrees(const array_case& c, const solid& shape) {
  // The point must be laid out exactly as operands cuts it: n cells of a, n of b, then the scalar.
  // For b, numbering restarts at second_at(0).
  const int n = shape.count();
  std::vector<double> point;
  for (int k = 0; k < c.arrays * n; ++k) point.push_back(k < n ? c.a_at(k) : second_at(k - n));
  if (c.scalar) point.push_back(scalar_value);
  double total = 0.0;
  for (int k = 0; k < n; ++k) {
    // Without a variable array, point holds no cell values, at most the scalar in point[0], so it
    // must not be indexed by cell here.
    const double a = c.arrays > 0 ? point[k] : 0.0;
    // second_at and scalar_value are passed even when they are not part of the point; this does no
    // harm because the formulas of such cases ignore them.
    total += weight(k) * c.z(a, second_at(k), constant_at(k), scalar_value);
  }
  // The case and the solid are captured by copy, and operands is built afresh in each evaluation.
  // An in-place division therefore can't carry over into the next evaluation of the central
  // differences.
  recorded_function f = [c, shape](const dvar_vector& v) {
    operands x(v, shape, c.arrays, c.scalar);
    // The constant array acts as the model for the shape check, since it is there even when a case
    // has no variable array.
    return weighted_total(c.f(x), x.c);
  };
  const std::string name = c.name + " on " + shape.name;
  const dvector x = make_point(2, point);
  // The tolerance is relative for totals larger than 1 in size and absolute below that: a total of
  // 250 may be off by 2.5e-10, one of 0.1 by 1e-12.
  EXPECT_NEAR(unrecorded_value(f, x), total, 1e-12 * std::fmax(1.0, std::fabs(total))) << name;
  expect_gradient_agrees(name, f, x);
}

// Runs from 0.05 to 1.2 over the box's 24 cells, which keeps tan below its pole at pi/2, about
// 1.571.
double small_at(int k) { return 0.05 + 0.05 * k; }

// At 60 the two branches meet in value and in slope, since (1 + 2t) / (1 + t) has value 1 and
// derivative 1 at t = 0. The case that crosses 60 starts at 59.73 in steps of 0.05: cell 5 is
// 59.98 and cell 6 is 60.03, so both branches are used and no cell sits on the join itself.
double mfexp_value(double x) {
  const double t = x - 60;
  return x < 60 ? std::exp(x) : std::exp(60.0) * (1 + 2 * t) / (1 + t);
}

// Each row gives a name, the number of variable arrays, whether a variable scalar follows, the
// array expression, the same expression for one cell, and optionally other starting values for a.
// The two counts must match what the expression uses, because operands leaves the rest unallocated
// or zero.
std::vector<array_case> array_cases() {
  using O = operands&;
  return {
      // Two arrays, variable or constant.
      {"a + b", 2, false, [](O x) { return x.a + x.b; }, [](double a, double b, double, double) { return a + b; }},
      {"a - b", 2, false, [](O x) { return x.a - x.b; }, [](double a, double b, double, double) { return a - b; }},
      {"elem_prod(a, b)", 2, false, [](O x) { return elem_prod(x.a, x.b); },
       [](double a, double b, double, double) { return a * b; }},
      {"elem_div(a, b)", 2, false, [](O x) { return elem_div(x.a, x.b); },
       [](double a, double b, double, double) { return a / b; }},
      {"c + a", 1, false, [](O x) { return x.c + x.a; }, [](double a, double, double c, double) { return c + a; }},
      {"c - a", 1, false, [](O x) { return x.c - x.a; }, [](double a, double, double c, double) { return c - a; }},
      {"elem_prod(c, a)", 1, false, [](O x) { return elem_prod(x.c, x.a); },
       [](double a, double, double c, double) { return c * a; }},
      {"elem_div(c, a)", 1, false, [](O x) { return elem_div(x.c, x.a); },
       [](double a, double, double c, double) { return c / a; }},
      {"a + c", 1, false, [](O x) { return x.a + x.c; }, [](double a, double, double c, double) { return a + c; }},
      {"a - c", 1, false, [](O x) { return x.a - x.c; }, [](double a, double, double c, double) { return a - c; }},
      {"elem_prod(a, c)", 1, false, [](O x) { return elem_prod(x.a, x.c); },
       [](double a, double, double c, double) { return a * c; }},
      {"elem_div(a, c)", 1, false, [](O x) { return elem_div(x.a, x.c); },
       [](double a, double, double c, double) { return a / c; }},
      // An array and a scalar.
      {"s + a", 1, true, [](O x) { return x.s + x.a; }, [](double a, double, double, double s) { return s + a; }},
      {"a + s", 1, true, [](O x) { return x.a + x.s; }, [](double a, double, double, double s) { return a + s; }},
      {"a - s", 1, true, [](O x) { return x.a - x.s; }, [](double a, double, double, double s) { return a - s; }},
      {"s * a", 1, true, [](O x) { return x.s * x.a; }, [](double a, double, double, double s) { return s * a; }},
      {"a * s", 1, true, [](O x) { return x.a * x.s; }, [](double a, double, double, double s) { return a * s; }},
      {"2.5 * a", 1, false, [](O x) { return 2.5 * x.a; }, [](double a, double, double, double) { return 2.5 * a; }},
      {"2.5 + a", 1, false, [](O x) { return 2.5 + x.a; }, [](double a, double, double, double) { return 2.5 + a; }},
      {"2.5 - a", 1, false, [](O x) { return 2.5 - x.a; }, [](double a, double, double, double) { return 2.5 - a; }},
      {"s * c", 0, true, [](O x) { return x.s * x.c; }, [](double, double, double c, double s) { return s * c; }},
      {"s + c", 0, true, [](O x) { return x.s + x.c; }, [](double, double, double c, double s) { return s + c; }},
      {"s - c", 0, true, [](O x) { return x.s - x.c; }, [](double, double, double c, double s) { return s - c; }},
      {"a / s", 1, true, [](O x) { return x.a / x.s; }, [](double a, double, double, double s) { return a / s; }},
      {"a / 2.5", 1, false, [](O x) { return x.a / 2.5; }, [](double a, double, double, double) { return a / 2.5; }},
      {"c / s", 0, true, [](O x) { return x.c / x.s; }, [](double, double, double c, double s) { return c / s; }},
      {"2.0 / a", 1, false, [](O x) { return 2.0 / x.a; }, [](double a, double, double, double) { return 2.0 / a; }},
      {"s / a", 1, true, [](O x) { return x.s / x.a; }, [](double a, double, double, double s) { return s / a; }},
      {"s / c", 0, true, [](O x) { return x.s / x.c; }, [](double, double, double c, double s) { return s / c; }},
      // In place; the array itself is the result.
      {"a /= s", 1, true,
       [](O x) {
         // The division changes x.a itself, and that array is returned, so the weighted total sees
         // the divided cells and the gradient has to lead back to their old values and to s.
         x.a /= x.s;
         return x.a;
       },
       [](double a, double, double, double s) { return a / s; }},
      {"a /= 2.5", 1, false,
       [](O x) {
         // The same check for a plain number, where the derivative of each cell is 1 / 2.5 = 0.4.
         x.a /= 2.5;
         return x.a;
       },
       [](double a, double, double, double) { return a / 2.5; }},
      // Elementwise functions.
      {"exp", 1, false, [](O x) { return exp(x.a); }, [](double a, double, double, double) { return std::exp(a); }},
      {"log", 1, false, [](O x) { return log(x.a); }, [](double a, double, double, double) { return std::log(a); }},
      {"sin", 1, false, [](O x) { return sin(x.a); }, [](double a, double, double, double) { return std::sin(a); }},
      {"cos", 1, false, [](O x) { return cos(x.a); }, [](double a, double, double, double) { return std::cos(a); }},
      {"tan", 1, false, [](O x) { return tan(x.a); }, [](double a, double, double, double) { return std::tan(a); },
       small_at},
      {"sqrt", 1, false, [](O x) { return sqrt(x.a); },
       [](double a, double, double, double) { return std::sqrt(a); }},
      {"sqr (the square root)", 1, false, [](O x) { return sqr(x.a); },
       [](double a, double, double, double) { return std::sqrt(a); }},
      {"square", 1, false, [](O x) { return square(x.a); },
       [](double a, double, double, double) { return a * a; }},
      {"cube", 1, false, [](O x) { return cube(x.a); },
       [](double a, double, double, double) { return a * a * a; }},
      {"mfexp", 1, false, [](O x) { return mfexp(x.a); },
       [](double a, double, double, double) { return mfexp_value(a); }},
      {"mfexp across 60", 1, false, [](O x) { return mfexp(x.a); },
       [](double a, double, double, double) { return mfexp_value(a); }, [](int k) { return 59.73 + 0.05 * k; }},
  };
}

class DvarThreeArrayGradients : public with_stack_sizes {};

// Unlike the plain tests below, this body declares no gradient_structure. It runs once per
// parameter of the suite, each time with all cases on both solids.
TEST_P(DvarThreeArrayGradients, EveryFormAgreesWithFormulaAndDifferences) {
  for (const solid& shape : solids()) {
    for (const array_case& c : array_cases()) expect_array_case_agrees(c, shape);
  }
}

// A parameterized test runs for the values instantiated here; sizes_name supplies the suffix that
// tells the runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Buffers, DvarThreeArrayGradients,
                         ::testing::ValuesIn(recorded_vectors::default_and_spilling_sizes()),
                         recorded_vectors::sizes_name);

// ---- Reductions ---------------------------------------------------------------------

struct reduction_case {
  std::string name;
  std::function<dvariable(const dvar3_array&)> f;
  // The vector holds the cells in walking order, so slope's k is the same cell that filled writes
  // from the k-th element of the point.
  std::function<double(const std::vector<double>&)> value;
  // dW/da_k from all of a and k.
  std::function<double(const std::vector<double>&, int)> slope;
};

double sum_of(const std::vector<double>& a) {
  double s = 0;
  for (double x : a) s += x;
  return s;
}
double norm2_of(const std::vector<double>& a) {
  double s = 0;
  for (double x : a) s += x * x;
  return s;
}

TEST(DvarThreeArrayReductions, SumNormsAndMeanAgreeWithTheirFormulas) {
  gradient_structure gs;
  using V = const std::vector<double>&;
  // The slopes follow from the formulas. For cells (3, 4) the norm is 5 and its slopes are 0.6 and
  // 0.8; the mean's slope is 1 / n, that is 1/24 on the box and 1/19 on the ragged solid.
  const std::vector<reduction_case> cases = {
      {"sum", [](const dvar3_array& a) { return sum(a); }, sum_of, [](V, int) { return 1.0; }},
      {"norm2", [](const dvar3_array& a) { return norm2(a); }, norm2_of, [](V a, int k) { return 2 * a[k]; }},
      {"norm", [](const dvar3_array& a) { return norm(a); }, [](V a) { return std::sqrt(norm2_of(a)); },
       [](V a, int k) { return a[k] / std::sqrt(norm2_of(a)); }},
      {"mean", [](const dvar3_array& a) { return mean(a); }, [](V a) { return sum_of(a) / a.size(); },
       [](V a, int) { return 1.0 / a.size(); }},
  };
  for (const solid& shape : solids()) {
    std::vector<double> a;
    for (int k = 0; k < shape.count(); ++k) a.push_back(first_at(k));
    for (const reduction_case& c : cases) {
      std::vector<double> expected;
      for (int k = 0; k < shape.count(); ++k) expected.push_back(c.slope(a, k));
      // Copies of the case and the solid are captured, and the array is filled again from v at
      // each call. Counting from v.indexmin() makes the function independent of the point's
      // origin.
      recorded_function f = [c, shape](const dvar_vector& v) { return c.f(filled(shape, v, v.indexmin())); };
      const std::string name = c.name + " on " + shape.name;
      const dvector x = make_point(-1, a);
      // The tolerance is a fraction of the value itself, so the starting values must keep each of
      // these reductions positive.
      EXPECT_NEAR(unrecorded_value(f, x), c.value(a), 1e-12 * c.value(a)) << name;
      // With slopes given, the gradient is held against the formulas to 1e-10.
      expect_gradient_agrees(name, f, x, expected, 1e-10);
    }
  }
}

TEST(DvarThreeArrayReductions, EveryElementOfASumOfTwoArraysHasDerivativeOne) {
  gradient_structure gs;
  // The ragged solid, with 19 cells; the point below then has 38 elements.
  const solid shape = solids()[1];
  const int n = shape.count();
  std::vector<double> point;
  // Cells of b continue the numbering here, so its first one is second_at(19), not second_at(0) as
  // in the gradient cases above.
  for (int k = 0; k < 2 * n; ++k) point.push_back(k < n ? first_at(k) : second_at(k));
  recorded_function f = [shape, n](const dvar_vector& v) {
    const dvar3_array a = filled(shape, v, v.indexmin());
    const dvar3_array b = filled(shape, v, v.indexmin() + n);
    const dvar3_array z = a + b;
    // The result is read through the bounds functions and the (i), (i)(j) and (i, j, k) access
    // forms rather than with each_cell, so these are checked on ragged slices with a negative
    // first index as well.
    for (int i = z.slicemin(); i <= z.slicemax(); ++i) {
      for (int j = z(i).rowmin(); j <= z(i).rowmax(); ++j) {
        for (int k = z(i)(j).indexmin(); k <= z(i)(j).indexmax(); ++k) {
          EXPECT_DOUBLE_EQ(value(z(i, j, k)), value(a(i, j, k)) + value(b(i, j, k)));
        }
      }
    }
    return sum(z);
  };
  // Each of the 2n elements enters the sum exactly once with factor 1, whatever the values are.
  expect_gradient_agrees("sum(a + b)", f, make_point(1, point), std::vector<double>(2 * n, 1.0), 1e-12);
}

TEST(DvarThreeArrayReductions, ArraysWithoutSlicesSumToZero) {
  gradient_structure gs;
  // Two different kinds of emptiness are covered: an array never allocated, and one allocated with
  // the slice range 1..0.
  const dvar3_array unallocated;
  dvar3_array no_slices;
  no_slices.allocate(1, 0, 1, ivector(1, 0), 1, 2);
  // The second array must count as allocated although it has no slices. If it didn't, both
  // pointers below would stand for the same case, so the test stops here.
  ASSERT_FALSE(!no_slices);
  for (const dvar3_array* a : std::vector<const dvar3_array*>{&unallocated, &no_slices}) {
    EXPECT_EQ(value(sum(*a)), 0.0);
    EXPECT_EQ(value(norm2(*a)), 0.0);
  }
  const dvar4_array no_elements(1, 0);
  EXPECT_EQ(value(sum(no_elements)), 0.0);
  // An unallocated operand gives an unallocated result.
  EXPECT_TRUE(!exp(unallocated));
  // An addition with nothing on either side must not be taken for a bound mismatch.
  EXPECT_TRUE(!(unallocated + unallocated));
}

TEST(DvarThreeArrayReductions, NormOfAnAllZeroArrayEndsInTheScalarSquareRoot) {
  gradient_structure gs;
  dvar3_array a(1, 2, 1, 2, 1, 2);
  // With all cells zero norm2 is still fine, but norm takes the square root of 0, where the
  // derivative 1 / (2 sqrt(x)) has no finite value. The failure comes from the scalar function,
  // hence its text and status 1.
  a.initialize();
  EXPECT_EQ(value(norm2(a)), 0.0);
  EXPECT_FATAL(norm(a), 1, "Attempting to take the derivative of sqrt(prevariable x) at x=0\n");
}

// ---- In-place division ---------------------------------------------------------------

TEST(DvarThreeArrayDivision, InPlaceDivisionKeepsTheStorageAndReturnsNothing) {
  gradient_structure gs;
  dvar3_array a(1, 2, 0, 1, 3, 4);
  dvariable x = 4.0;
  // Checked at compile time: the result is void, so a division can't be chained or used as a
  // value.
  static_assert(std::is_void<decltype(a /= x)>::value, "the in-place division returns nothing");
  static_assert(std::is_void<decltype(a /= 2.0)>::value, "the in-place division returns nothing");
  int k = 0;
  each_cell(a, [&](prevariable c) { c = 1.0 + k++; });
  // Both addresses are taken before the divisions. Finding them unchanged afterwards shows that
  // the cells were divided where they are, without new storage.
  const three_array_shape* shape = a.get_shape();
  const double_and_int* cells = a(1)(0).get_va();
  // Dividing by the variable 4 and then by the constant 2 gives 8 altogether: the first cell goes
  // from 1 to 0.125 and the last from 8 to 1.
  a /= x;
  a /= 2.0;
  EXPECT_EQ(a.get_shape(), shape);
  EXPECT_EQ(a(1)(0).get_va(), cells);
  // The counter must restart so that each cell is compared with its own starting value.
  k = 0;
  each_cell(a, [&](const prevariable& c) { EXPECT_DOUBLE_EQ(value(c), (1.0 + k++) / 8.0); });
}

// ---- 4- to 7-dimensional arrays --------------------------------------------------------

// Small rectangular arrays of each dimension, away from index 1 in places,
// with constants of the same shape.
template <class A>
struct box;
// The general template has no body, so an array type without a specialization fails to compile. In
// each specialization make and make_constant must list the same bounds, because the cases pair the
// cells of both by number.
template <>
struct box<dvar4_array> {
  using constant = d4_array;
  // The arguments are pairs of lower and upper bounds, outermost first: 2 * 2 * 1 * 3 = 12 cells.
  static dvar4_array make() { return dvar4_array(1, 2, 0, 1, 1, 1, 2, 4); }
  static d4_array make_constant() { return d4_array(1, 2, 0, 1, 1, 1, 2, 4); }
};
template <>
struct box<dvar5_array> {
  using constant = d5_array;
  // 2 * 2 * 1 * 2 * 2 = 16 cells, with the last index running over -1..0.
  static dvar5_array make() { return dvar5_array(0, 1, 1, 2, 1, 1, 1, 2, -1, 0); }
  static d5_array make_constant() { return d5_array(0, 1, 1, 2, 1, 1, 1, 2, -1, 0); }
};
template <>
struct box<dvar6_array> {
  using constant = d6_array;
  // Again 16 cells. Several ranges have a single index, which keeps the number of cells small as
  // the dimensions grow.
  static dvar6_array make() { return dvar6_array(1, 2, 1, 1, 1, 2, 1, 1, 0, 1, 1, 2); }
  static d6_array make_constant() { return d6_array(1, 2, 1, 1, 1, 2, 1, 1, 0, 1, 1, 2); }
};
template <>
struct box<dvar7_array> {
  using constant = d7_array;
  // Also 16 cells, so the point for the central differences is no longer than in the lower
  // dimensions.
  static dvar7_array make() { return dvar7_array(1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 0, 1, 1, 2); }
  static d7_array make_constant() { return d7_array(1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 0, 1, 1, 2); }
};

template <class A>
int cell_count() {
  // The cells are counted by walking a real array, so the number follows the bounds in box without
  // a second list to maintain. Their values are not read.
  int n = 0;
  A a = box<A>::make();
  each_cell(a, [&](const prevariable&) { ++n; });
  return n;
}

// A case of a higher array a (cut from the point), its constant twin c and a
// variable scalar s (after a in the point): the recorded objective, and its
// value from the cells' values.
template <class A>
struct higher_case {
  using C = typename box<A>::constant;
  std::string name;
  // a and c arrive as non-const references so that a case can divide a in place; s is the element
  // that follows a's cells in the point.
  std::function<dvariable(A& a, C& c, const dvariable& s)> f;
  std::function<double(const std::vector<double>& a, const std::vector<double>& c, double s)> value;
};

// sum_k weight(k) g(a_k, c_k, s).
template <class G>
double weighted(const std::vector<double>& a, const std::vector<double>& c, double s, G g) {
  // This is the plain-number counterpart of weighted_total and must use the same weights in the
  // same cell order. c has to be at least as long as a.
  double t = 0;
  for (size_t k = 0; k < a.size(); ++k) t += weight(static_cast<int>(k)) * g(a[k], c[k], s);
  return t;
}

template <class A>
std::vector<higher_case<A>> division_cases() {
  using C = typename box<A>::constant;
  using V = const std::vector<double>&;
  // In the case c / s the array a plays no part in the result, so the derivatives for its cells
  // must come out as zero while that for s does not. The sum is taken without weights on both
  // sides.
  return {
      {"sum", [](A& a, C&, const dvariable&) { return sum(a); },
       [](V a, V, double) {
         double t = 0;
         for (double x : a) t += x;
         return t;
       }},
      {"a / 2.5", [](A& a, C&, const dvariable&) { return weighted_total(a / 2.5, a); },
       [](V a, V c, double s) { return weighted(a, c, s, [](double x, double, double) { return x / 2.5; }); }},
      {"a / s", [](A& a, C&, const dvariable& s) { return weighted_total(a / s, a); },
       [](V a, V c, double s) { return weighted(a, c, s, [](double x, double, double y) { return x / y; }); }},
      {"c / s", [](A&, C& c, const dvariable& s) { return weighted_total(c / s, c); },
       [](V a, V c, double s) { return weighted(a, c, s, [](double, double z, double y) { return z / y; }); }},
      {"a /= 2.5",
       [](A& a, C&, const dvariable&) {
         // The shape check that follows compares a with itself; what this case tests is the values
         // and the gradient after the change.
         a /= 2.5;
         return weighted_total(a, a);
       },
       [](V a, V c, double s) { return weighted(a, c, s, [](double x, double, double) { return x / 2.5; }); }},
      {"a /= s",
       [](A& a, C&, const dvariable& s) {
         // The gradient must use the values from before the division: 1 / s for a cell and -a /
         // s^2 for s. With s = 1.3 the first is about 0.769.
         a /= s;
         return weighted_total(a, a);
       },
       [](V a, V c, double s) { return weighted(a, c, s, [](double x, double, double y) { return x / y; }); }},
  };
}

template <class A>
std::vector<higher_case<A>> function_cases() {
  using C = typename box<A>::constant;
  using V = const std::vector<double>&;
  // Builds a case from the array function and its scalar counterpart g. Both are captured by copy,
  // since the returned case outlives this call. g is a function pointer, so the lambdas passed for
  // it must not capture anything.
  auto elementwise = [](const std::string& name, std::function<A(const A&)> fn, double (*g)(double)) {
    return higher_case<A>{name, [fn](A& a, C&, const dvariable&) { return weighted_total(fn(a), a); },
                          [g](V a, V c, double s) {
                            return weighted(a, c, s, [g](double x, double, double) { return g(x); });
                          }};
  };
  // mfexp is compared with the ordinary exponential, which is right as long as the starting values
  // stay below 60, where the two agree.
  return {
      elementwise("sqrt", [](const A& a) { return sqrt(a); }, [](double x) { return std::sqrt(x); }),
      elementwise("exp", [](const A& a) { return exp(a); }, [](double x) { return std::exp(x); }),
      elementwise("log", [](const A& a) { return log(a); }, [](double x) { return std::log(x); }),
      elementwise("mfexp", [](const A& a) { return mfexp(a); }, [](double x) { return std::exp(x); }),
  };
}

template <class A>
void expect_higher_cases_agree(const std::vector<higher_case<A>>& cases) {
  using C = typename box<A>::constant;
  // Counting the cells builds an array of variables, so the calling test needs its
  // gradient_structure before this point.
  const int n = cell_count<A>();
  std::vector<double> a, c;
  for (int k = 0; k < n; ++k) {
    a.push_back(first_at(k));
    c.push_back(constant_at(k));
  }
  // a's cells come first and the scalar last, at offset n, which is where the recorded function
  // looks for it.
  std::vector<double> point = a;
  point.push_back(scalar_value);
  for (const higher_case<A>& hc : cases) {
    // New arrays are made and filled at each call, because the in-place cases overwrite a and the
    // central differences need many evaluations from clean values.
    recorded_function f = [hc, n](const dvar_vector& v) {
      A a = box<A>::make();
      fill_from(a, v, v.indexmin());
      C c = box<A>::make_constant();
      // Walking order puts constant_at(k) in cell k, the same value as c[k] in the expected
      // formula.
      fill_constants(c);
      const dvariable s = v(v.indexmin() + n);
      return hc.f(a, c, s);
    };
    const double expected = hc.value(a, c, scalar_value);
    const std::string name = hc.name + " of a " + std::to_string(n) + "-cell array";
    const dvector x = make_point(0, point);
    // As for the three-dimensional cases, the tolerance is relative above 1 and absolute below.
    EXPECT_NEAR(unrecorded_value(f, x), expected, 1e-12 * std::fmax(1.0, std::fabs(expected))) << name;
    expect_gradient_agrees(name, f, x);
  }
}

TEST(DvarHigherArrayGradients, FourDimensionalFormsAgreeWithFormulaAndDifferences) {
  gradient_structure gs;
  expect_higher_cases_agree(division_cases<dvar4_array>());
  expect_higher_cases_agree(function_cases<dvar4_array>());
}

TEST(DvarHigherArrayGradients, FiveDimensionalFormsAgreeWithFormulaAndDifferences) {
  gradient_structure gs;
  expect_higher_cases_agree(division_cases<dvar5_array>());
  expect_higher_cases_agree(function_cases<dvar5_array>());
}

// These two dimensions run the sum and the divisions; the elementwise functions are exercised for
// four and five dimensions.
TEST(DvarHigherArrayGradients, SixAndSevenDimensionalFormsAgreeWithFormulaAndDifferences) {
  gradient_structure gs;
  expect_higher_cases_agree(division_cases<dvar6_array>());
  expect_higher_cases_agree(division_cases<dvar7_array>());
}

// ---- Shape failures -------------------------------------------------------------------

struct mismatch_case {
  // The return type is void because the result is thrown away; the call is expected to end the run
  // before giving one.
  std::function<void(const dvar3_array& a, const dvar3_array& b, const d3_array& ca, const d3_array& cb)> f;
  const char* text;
};

TEST(DvarThreeArrayShapes, AnOperandWithoutEverySliceOfTheFirstEndsTheRun) {
  gradient_structure gs;
  // a has slices 1..3 and b has 1..2, with equal matrices otherwise, so slice 3 of the second
  // operand is what is missing.
  const dvar3_array a(1, 3, 1, 2, 1, 2);
  const dvar3_array b(1, 2, 1, 2, 1, 2);
  // ca copies a's ranges and cb copies b's. Whichever operand is constant, the first one has three
  // slices and the second two.
  d3_array ca;
  ca.allocate(a);
  d3_array cb;
  cb.allocate(b);
  using V = const dvar3_array&;
  using K = const d3_array&;
  const std::vector<mismatch_case> cases = {
      {[](V a, V b, K, K) { a + b; },
       " Incompatible array bounds in dvar3_array operator + (const dvar3_array&, const dvar3_array&)\n"},
      {[](V a, V b, K, K) { a - b; },
       " Incompatible array bounds in dvar3_array operator - (const dvar3_array&, const dvar3_array&)\n"},
      {[](V a, V b, K, K) { elem_prod(a, b); },
       " Incompatible array bounds in dvar3_array elem_prod(const dvar3_array&, const dvar3_array&)\n"},
      {[](V a, V b, K, K) { elem_div(a, b); },
       " Incompatible array bounds in dvar3_array elem_div(const dvar3_array&, const dvar3_array&)\n"},
      {[](V, V b, K ca, K) { ca + b; },
       " Incompatible array bounds in dvar3_array operator + (const d3_array&, const dvar3_array&)\n"},
      {[](V, V b, K ca, K) { ca - b; },
       " Incompatible array bounds in dvar3_array operator - (const d3_array&, const dvar3_array&)\n"},
      {[](V, V b, K ca, K) { elem_prod(ca, b); },
       " Incompatible array bounds in dvar3_array elem_prod(const d3_array&, const dvar3_array&)\n"},
      {[](V, V b, K ca, K) { elem_div(ca, b); },
       " Incompatible array bounds in dvar3_array elem_div(const d3_array&, const dvar3_array&)\n"},
      {[](V a, V, K, K cb) { a + cb; },
       " Incompatible array bounds in dvar3_array operator + (const dvar3_array&, const d3_array&)\n"},
      {[](V a, V, K, K cb) { a - cb; },
       " Incompatible array bounds in dvar3_array operator - (const dvar3_array&, const d3_array&)\n"},
      {[](V a, V, K, K cb) { elem_prod(a, cb); },
       " Incompatible array bounds in dvar3_array elem_prod(const dvar3_array&, const d3_array&)\n"},
      {[](V a, V, K, K cb) { elem_div(a, cb); },
       " Incompatible array bounds in dvar3_array elem_div(const dvar3_array&, const d3_array&)\n"},
  };
  // Each text names its own operand types, so a form that hands the work to another overload
  // before checking would show up here.
  for (const mismatch_case& c : cases) EXPECT_FATAL(c.f(a, b, ca, cb), 21, c.text);
  // An unallocated second operand has no slice at all.
  EXPECT_FATAL(a + dvar3_array(), 21,
               " Incompatible array bounds in dvar3_array operator + (const dvar3_array&, const dvar3_array&)\n");
}

TEST(DvarThreeArrayShapes, ExtraSlicesOfTheSecondOperandAreNotRead) {
  gradient_structure gs;
  // b covers a's slices 2..3 and has one more on each side. The first operand decides the range of
  // the result, so z has slices 2..3 and each cell is 1 + 2 = 3.
  dvar3_array a(2, 3, 1, 2, 1, 2);
  dvar3_array b(1, 4, 1, 2, 1, 2);
  a = 1.0;
  b = 2.0;
  const dvar3_array z = a + b;
  EXPECT_TRUE(same_shape(z, a));
  each_cell(z, [](const prevariable& c) { EXPECT_EQ(value(c), 3.0); });
}

TEST(DvarThreeArrayShapes, SlicesOfOtherShapesEndTheRunInTheMatrixOperation) {
  gradient_structure gs;
  dvar3_array a(1, 2, 1, 2, 1, 2);
  dvar3_array b(1, 2, 1, 2, 1, 2);
  // Slice 2 gets a third column while the slice range stays 1..2. The check on slices passes,
  // slice 1 is added normally, and the matrix operation on slice 2 ends the run with its own text.
  b.elem(2).deallocate();
  b.elem(2).allocate(1, 2, 1, 3);
  EXPECT_FATAL(a + b, 21,
               " Incompatible array bounds in dvar_matrix  operator + (_CONST dvar_matrix& x,_CONST dvar_matrix& "
               "m)\n");
  EXPECT_FATAL(elem_prod(a, b), 21,
               " Incompatible array bounds in dvar_matrix elem_prod(_CONST dvar_matrix& x,_CONST dvar_matrix& m)\n");
  d3_array c;
  // c takes b's ranges including the wider slice, so the mixed variable and constant subtraction
  // meets the same mismatch.
  c.allocate(b);
  EXPECT_FATAL(a - c, 21,
               " Incompatible array bounds in dvar_matrix  operator - (_CONST dvar_matrix& x,_CONST dmatrix& m)\n");
}

}  // namespace
