// Elementary functions of scalar variables: every form gives the gradient of
// its formula and of central differences at points on both sides of its
// branches, records one entry for the routine its slope needs, computes the
// same values with recording off, and stops at the root of 0.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <memory>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using P = const prevariable&;
using V = const dvar_vector&;
using point = std::vector<double>;

// The element is found through indexmin rather than a fixed subscript, because each case runs with
// its point indexed from 0 and again from 3.
prevariable first(V v) { return v(v.indexmin()); }
prevariable second(V v) { return v(v.indexmin() + 1); }

// One row of the gradient test. The vector that gradient returns has as many values as the point:
// one slope for "pow(x, 2.5)", two for "pow(x, y)".
struct FunctionCase {
  const char* name;
  recorded_function f;
  std::vector<point> points;
  // The gradient by formula at a point, in the order of the point's values.
  std::function<point(const point&)> gradient;
};

// A function of one variable with its slope.
FunctionCase unary(const char* name, std::function<prevariable&(P)> fn, std::vector<point> points,
                   std::function<double(double)> slope) {
  // fn hands back a reference to a temporary, so its result is copied into a dvariable before the
  // lambda returns. The slope is given p[0] alone, so the points of a unary case hold one value
  // each.
  return {name, [fn](V v) { return dvariable(fn(first(v))); }, std::move(points),
          [slope](const point& p) { return point{slope(p[0])}; }};
}

