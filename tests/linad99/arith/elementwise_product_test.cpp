// Elementwise products and quotients: every form's gradient against its
// formula and central differences (origins 0 and 3, aliasing, chains whose
// temporaries reuse arena cells, stacks small enough to spill), the exact
// record each form leaves, recording switched off, bounds errors and a
// routine that reads the derivative-information stack out of step.
#include <fvar.hpp>
#include <unistd.h>

#include <cmath>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// Constants over v's range.
dvector c3(V v) { return make_point(v.indexmin(), {0.5, -2.0, 3.0}); }
// The numbers c3 hands to the operations, indexed from 0 for the gradient formulas; the two lists
// must stay equal.
const double c[] = {0.5, -2.0, 3.0};
// The whole point vector as a recorded copy.
dvar_vector x3(V v) { return operand(v, v.indexmin(), v.indexmin(), 3); }

// Each case holds a name, the recorded function, the point and the gradient formula. The formulas
// index from 0 whatever the origin of v, and weight(k) is the derivative of weighted_sum with
// respect to result element k. With six variables, entries 0..2 belong to the first operand and
// 3..5 to the second.
std::vector<gradient_case> product_and_quotient_cases() {
  return {
      {"elem_prod(x, y)", [](V v) { return weighted_sum(elem_prod(first_half(v), second_half(v))); },
       {1, 2, 3, 4, 5, 6},
       [](P p) {
         // Each factor is the other's derivative: at this point g[0] = 4 weight(0) and g[3] = 1
         // weight(0).
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           g[k] = weight(k) * p[k + 3];
           g[k + 3] = weight(k) * p[k];
         }
         return g;
       }},
      {"elem_prod(c, x)", [](V v) { return weighted_sum(elem_prod(c3(v), x3(v))); },
       {1.5, -2, 4},
       [](P) {
         // Only x is variable, so the derivative is the constant factor and the point is not
         // needed.
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = weight(k) * c[k];
         return g;
       }},
      {"elem_prod(x, c)", [](V v) { return weighted_sum(elem_prod(x3(v), c3(v))); },
       {1.5, -2, 4},
       [](P) {
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = weight(k) * c[k];
         return g;
       }},
      {"elem_div(x, y)", [](V v) { return weighted_sum(elem_div(first_half(v), second_half(v))); },
       {1, -2, 3, 4, 5, -6},
       [](P p) {
         // The divisor's derivative is -x / y^2: for k = 1, x = -2 and y = 5 give +2/25 times
         // weight(1), so a lost sign would show.
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           g[k] = weight(k) / p[k + 3];
           g[k + 3] = -weight(k) * p[k] / (p[k + 3] * p[k + 3]);
         }
         return g;
       }},
      {"elem_div(c, x)", [](V v) { return weighted_sum(elem_div(c3(v), x3(v))); },
       {1.5, -2, 4},
       [](P p) {
         // The constant is the numerator here, so the derivative depends on the point: for k = 0
         // it is -0.5 / 2.25 times weight(0).
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = -weight(k) * c[k] / (p[k] * p[k]);
         return g;
       }},
      {"elem_div(x, c)", [](V v) { return weighted_sum(elem_div(x3(v), c3(v))); },
       {1.5, -2, 4},
       [](P) {
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = weight(k) / c[k];
         return g;
       }},
      {"elem_prod(x, x): both contributions reach x",
       [](V v) {
         // One named copy serves as both operands. The reverse sweep has to add its two
         // contributions; if the second replaced the first, the gradient would be half of what is
         // expected.
         dvar_vector x = x3(v);
         return weighted_sum(elem_prod(x, x));
       },
       {1.5, -2, 4},
       [](P p) {
         std::vector<double> g(3);
         for (int k = 0; k < 3; ++k) g[k] = 2 * weight(k) * p[k];
         return g;
       }},
      {"elem_div(x, x) is constant",
       [](V v) {
         // The contributions 1 / x and -x / x^2 cancel, which happens only if both are added to
         // the same variable.
         dvar_vector x = x3(v);
         return weighted_sum(elem_div(x, x));
       },
       {1.5, -2, 4}, [](P) { return std::vector<double>{0, 0, 0}; }},
      {"operands are views of the independent variables themselves",
       [](V v) {
         // Skips the recorded copy that x3 makes. Dividing and multiplying by the same constants
         // leaves the variables, so only the weights remain in the gradient.
         dvar_vector all(v);
         const int lb = v.indexmin();
         return weighted_sum(elem_prod(c3(v), elem_div(all(lb, lb + 2), c3(v))));
       },
       {1.5, -2, 4}, [](P) { return std::vector<double>{weight(0), weight(1), weight(2)}; }},
      {"elem_prod(elem_div(x, y), y) = x",
       [](V v) {
         // y enters twice: directly with derivative x / y, and through the quotient with -x / y^2
         // times y. The two cancel, leaving zeros for the second half.
         dvar_vector y = second_half(v);
         return weighted_sum(elem_prod(elem_div(first_half(v), y), y));
       },
       {1, -2, 3, 4, 5, -6},
       [](P) { return std::vector<double>{weight(0), weight(1), weight(2), 0, 0, 0}; }},
      {"temporaries freed in turn reuse the same arena cells",
       [](V v) {
         dvar_vector x = first_half(v), y = second_half(v);
         dvariable s = 0.0;
         // The quotient and product of each round die at the end of the statement and the next
         // round reuses their cells. The reverse sweep therefore cannot rely on what those cells
         // hold at the end. The four rounds add up to the factor 4 in the formula.
         for (int m = 0; m < 4; ++m) s += weighted_sum(elem_prod(x, elem_div(y, c3(v))));
         return s;
       },
       {1, 2, 3, 4, 5, 6},
       [](P p) {
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           g[k] = 4 * weight(k) * p[k + 3] / c[k];
           g[k + 3] = 4 * weight(k) * p[k] / c[k];
         }
         return g;
       }},
  };
}

