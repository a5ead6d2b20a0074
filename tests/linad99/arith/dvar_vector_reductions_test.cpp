// Sums, norms, extremes, signs and the vector positivity floor: every form's
// gradient against its formula and central differences (origins 0 and 3,
// default and spilling stacks), the values they are known to give (the
// minimum passing its adjoint to the first of equal elements), what the
// vector sum records, and the failure paths.
#include <fvar.hpp>

#include <cmath>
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

// Gives the operation under test an operand made from v rather than v itself; the case that sums
// the independent vector directly is kept separate in the table.
dvar_vector all_of(V v) { return operand(v, v.indexmin(), v.indexmin(), v.size()); }

// Builds a gradient element by element. slope is a plain function pointer, so the lambdas passed
// to it cannot capture anything; they get the point again as their first argument.
std::vector<double> each(P p, double (*slope)(P, size_t)) {
  std::vector<double> g(p.size());
  for (size_t k = 0; k < p.size(); ++k) g[k] = slope(p, k);
  return g;
}

// Serves as the divisor in the slope of norm, q[k] / length(q). At the zero vector that would be 0
// / 0, which is why the case for it lists zeros instead of using this.
double length(P p) {
  double s = 0;
  for (double x : p) s += x * x;
  return std::sqrt(s);
}

// The unit vector at k of p's size.
std::vector<double> unit(P p, size_t k) {
  // The expected gradient wherever the result is a single element of p: the whole adjoint goes to
  // element k and the others get 0. For min of (2, 0.5, 1, 3) k is 1.
  std::vector<double> g(p.size(), 0.0);
  g[k] = 1.0;
  return g;
}

// The three factors differ, so an adjoint handed to the wrong element changes the gradient.
const double factors[] = {2.0, -0.5, 4.0};
// The posfun call and its formula share this threshold. The point of that case has 1.5 above it
// and 0.5 and -0.3 below.
const double eps = 1.0;

// The extremes are taken at points without ties, because differences on either side of a tie would
// not agree. In the weighted minimum, (2, -0.5, 1) times (1, 2, 3) is (2, -1, 3), so the second
// element is chosen and its factor 2 is the slope.
std::vector<gradient_case> reduction_cases() {
  const std::vector<double> mixed = {1.5, -2.0, 0.5};
  return {
      {"sum(v)", [](V v) { return sum(all_of(v)); }, mixed,
       [](P p) { return each(p, [](P, size_t) { return 1.0; }); }},
      {"sum of the independent vector itself", [](V v) { return sum(v); }, mixed,
       [](P p) { return each(p, [](P, size_t) { return 1.0; }); }},
      {"sum(v * c) hands each element its own factor",
       [](V v) {
         // c is given v's first index so that the ranges of the two factors match at each origin.
         const dvector c = make_point(v.indexmin(), {factors[0], factors[1], factors[2]});
         return sum(elem_prod(all_of(v), c));
       },
       mixed, [](P p) { return each(p, [](P, size_t k) { return factors[k]; }); }},
      {"sum of an empty vector adds nothing",
       [](V v) { return dvariable(sum(dvar_vector()) + v(v.indexmin())); }, mixed,
       [](P p) { return unit(p, 0); }},
      {"sum(m) of a ragged matrix",
       [](V v) {
         // Row lengths 2, 3 and 1 use up the six values of the point, each of which must come back
         // with slope 1.
         const int lb = v.indexmin();
         return sum(matrix_of(v, lb, lb, lb + 1, {2, 3, 1}));
       },
       {1.5, -2.0, 0.5, 3.0, 0.25, -1.0},
       [](P p) { return each(p, [](P, size_t) { return 1.0; }); }},
      {"norm2(v)", [](V v) { return norm2(all_of(v)); }, mixed,
       [](P p) { return each(p, [](P q, size_t k) { return 2 * q[k]; }); }},
      {"norm(v)", [](V v) { return norm(all_of(v)); }, mixed,
       [](P p) { return each(p, [](P q, size_t k) { return q[k] / length(q); }); }},
      {"norm of a zero vector has slope 0", [](V v) { return norm(all_of(v)); }, {0.0, 0.0, 0.0},
       [](P p) { return each(p, [](P, size_t) { return 0.0; }); }},
      {"min(v)", [](V v) { return min(all_of(v)); }, {2.0, 0.5, 1.0, 3.0},
       [](P p) { return unit(p, 1); }},
      {"max(v)", [](V v) { return max(all_of(v)); }, {2.0, 5.0, 1.0, 3.0},
       [](P p) { return unit(p, 1); }},
      {"min of a weighted vector",
       [](V v) { return min(elem_prod(all_of(v), make_point(v.indexmin(), {1, 2, 3}))); },
       {2.0, -0.5, 1.0}, [](P) { return std::vector<double>{0, 2, 0}; }},
      {"posfun(v, eps, pen) on both sides of eps, pen added in",
       [](V v) {
         // posfun adds its penalties to pen, so pen has to start at 0. Adding it to the weighted
         // sum lets one gradient check both results of the call.
         dvariable pen = 0.0;
         dvar_vector z = posfun(all_of(v), eps, pen);
         return dvariable(weighted_sum(z) + pen);
       },
       {1.5, 0.5, -0.3},
       [](P p) {
         std::vector<double> g(p.size());
         for (size_t k = 0; k < p.size(); ++k) {
           // Below eps the value is eps / (2 - x / eps), whose slope is 1 / d^2, and the penalty
           // 0.01 * (x - eps)^2 adds 0.02 * (x - eps). For x = 0.5, d is 1.5, so the slope is
           // weight / 2.25 - 0.01. From eps up the element passes unchanged and adds no penalty.
           const double x = p[k], d = 2.0 - x / eps;
           g[k] = x >= eps ? weight(static_cast<int>(k))
                           : weight(static_cast<int>(k)) / (d * d) + 0.02 * (x - eps);
         }
         return g;
       }},
  };
}