std::vector<FunctionCase> function_cases() {
  // The points respect branches and domains: fabs is taken at -2 and 3, asin and acos stay inside
  // (-1, 1), and log and sqrt stay above 0. A new point has to keep its formula finite as well.
  return {
      unary("exp", [](P x) -> prevariable& { return exp(x); }, {{-1.3}, {0.4}, {2.0}},
            [](double x) { return std::exp(x); }),
      unary("log", [](P x) -> prevariable& { return log(x); }, {{0.3}, {2.5}},
            [](double x) { return 1 / x; }),
      unary("log10", [](P x) -> prevariable& { return log10(x); }, {{0.3}, {100.0}},
            [](double x) { return (1 / x) / 2.3025851; }),
      unary("sin", [](P x) -> prevariable& { return sin(x); }, {{-0.7}, {1.2}},
            [](double x) { return std::cos(x); }),
      unary("cos", [](P x) -> prevariable& { return cos(x); }, {{-0.7}, {1.2}},
            [](double x) { return -std::sin(x); }),
      unary("tan", [](P x) -> prevariable& { return tan(x); }, {{-0.7}, {1.2}},
            [](double x) { return 1 / (std::cos(x) * std::cos(x)); }),
      unary("asin", [](P x) -> prevariable& { return asin(x); }, {{-0.5}, {0.8}},
            [](double x) { return 1 / std::sqrt(1 - x * x); }),
      unary("acos", [](P x) -> prevariable& { return acos(x); }, {{-0.5}, {0.8}},
            [](double x) { return -1 / std::sqrt(1 - x * x); }),
      unary("atan", [](P x) -> prevariable& { return atan(x); }, {{-2.0}, {0.5}},
            [](double x) { return 1 / (1 + x * x); }),
      unary("sinh", [](P x) -> prevariable& { return sinh(x); }, {{-1.5}, {0.7}},
            [](double x) { return std::cosh(x); }),
      unary("cosh", [](P x) -> prevariable& { return cosh(x); }, {{-1.5}, {0.7}},
            [](double x) { return std::sinh(x); }),
      unary("tanh", [](P x) -> prevariable& { return tanh(x); }, {{-1.5}, {0.7}},
            [](double x) { return 1 / (std::cosh(x) * std::cosh(x)); }),
      unary("sigmoid", [](P x) -> prevariable& { return sigmoid(x); }, {{-2.0}, {0.3}},
            [](double x) { return 1 / (2.8 * (1 + x * x)); }),
      unary("sqrt", [](P x) -> prevariable& { return sqrt(x); }, {{0.25}, {4.0}},
            [](double x) { return 0.5 / std::sqrt(x); }),
      unary("sqr is the square root", [](P x) -> prevariable& { return sqr(x); }, {{0.25}, {4.0}},
            [](double x) { return 0.5 / std::sqrt(x); }),
      unary("square", [](P x) -> prevariable& { return square(x); }, {{-1.5}, {2.0}},
            [](double x) { return 2 * x; }),
      unary("cube", [](P x) -> prevariable& { return cube(x); }, {{-1.5}, {2.0}},
            [](double x) { return 3 * x * x; }),
      unary("fourth", [](P x) -> prevariable& { return fourth(x); }, {{-1.5}, {2.0}},
            [](double x) { return 4 * x * x * x; }),
      unary("fabs", [](P x) -> prevariable& { return fabs(x); }, {{-2.0}, {3.0}},
            [](double x) { return x < 0 ? -1.0 : 1.0; }),
      unary("ldexp(x, 3)", [](P x) -> prevariable& { return ldexp(x, 3); }, {{1.5}, {-0.2}},
            [](double) { return 8.0; }),
      unary("ldexp(x, -2)", [](P x) -> prevariable& { return ldexp(x, -2); }, {{1.5}},
            [](double) { return 0.25; }),
      unary("pow(x, 2.5)", [](P x) -> prevariable& { return pow(x, 2.5); }, {{1.7}, {0.3}},
            [](double x) { return 2.5 * std::pow(x, 1.5); }),
      unary("pow(x, -1.5)", [](P x) -> prevariable& { return pow(x, -1.5); }, {{1.7}},
            [](double x) { return -1.5 * std::pow(x, -2.5); }),
      unary("pow(x, 2.0)", [](P x) -> prevariable& { return pow(x, 2.0); }, {{3.0}, {-1.2}},
            [](double x) { return 2 * x; }),
      unary("pow(2.5, x)", [](P x) -> prevariable& { return pow(2.5, x); }, {{-1.0}, {1.3}},
            [](double x) { return std::log(2.5) * std::pow(2.5, x); }),
      {"pow(x, y)", [](V v) { return dvariable(pow(first(v), second(v))); },
       {{1.7, 2.3}, {0.5, -1.2}, {3.0, 2.0}},
       [](const point& p) {
         // The points keep x positive, since the slope in y takes log(x). At (3, 2) the slopes are
         // 2 * 3 = 6 and 9 * log(3), about 9.89.
         const double x = p[0], y = p[1];
         return point{y * std::pow(x, y - 1), std::pow(x, y) * std::log(x)};
       }},
      // The point's order is (y, x) for atan2(y, x) = atan(y/x).
      {"atan2(y, x)", [](V v) { return dvariable(atan2(first(v), second(v))); },
       {{-1.0, -1.0}, {2.0, 0.5}, {0.3, -2.0}},
       [](const point& p) {
         // The slopes of atan(y/x) are x/r2 in y and -y/r2 in x, listed in the point's order. At
         // (-1, -1) r2 is 2, so they are -0.5 and 0.5.
         const double y = p[0], x = p[1], r2 = x * x + y * y;
         return point{x / r2, -y / r2};
       }},
      {"atan2(1.5, x)", [](V v) { return dvariable(atan2(1.5, first(v))); }, {{0.7}, {-2.0}},
       [](const point& p) { return point{-1.5 / (p[0] * p[0] + 2.25)}; }},
      {"atan2(y, -2.0)", [](V v) { return dvariable(atan2(first(v), -2.0)); }, {{0.7}, {-3.0}},
       [](const point& p) { return point{-2.0 / (p[0] * p[0] + 4.0)}; }},
      // The second atan2 takes the slot the first one's quotient gave back.
      {"atan2(y, x)*atan2(x, y)",
       [](V v) {
         // Each angle is stored in a variable of its own, so a keeps its value while the second
         // call works in reused temporaries.
         dvariable a = atan2(first(v), second(v));
         dvariable b = atan2(second(v), first(v));
         return dvariable(a * b);
       },
       {{0.6, 1.4}, {-2.0, 0.5}},
       [](const point& p) {
         // Product rule: a has slopes x/r2 in y and -y/r2 in x, and b has the same two with the
         // signs turned round. The slope of a * b in y is therefore (x * b - a * x) / r2.
         const double y = p[0], x = p[1], r2 = x * x + y * y;
         const double a = std::atan(y / x), b = std::atan(x / y);
         return point{(x * b - a * x) / r2, (-y * b + a * y) / r2};
       }},
      {"exp(sin(x)*y) + log(x*y)/sqrt(y)",
       [](V v) {
         prevariable x = first(v), y = second(v);
         return dvariable(exp(sin(x) * y) + log(x * y) / sqrt(y));
       },
       {{0.8, 1.9}},
       [](const point& p) {
         // y enters in three places, the product with sin(x), the logarithm and the square root,
         // so its slope is a sum of three terms. Losing one contribution in the reverse sweep
         // would show as a wrong second element.
         const double x = p[0], y = p[1], e = std::exp(std::sin(x) * y);
         return point{e * std::cos(x) * y + 1 / (x * std::sqrt(y)),
                      e * std::sin(x) + 1 / (y * std::sqrt(y)) -
                          0.5 * std::log(x * y) / (y * std::sqrt(y))};
       }},
  };
}