// The tests of this suite run once for each stack size listed in the instantiation below.
class ElementwiseGradients : public with_stack_sizes {};

TEST_P(ElementwiseGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_cases_agree(product_and_quotient_cases());
}

TEST_P(ElementwiseGradients, ProductAndQuotientOfTheWorkedExamples) {
  {
    // Values only: recording is off until the end of this block and must be on again before the
    // gradients below. The checks inside are EXPECT, not ASSERT, because an early return would
    // skip switching it back on.
    gradient_structure::set_NO_DERIVATIVES();
    dvar_vector x(make_point(1, {1, 2, 3})), y(make_point(1, {4, 5, 6}));
    const dvar_vector z = elem_prod(x, y);
    EXPECT_EQ(value(z(1)), 4.0);
    EXPECT_EQ(value(z(2)), 10.0);
    EXPECT_EQ(value(z(3)), 18.0);
    // Subranges 1..2 of both operands: 1/4 and 2/5.
    const dvar_vector q = elem_div(x(1, 2), y(1, 2));
    EXPECT_EQ(value(q(1)), 0.25);
    EXPECT_EQ(value(q(2)), 0.4);
    gradient_structure::set_YES_DERIVATIVES();
  }
  // The gradient of sum(x .* y) is y for x and x for y.
  recorded_function sum_of_product = [](V v) {
    // Elements are addressed from z.indexmin() so the function does not depend on the origin of
    // the point.
    dvar_vector z = elem_prod(first_half(v), second_half(v));
    return dvariable(z(z.indexmin()) + z(z.indexmin() + 1) + z(z.indexmin() + 2));
  };
  expect_gradient_agrees("sum(elem_prod)", sum_of_product, make_point(1, {1, 2, 3, 4, 5, 6}),
                         {4, 5, 6, 1, 2, 3}, 1e-15);
  // (1,2) ./ (2,4) = (0.5,0.5); the sum's gradient is (0.5,0.25) and (-0.25,-0.125).
  recorded_function sum_of_quotient = [](V v) {
    // The point has four numbers here, so each half has two elements.
    dvar_vector z = elem_div(first_half(v), second_half(v));
    return dvariable(z(z.indexmin()) + z(z.indexmin() + 1));
  };
  EXPECT_EQ(unrecorded_value(sum_of_quotient, make_point(1, {1, 2, 2, 4})), 1.0);
  expect_gradient_agrees("sum(elem_div)", sum_of_quotient, make_point(1, {1, 2, 2, 4}),
                         {0.5, 0.25, -0.25, -0.125}, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Buffers, ElementwiseGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

TEST(ElementwiseSpill, SmallBuffersSpillBothStacksAndReadEverythingBack) {
  // Both sizes have to be set before the engine is constructed, since it allocates its buffers
  // from them.
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(16);
  gradient_structure::set_CMPDIF_BUFFER_SIZE(40);
  gradient_structure engine;
  independent_variables start(0, 5);
  for (int i = 0; i <= 5; ++i) start(i) = i + 1.0;
  dvar_vector v(start);
  // Algebraically this is x (y / x) = y. The quotient alone saves six doubles, 48 bytes, more than
  // the 40-byte buffer, so spilling cannot be avoided.
  dvariable s = weighted_sum(elem_prod(first_half(v), elem_div(second_half(v), first_half(v))));
  // Seeking by 0 from the current position moves nothing and returns the file offset; a positive
  // value shows that a block was written out.
  EXPECT_GT(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR), 0);
  EXPECT_GT(::lseek(gradient_structure::GRAD_STACK1->_GRADFILE_PTR, 0, SEEK_CUR), 0);
  dvector g(0, 5);
  gradcalc(6, g);
  EXPECT_NEAR(g(3), weight(0), 1e-15);  // the product is the second half
  EXPECT_NEAR(g(0), 0.0, 1e-15);
  EXPECT_EQ(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR), 0) << "all blocks read back";
  // Besides the file, the buffer in memory must be used up: each saved item was read exactly as
  // far as it was written.
  EXPECT_EQ(gradient_structure::fp->offset, 0u);
}