// Only the name is new; it ties the test and its instantiation together as a suite of their own.
class ReductionGradients : public with_stack_sizes {};

TEST_P(ReductionGradients, EveryFormAgreesWithFormulaAndDifferences) {
  // The full table runs under each stack size, so the small sizes also cover entries and saved
  // items that had to be spilled and read back.
  expect_cases_agree(reduction_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, ReductionGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// ---- known values ----------------------------------------------------------------

TEST(ReductionValues, SumOfOneTwoThreeIsSixWithUnitSlopes) {
  gradient_structure engine;
  recorded_function f = [](V v) { return sum(v); };
  EXPECT_EQ(unrecorded_value(f, make_point(1, {1, 2, 3})), 6.0);
  // The tolerance is 0 because slopes of exactly 1 leave nothing to round.
  expect_gradient_agrees("sum(1,2,3)", f, make_point(1, {1, 2, 3}), {1, 1, 1}, 0.0);
}

TEST(ReductionValues, NormOfThreeFourIsFiveAndOfZerosIsZeroWithZeroAdjoints) {
  gradient_structure engine;
  recorded_function f = [](V v) { return norm(v); };
  // 3*3 + 4*4 = 25, whose root 5 is exact.
  EXPECT_EQ(unrecorded_value(f, make_point(1, {3, 4})), 5.0);
  EXPECT_EQ(unrecorded_value(f, make_point(1, {0, 0})), 0.0);
  // The root has no finite slope at 0, so the usual formula would give NaN or infinity. Comparing
  // with 0.0 rejects both, as NaN equals nothing.
  const dvector g = recorded_gradient(f, make_point(1, {0, 0}));
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 0.0);
}

TEST(ReductionValues, MinAndMaxPassTheirAdjointToTheFirstOfEqualExtremes) {
  gradient_structure engine;
  recorded_function smallest = [](V v) { return min(v); };
  recorded_function largest = [](V v) { return max(v); };
  EXPECT_EQ(unrecorded_value(smallest, make_point(1, {2, 1, 1, 3})), 1.0);
  // The smallest value stands at 2 and 3. The adjoint goes undivided to index 2, not as a half to
  // each.
  const dvector g = recorded_gradient(smallest, make_point(1, {2, 1, 1, 3}));
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 1.0);
  EXPECT_EQ(g(3), 0.0);
  EXPECT_EQ(g(4), 0.0);
  // The maximum is tried from origin 0, with its equal values at 1 and 2, so a position confused
  // with an index would show as a shifted adjoint.
  EXPECT_EQ(unrecorded_value(largest, make_point(0, {1, 3, 3, 2})), 3.0);
  const dvector h = recorded_gradient(largest, make_point(0, {1, 3, 3, 2}));
  EXPECT_EQ(h(0), 0.0);
  EXPECT_EQ(h(1), 1.0);
  EXPECT_EQ(h(2), 0.0);
  EXPECT_EQ(h(3), 0.0);
}