// A function of one variable with the routine its entry must name.
struct UnaryEntry {
  const char* name;
  std::function<prevariable&(P)> f;
  // Compared by address with the func field of the pushed entry.
  void (*routine)();
  // The operand's value. 0.4 lies in the domain of every function here, asin and log included;
  // fabs takes -0.4 to reach its negative branch.
  double at;
};

std::vector<UnaryEntry> unary_entries() {
  void (*const general)() = default_evaluation;
  // The routine expected for square, cube and fourth. The recording test checks the second
  // operand's fields only for entries that name default_evaluation.
  void (*const slope_only)() = default_evaluation2;
  return {
      {"exp", [](P x) -> prevariable& { return exp(x); }, general, 0.4},
      {"log", [](P x) -> prevariable& { return log(x); }, general, 0.4},
      {"log10", [](P x) -> prevariable& { return log10(x); }, general, 0.4},
      {"sin", [](P x) -> prevariable& { return sin(x); }, general, 0.4},
      {"cos", [](P x) -> prevariable& { return cos(x); }, general, 0.4},
      {"tan", [](P x) -> prevariable& { return tan(x); }, general, 0.4},
      {"asin", [](P x) -> prevariable& { return asin(x); }, general, 0.4},
      {"acos", [](P x) -> prevariable& { return acos(x); }, general, 0.4},
      {"atan", [](P x) -> prevariable& { return atan(x); }, general, 0.4},
      {"sinh", [](P x) -> prevariable& { return sinh(x); }, general, 0.4},
      {"cosh", [](P x) -> prevariable& { return cosh(x); }, general, 0.4},
      {"tanh", [](P x) -> prevariable& { return tanh(x); }, general, 0.4},
      {"sigmoid", [](P x) -> prevariable& { return sigmoid(x); }, general, 0.4},
      {"sqrt", [](P x) -> prevariable& { return sqrt(x); }, general, 0.4},
      {"sqr", [](P x) -> prevariable& { return sqr(x); }, general, 0.4},
      {"fabs", [](P x) -> prevariable& { return fabs(x); }, general, -0.4},
      {"ldexp", [](P x) -> prevariable& { return ldexp(x, 5); }, general, 0.4},
      {"pow(x, d)", [](P x) -> prevariable& { return pow(x, 1.5); }, general, 0.4},
      {"pow(d, x)", [](P x) -> prevariable& { return pow(1.5, x); }, general, 0.4},
      {"square", [](P x) -> prevariable& { return square(x); }, slope_only, 0.4},
      {"cube", [](P x) -> prevariable& { return cube(x); }, slope_only, 0.4},
      {"fourth", [](P x) -> prevariable& { return fourth(x); }, slope_only, 0.4},
  };
}

// The entry the last recorded operation pushed.
const grad_stack_entry& last_entry() { return gradient_structure::GRAD_STACK1->ptr[-1]; }

}  // namespace