// What each form leaves: one entry, and its saved items in bytes (n = 3).
struct record_case {
  const char* name;
  // All forms share one signature, x, y and the constant vector, and each lambda leaves unnamed
  // the operands its form does not use.
  std::function<dvar_vector(const dvar_vector&, const dvar_vector&, const dvector&)> op;
  std::size_t values;     // saved doubles
  std::size_t positions;  // saved positions
  std::size_t markers;    // marker characters
};

// The counts are exact expectations, so a change to what a form saves must be matched here.
// elem_prod(x, y), for instance, saves both operands, 2 times 3 doubles, because each is the
// other's derivative, while a product with a constant saves three.
std::vector<record_case> record_cases() {
  using D = const dvector&;
  return {
      {"elem_prod(x, y)", [](V x, V y, D) { return elem_prod(x, y); }, 6, 3, 2},
      {"elem_prod(c, v)", [](V x, V, D k) { return elem_prod(k, x); }, 3, 3, 2},
      {"elem_prod(v, c)", [](V x, V, D k) { return elem_prod(x, k); }, 3, 3, 2},
      {"elem_div(x, y)", [](V x, V y, D) { return elem_div(x, y); }, 6, 4, 20},
      {"elem_div(c, v)", [](V x, V, D k) { return elem_div(k, x); }, 3, 3, 16},
      {"elem_div(v, c)", [](V x, V, D k) { return elem_div(x, k); }, 6, 3, 16},
  };
}

