// Scalar arithmetic and assignments: every recorded form gives the gradient
// of its formula and of central differences, with buffers large enough and
// with buffers so small that both stacks spill during the recording.
#include <fvar.hpp>

#include <cmath>
#include <memory>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using binary_function = std::function<dvariable(const prevariable&, const prevariable&)>;

// One form under test: f records it on two variables, point holds their two values, and formula
// returns the partial derivatives in the same order.
struct ScalarCase {
  const char* name;
  binary_function f;
  std::vector<double> point;
  // The gradient by formula at point.
  std::function<std::vector<double>(double, double)> formula;
};

// Single-expression bodies wrap their result in dvariable, the return type that binary_function
// names. Nearly all cases use the point (2, 3), where the two partials usually differ, so swapped
// operands show up.
std::vector<ScalarCase> scalar_cases() {
  using P = const prevariable&;
  return {
      {"x+y", [](P x, P y) { return dvariable(x + y); }, {2, 3}, [](double, double) {
         return std::vector<double>{1, 1};
       }},
      {"x-y", [](P x, P y) { return dvariable(x - y); }, {2, 3}, [](double, double) {
         return std::vector<double>{1, -1};
       }},
      {"x*y", [](P x, P y) { return dvariable(x * y); }, {2, 3}, [](double x, double y) {
         return std::vector<double>{y, x};
       }},
      {"x/y", [](P x, P y) { return dvariable(x / y); }, {2, 3}, [](double x, double y) {
         // At (2, 3) this is 1/3 and -2/9.
         return std::vector<double>{1 / y, -x / (y * y)};
       }},
      {"-x*y", [](P x, P y) { return dvariable(-x * y); }, {2, 3}, [](double x, double y) {
         return std::vector<double>{-y, -x};
       }},
      {"x+d, d+x, x-d, d-x",
       [](P x, P y) { return dvariable((x + 1.5) * (2.5 + y) + (x - 4.0) * (7.0 - y)); },
       {2, 3},
       [](double x, double y) {
         // The constants differ so that each operand order leaves its own trace: the partials are
         // 5.5 + 4 = 9.5 and 3.5 + 2 = 5.5.
         return std::vector<double>{(2.5 + y) + (7 - y), (x + 1.5) - (x - 4)};
       }},
      {"x*d, d*x, x/d, d/x",
       [](P x, P y) { return dvariable(x * 3.0 + 2.0 * y + x / 4.0 + 5.0 / y); },
       {2, 3},
       [](double, double y) {
         return std::vector<double>{3 + 0.25, 2 - 5 / (y * y)};
       }},
      {"x*x", [](P x, P y) { return dvariable(x * x + 0.0 * y); }, {2, 3},
       [](double x, double) { return std::vector<double>{2 * x, 0}; }},
      {"t=x; t+=y; t-=d; t+=d",
       [](P x, P y) {
         // Starts from a default-constructed variable, so the plain assignment is recorded as
         // well. The two constants shift the value by -0.5 but leave the gradient at (1, 1).
         dvariable t;
         t = x;
         t += y;
         t -= 1.0;
         t += 0.5;
         return t;
       },
       {2, 3}, [](double, double) { return std::vector<double>{1, 1}; }},
      {"t=x; t-=y", [](P x, P y) {
         dvariable t = x;
         t -= y;
         return t;
       }, {2, 3}, [](double, double) { return std::vector<double>{1, -1}; }},
      {"t=x; t*=y; t*=d", [](P x, P y) {
         dvariable t(x);
         t *= y;
         t *= 3.0;
         return t;
       }, {2, 3}, [](double x, double y) { return std::vector<double>{3 * y, 3 * x}; }},
      {"t=x; t/=y; t/=d", [](P x, P y) {
         dvariable t(x);
         t /= y;
         t /= 2.0;
         return t;
       }, {2, 3}, [](double x, double y) { return std::vector<double>{0.5 / y, -0.5 * x / (y * y)}; }},
      {"x*=x", [](P x, P y) {
         // Both operands are the same variable, so the reverse step must count it twice: with t =
         // 6 the factor is 12, giving 12 * 3 = 36 for x and 12 * 2 = 24 for y.
         dvariable t = x * y;
         t *= t;
         return t;
       }, {2, 3}, [](double x, double y) { return std::vector<double>{2 * x * y * y, 2 * x * x * y}; }},
      {"x-=x, then +y", [](P x, P y) {
         // The subtraction must cancel the derivative of x * x completely, leaving only the 1 from
         // y.
         dvariable t = x * x;
         t -= t;
         t += y;
         return t;
       }, {2, 3}, [](double, double) { return std::vector<double>{0, 1}; }},
      {"x+=x", [](P x, P y) {
         dvariable t = x * y;
         t += t;
         return t;
       }, {2, 3}, [](double x, double y) { return std::vector<double>{2 * y, 2 * x}; }},
      {"x/=x, then *y", [](P x, P y) {
         // Here t becomes the constant 1, so x must get derivative 0 although it was recorded on
         // the way.
         dvariable t = x + 0.0;
         t /= t;
         return dvariable(t * y);
       }, {2, 3}, [](double, double) { return std::vector<double>{0, 1}; }},
      {"t=d then t=x*y (old value forgotten)", [](P x, P y) {
         // The first assignment reads the old t, 4, and its result is then overwritten. Its
         // derivative must be dropped: x gets 3, not 3 + 4 = 7.
         dvariable t(4.0);
         t = x * t;
         t = x * y;
         return t;
       }, {2, 3}, [](double x, double y) { return std::vector<double>{y, x}; }},
      {"inv(x)*y", [](P x, P y) { return dvariable(inv(x) * y); }, {2, 3},
       [](double x, double y) { return std::vector<double>{-y / (x * x), 1 / x}; }},
      {"long chain through the ring",
       [](P x, P y) {
         // Each pass adds x * y - 0.5 * x, so the gradient is 300 * 2.5 = 750 and 300 * 2 = 600.
         // The 300 passes also record far more than the 16 entries of the small buffer.
         dvariable s = 0.0;
         for (int k = 0; k < 300; ++k) s = s + x * y - 0.5 * x;
         return s;
       },
       {2, 3}, [](double x, double y) { return std::vector<double>{300 * (y - 0.5), 300 * x}; }},
  };
}