TEST(ScalarFunctionGradients, EveryFormAgreesWithFormulaAndDifferences) {
  // The engine owns the stacks that recorded operations write to, so it is built before the first
  // variable and outlives them all.
  gradient_structure engine;
  for (int lb : {0, 3}) {
    for (const FunctionCase& c : function_cases()) {
      for (const point& p : c.points) {
        expect_gradient_agrees(c.name, c.f, make_point(lb, p), c.gradient(p), 1e-12);
      }
    }
  }
}

TEST(ScalarFunctionRecording, EachOneVariableFunctionPushesOneEntryOnItsOperand) {
  gradient_structure engine;
  for (const UnaryEntry& c : unary_entries()) {
    // The operand is made before the stack position is read, so anything its initialisation
    // records is not counted.
    dvariable x = c.at;
    // ptr stands one past the newest entry. A single push therefore moves it to before + 1 and
    // leaves the new entry at ptr[-1].
    grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
    // Held by reference because its address is compared with RETURN_PTR; a copy would be a
    // different object with different storage.
    prevariable& z = c.f(x);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before + 1) << c.name;
    EXPECT_EQ(&z, gradient_structure::RETURN_PTR) << c.name << ": result is the ring temporary";
    const grad_stack_entry& e = last_entry();
    EXPECT_EQ(e.func, c.routine) << c.name;
    // The entry has to name the storage of the result and of x themselves. With the address of a
    // copy of x, the reverse sweep would add the slope to the copy and x would receive nothing.
    EXPECT_EQ(e.dep_addr, &z.v->x) << c.name;
    EXPECT_EQ(e.ind_addr1, &x.v->x) << c.name;
    // A one-variable entry for default_evaluation has no second operand, which must show as a null
    // address and a zero multiplier, not as values left from earlier use of the slot.
    if (c.routine == default_evaluation) {
      EXPECT_EQ(e.ind_addr2, nullptr) << c.name;
      EXPECT_EQ(e.mult2, 0.0) << c.name;
    }
  }
}

TEST(ScalarFunctionRecording, RecordingOffGivesTheSameValuesAndPushesNothing) {
  gradient_structure engine;
  for (const UnaryEntry& c : unary_entries()) {
    dvariable x = c.at;
    // The number is taken out at once, since the result sits in a ring temporary that later
    // operations reuse.
    const double recorded = value(c.f(x));
    // Read after the recorded call, so that only a push made with recording off could move the
    // pointer.
    grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
    gradient_structure::set_NO_DERIVATIVES();
    const double unrecorded = value(c.f(x));
    // The switch is shared by the whole engine. It goes back on before the next case, whose first
    // call is meant to record.
    gradient_structure::set_YES_DERIVATIVES();
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before) << c.name;
    // Equality is exact: switching recording off may skip the entry but must not change the
    // arithmetic.
    EXPECT_EQ(unrecorded, recorded) << c.name;
  }
}

TEST(ScalarFunctionValues, StatedValuesAndMultipliers) {
  gradient_structure engine;
  // All operands are made up front, so nothing is recorded between a function call and the
  // last_entry() that inspects it. Keep that order when adding checks, or last_entry() will show
  // another operation.
  dvariable zero = 0.0, hundred = 100.0, three = 3.0, minus_one = -1.0;

  EXPECT_EQ(value(fabs(zero)), 0.0);
  EXPECT_EQ(last_entry().mult1, 1.0) << "fabs has slope +1 at 0";

  EXPECT_DOUBLE_EQ(value(log10(hundred)), 2.0);
  // The multiplier is compared exactly, so it depends on the constant 2.3025851 as written.
  // Dividing by log(10) at full precision changes the ninth significant digit and fails here.
  EXPECT_EQ(last_entry().mult1, 0.01 / 2.3025851);

  EXPECT_EQ(value(pow(three, 2.0)), 9.0);
  // The slope is 2 * x, which is 6 at x = 3.
  EXPECT_EQ(last_entry().mult1, 6.0);

  // The angle is that of the quotient: -1 / -1 is 1, whose arctangent is pi/4, whereas
  // std::atan2(-1, -1) gives -3 pi/4. The three lines cover two variables and a double on either
  // side.
  EXPECT_DOUBLE_EQ(value(atan2(minus_one, minus_one)), M_PI / 4);
  EXPECT_DOUBLE_EQ(value(atan2(-1.0, minus_one)), M_PI / 4);
  EXPECT_DOUBLE_EQ(value(atan2(minus_one, -1.0)), M_PI / 4);

  // Scaling by a power of two is exact: 3 * 2^4 = 48 with slope 2^4 = 16.
  EXPECT_EQ(value(ldexp(three, 4)), 48.0);
  EXPECT_EQ(last_entry().mult1, 16.0);
}