TEST(ElementwiseRecord, EachFormPushesOneEntryAndItsSavedItems) {
  gradient_structure engine;
  dvar_vector x(1, 3), y(1, 3);
  for (int i = 1; i <= 3; ++i) {
    // elem_value writes the number directly, without recording an assignment.
    x.elem_value(i) = i;
    y.elem_value(i) = 2.0 * i;
  }
  const dvector k = make_point(1, {1, 2, 4});
  for (const record_case& r : record_cases()) {
    // Both readings are taken anew for each form, since the previous form has advanced the two
    // stacks.
    const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
    const unsigned int offset = gradient_structure::fp->offset;
    dvar_vector z = r.op(x, y, k);
    // One entry stands for the whole vector operation, not one per element.
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1) << r.name;
    // For elem_prod(x, y) this is 48 bytes of doubles plus three positions and the bytes of two
    // markers. The difference is meaningful only while the buffer is not written out between the
    // readings, so small buffers would not suit this test.
    EXPECT_EQ(gradient_structure::fp->offset - offset,
              r.values * sizeof(double) + r.positions * position_bytes + marker_bytes(r.markers))
        << r.name;
  }
}

TEST(ElementwiseRecord, RecordingOffComputesValuesAndMovesNeitherStack) {
  gradient_structure engine;
  dvar_vector x(0, 2), y(0, 2);
  for (int i = 0; i <= 2; ++i) {
    x.elem_value(i) = i + 1.0;
    y.elem_value(i) = 4.0 - i;
  }
  const dvector k = make_point(0, {1, 2, 4});
  // Taken once outside the loop: over all six forms together the pointer must stay where it is.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  gradient_structure::set_NO_DERIVATIVES();
  for (const record_case& r : record_cases()) {
    dvar_vector z = r.op(x, y, k);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before) << r.name;
    EXPECT_EQ(gradient_structure::fp->offset, 0u) << r.name;
  }
  // x holds 1, 2, 3 and y holds 4, 3, 2 at indices 0..2.
  EXPECT_EQ(value(elem_prod(x, y)(2)), 3.0 * 2.0);
  EXPECT_EQ(value(elem_div(x, k)(1)), 2.0 / 2.0);
  EXPECT_EQ(value(elem_div(k, y)(2)), 4.0 / 2.0);
}

TEST(ElementwiseBounds, OperandsOverDifferentRangesEndTheRun) {
  gradient_structure engine;
  // Both ranges have three elements, so only a comparison of the index bounds, not of the lengths,
  // finds the mismatch.
  dvar_vector x(1, 3), y(0, 2);
  const dvector k(0, 2);
  // The forms with a constant operand report under the name of the two-variable form, so one text
  // serves all three products, and likewise the quotients.
  const char* product =
      "Incompatible bounds in dvar_vector elem_prod(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";
  const char* quotient =
      "Incompatible bounds in dvar_vector elem_div(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n";
  EXPECT_FATAL(elem_prod(x, y), 1, product);
  EXPECT_FATAL(elem_prod(k, x), 1, product);
  EXPECT_FATAL(elem_prod(x, k), 1, product);
  EXPECT_FATAL(elem_div(x, y), 1, quotient);
  EXPECT_FATAL(elem_div(k, x), 1, quotient);
  EXPECT_FATAL(elem_div(x, k), 1, quotient);
}

#ifdef MORVIL_SAFE_BUILD
TEST(ElementwiseMarkers, ARoutineReadingOutOfStepEndsTheRun) {
  // The whole life of the engine sits in one callable, so EXPECT_FATAL can run it as a single
  // expression.
  auto sweep_with_stray_item = [] {
    gradient_structure engine;
    independent_variables start(1, 2);
    start(1) = 2;
    start(2) = 3;
    dvar_vector v(start);
    // The stack is read last in, first out, so the stray item saved after this product is met
    // before the product's own record.
    dvar_vector z = elem_prod(v, v);
    save_int_value(7);  // nothing reads this, so the routine's first marker is wrong
    dvariable s = z(1) + z(2);
    dvector g(1, 2);
    // The reverse sweep is where the mismatch surfaces; saving the extra item raises no error.
    gradcalc(2, g);
  };
  EXPECT_FATAL(sweep_with_stray_item(), 1, "Error reading stack identifer for a\n");
}
#endif

}  // namespace