// The stack size counts entries, while the other buffer is measured in bytes.
struct EngineSizes {
  long gradstack_entries;
  long cmpdif_bytes;
};

class ScalarGradients : public ::testing::TestWithParam<EngineSizes> {
 protected:
  // The sizes are static settings, so they are set before the engine that is to use them is built.
  void SetUp() override {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(GetParam().gradstack_entries);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam().cmpdif_bytes);
    engine = std::make_unique<gradient_structure>();
  }
  // The engine goes first, then the sizes return to those of the large case; left at 16 and 400
  // they would apply to engines built by later tests.
  void TearDown() override {
    engine.reset();
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(1400000);
  }
  // Held by pointer so that construction can wait until SetUp has set the sizes.
  std::unique_ptr<gradient_structure> engine;
};

}  // namespace

TEST_P(ScalarGradients, EveryFormAgreesWithFormulaAndDifferences) {
  // Two lower bounds show that nothing relies on indices starting at 1: with 3, the variables sit
  // at indices 3 and 4, which is why the wrapper below starts from indexmin.
  for (int lb : {0, 3}) {
    for (const ScalarCase& c : scalar_cases()) {
      const binary_function f = c.f;
      recorded_function of_vector = [f](const dvar_vector& v) {
        return f(v(v.indexmin()), v(v.indexmin() + 1));
      };
      expect_gradient_agrees(c.name, of_vector, make_point(lb, c.point),
                             c.formula(c.point[0], c.point[1]), 1e-12);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, ScalarGradients,
                         ::testing::Values(EngineSizes{40000, 1400000}, EngineSizes{16, 400}));

// gradcalc is not handed f; it differentiates the last result recorded, so nothing else may be
// recorded between the product and the call. The values are small whole numbers, so exact
// comparison holds.
TEST(ScalarGradient, ProductAtTwoThreeIsThreeTwo) {
  gradient_structure engine;
  independent_variables start(1, 2);
  start(1) = 2;
  start(2) = 3;
  dvar_vector x(start);
  dvariable f = x(1) * x(2);
  dvector g(1, 2);
  gradcalc(2, g);
  EXPECT_EQ(g(1), 3.0);
  EXPECT_EQ(g(2), 2.0);
}

TEST(ScalarRecording, RecordingOffComputesTheSameValuesAndPushesNothing) {
  gradient_structure engine;
  dvariable x = 2.0, y = 3.0;
  // Read after x and y are set up, so that only the expression for z can move the pointer.
  grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  gradient_structure::set_NO_DERIVATIVES();
  dvariable z = x * y / (x - 0.5) + -y;
  // Recording is a static switch, so it is turned back on before the checks. The value expected is
  // 6 / 1.5 - 3 = 1.
  gradient_structure::set_YES_DERIVATIVES();
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_DOUBLE_EQ(value(z), 2.0 * 3.0 / 1.5 - 3.0);
}

// Covers a variable divisor and a plain double one, with the capture started before both so that a
// message from either would be seen.
TEST(ScalarRecording, DivisionByZeroGivesInfinityWithoutAMessage) {
  gradient_structure engine;
  dvariable x = 2.0, zero = 0.0;
  testing::internal::CaptureStderr();
  dvariable q = x / zero;
  dvariable r = x / 0.0;
  EXPECT_TRUE(std::isinf(value(q)));
  EXPECT_TRUE(std::isinf(value(r)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One check per combination: two variables, variable with constant, constant with variable. Equal
// pairs such as a <= 1.0 and 2.0 >= b test the boundary of the inclusive comparisons.
TEST(ScalarComparisons, CompareValuesInEveryCombination) {
  gradient_structure engine;
  dvariable a = 1.0, b = 2.0;
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && !(a == b));
  EXPECT_TRUE(a < 1.5 && a <= 1.0 && a == 1.0 && b > 1.5 && b >= 2.0 && b != 1.0);
  EXPECT_TRUE(0.5 < a && 1.0 <= a && 1.0 == a && 3.0 > b && 2.0 >= b && 3.0 != b);
}