// Zero is kept out of the table because central differences of fabs there give (h - h) / 2h = 0.
// Only the recorded gradient is examined here.
TEST(ScalarFunctionGradients, FabsAtZeroHasSlopePlusOne) {
  gradient_structure engine;
  const dvector g = recorded_gradient([](V v) { return dvariable(fabs(first(v))); },
                                      make_point(1, {0.0}));
  EXPECT_EQ(g(1), 1.0);
}

// At (-2, 2) the slope in the base is 2 * -2 = -4, while the slope in the exponent is 4 * log(-2),
// a NaN. The NaN must stay in its own element and print nothing.
TEST(ScalarFunctionGradients, PowOfANegativeBaseSendsNaNToTheExponent) {
  gradient_structure engine;
  testing::internal::CaptureStderr();
  const dvector g = recorded_gradient(
      [](V v) { return dvariable(pow(first(v), second(v))); }, make_point(1, {-2.0, 2.0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g(1), -4.0);
  EXPECT_TRUE(std::isnan(g(2)));
}

// A negative operand is not fatal, unlike zero: both the root and its slope become NaN. isnan is
// used because a NaN never compares equal, even to itself.
TEST(ScalarFunctionValues, NegativeSquareRootIsNaNWithoutAMessage) {
  gradient_structure engine;
  dvariable x = -4.0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(value(sqrt(x))));
  EXPECT_TRUE(std::isnan(last_entry().mult1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each statement builds its own engine. The second one switches recording off first, which shows
// that the stop does not depend on an entry being pushed.
TEST(ScalarFunctionDeathTest, SquareRootOfZeroIsFatalWhetherOrNotRecording) {
  const char* message = "Attempting to take the derivative of sqrt(prevariable x) at x=0\n";
  EXPECT_FATAL(
      {
        gradient_structure engine;
        dvariable x = 0.0;
        sqrt(x);
      },
      1, message);
  EXPECT_FATAL(
      {
        gradient_structure engine;
        dvariable x = 0.0;
        gradient_structure::set_NO_DERIVATIVES();
        sqrt(x);
      },
      1, message);
  // -0.0 compares equal to 0.0, so it must stop as well. sqr reports the same message as sqrt.
  EXPECT_FATAL(
      {
        gradient_structure engine;
        dvariable x = -0.0;
        sqr(x);
      },
      1, message);
}

// The results match a > b ? a : b for max and a < b ? a : b for min. A tie or a NaN makes the
// comparison false and so selects b, which is why swapping the arguments changes the answer:
// max(NAN, 1) is 1 but max(1, NAN) is NaN.
TEST(DoubleExtrema, TiesAndNaNsGiveTheSecondArgument) {
  EXPECT_EQ(max(1.0, 2.0), 2.0);
  EXPECT_EQ(max(3.0, 2.0), 3.0);
  EXPECT_EQ(min(1.0, 2.0), 1.0);
  EXPECT_EQ(min(3.0, 2.0), 2.0);
  // Equal values told apart by the sign of zero.
  EXPECT_TRUE(std::signbit(max(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(max(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(min(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(min(-0.0, 0.0)));
  EXPECT_EQ(max(NAN, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(max(1.0, NAN)));
  EXPECT_EQ(min(NAN, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(min(1.0, NAN)));
}