TEST(ReductionValues, SignsAreOneAboveZeroAndMinusOneOtherwise) {
  gradient_structure engine;
  dvar_vector v(3, 5);
  v.elem_value(3) = -2;
  // Zero is the edge case: it is counted with the negative values and gives -1, not 0.
  v.elem_value(4) = 0;
  v.elem_value(5) = 5;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const ivector s = sgn(v);
  // The signs are plain integers without a derivative, so the call must leave the entry stack
  // untouched.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  ASSERT_EQ(s.indexmin(), 3);
  ASSERT_EQ(s.indexmax(), 5);
  EXPECT_EQ(s(3), -1);
  EXPECT_EQ(s(4), -1);
  EXPECT_EQ(s(5), 1);
}

// ---- what the vector sum records -----------------------------------------------------

TEST(ReductionRecord, SumPushesOneEntryAndTwoPositions) {
  gradient_structure engine;
  dvar_vector v(1, 3);
  for (int i = 1; i <= 3; ++i) v.elem_value(i) = i;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  dvariable s = sum(v);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1);
  EXPECT_EQ(before->func, &X_dv_sum);
  // The offset can be compared with the full size because a new engine starts at 0. No element
  // values are among the saved items, since the slope of a sum does not depend on them.
  EXPECT_EQ(gradient_structure::fp->offset,
            position_bytes + sizeof(void*) + marker_bytes(8));
}

TEST(ReductionRecord, SumOfAnEmptyVectorIsZeroAndSavesNothing) {
  gradient_structure engine;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  dvariable s = sum(dvar_vector());
  EXPECT_EQ(value(s), 0.0);
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
  // Making the zero result may itself push an entry, so the pointer is not required to stand
  // still. What must not appear is the entry of the vector sum, which would look for saved items
  // that were not written.
  for (const grad_stack_entry* e = before; e < gradient_structure::GRAD_STACK1->ptr; ++e) {
    EXPECT_NE(e->func, &X_dv_sum);
  }
}

TEST(ReductionRecord, RecordingOffComputesValuesAndPushesNothing) {
  gradient_structure engine;
  dvar_vector v(0, 2);
  // The values give whole results throughout: the sum is 3 - 4 + 12 = 11, the squares add to 9 +
  // 16 + 144 = 169, and the norm is 13.
  v.elem_value(0) = 3;
  v.elem_value(1) = -4;
  v.elem_value(2) = 12;
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  gradient_structure::set_NO_DERIVATIVES();
  EXPECT_EQ(value(sum(v)), 11.0);
  EXPECT_EQ(value(norm2(v)), 169.0);
  EXPECT_EQ(value(norm(v)), 13.0);
  EXPECT_EQ(value(min(v)), -4.0);
  EXPECT_EQ(value(max(v)), 12.0);
  // The check comes after all five operations, so it also covers steps inside them, such as the
  // root in norm.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
}

// ---- failures -------------------------------------------------------------------

TEST(ReductionFailures, ExtremesOfAnEmptyVectorEndTheRun) {
  gradient_structure engine;
  const dvar_vector none;
  // There is no element to return and no index to pass an adjoint to, so both extremes end the run
  // with status 1, each naming itself in the text.
  EXPECT_FATAL(min(none), 1, "Error -- vector has no elements in min(_CONST dvar_vector&)\n");
  EXPECT_FATAL(max(none), 1, "Error -- vector has no elements in max(_CONST dvar_vector&)\n");
}

}  // namespace
