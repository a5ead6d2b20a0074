// Bound transforms: the sine and logistic maps and their penalty, the inverse
// map with its moves of out-of-range values and their messages, the
// derivatives of the map, the arctangent map, and the refusal of bounds that
// leave no room. Recorded forms are checked through the shared gradient check.
#include <quillet.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;
const double half_pi = 1.5707963267948966;

// Reads the element at the vector's own lower bound, so the same recorded function works for
// points that start at 1 and at 0.
prevariable first(V v) { return v(v.indexmin()); }

// A copy of y recorded last, so that the sweep takes the gradient of y.
dvariable recorded_last(const prevariable& y) {
  dvariable z;
  z = y;
  return z;
}

// What the print hook received, when the test points the hook here.
std::string printed;
// Has the shape of printf so that the hook can point at it. Messages are appended, so several
// calls pile up until a test clears the string. The text is cut at 511 characters, while the
// returned length is that of the full message.
int capture(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  printed += line;
  return n;
}

// Each test starts on the sine map and leaves the switch at 0 again.
class BoundTransforms : public ::testing::Test {
 protected:
  // The switch is a static member that outlives each test, so it is set both before and after; a
  // logistic test would otherwise change the map under the next one.
  void SetUp() override {
    gradient_structure::Hybrid_bounded_flag = 0;
    printed.clear();
  }
  void TearDown() override { gradient_structure::Hybrid_bounded_flag = 0; }
  static void use_logistic_map() { gradient_structure::Hybrid_bounded_flag = 1; }
};

// The penalty boundp's constant form charges at x.
double constant_penalty(double x, double fmin, double fmax) {
  double pen = 0.0;
  boundp(x, fmin, fmax, pen);
  return pen;
}

}  // namespace

// At 0 the sine vanishes and z is 0.5, so the value is 2 + 4 * 0.5 = 4. The penalty is the
// logarithm of 4 * 0.5 * 0.5 = 1, which is exactly zero.
TEST_F(BoundTransforms, SineMapCentreIsTheMidpointWithNoPenalty) {
  gradient_structure engine;
  double pen = 0.0;
  EXPECT_EQ(boundp(0.0, 2.0, 6.0), 4.0);
  EXPECT_EQ(boundp(0.0, 2.0, 6.0, pen), 4.0);
  EXPECT_EQ(pen, 0.0);
  dvariable x = 0.0, vpen = 0.0;
  EXPECT_EQ(value(boundp(x, 2.0, 6.0, vpen)), 4.0);
  EXPECT_EQ(value(vpen), 0.0);
}

// Without a penalty the bounds are hit exactly. The forms with a penalty use a factor just under
// 0.5, so that z stays off 0 and 1 and the logarithm remains finite. The value then misses the
// bound by a few 1e-15, which is why those checks have a tolerance.
TEST_F(BoundTransforms, SineMapReachesTheBoundsAtPlusMinusOne) {
  gradient_structure engine;
  EXPECT_EQ(boundp(1.0, 2.0, 6.0), 6.0);
  EXPECT_EQ(boundp(-1.0, 2.0, 6.0), 2.0);
  double pen = 0.0;
  EXPECT_NEAR(boundp(1.0, 2.0, 6.0, pen), 6.0, 1e-14 * 4.0);
  dvariable x = 1.0, vpen = 0.0;
  EXPECT_NEAR(value(boundp(x, 2.0, 6.0, vpen)), 6.0, 1e-14 * 4.0);
  EXPECT_TRUE(std::isfinite(pen));
  EXPECT_TRUE(std::isfinite(value(vpen)));
}

// On the range of 4 the constant form charges about 5.8e-5 at 0.3 and 9.3e-4 at 0.9, and the same
// at -0.9. The recorded form charges about 5.8e-8 at 0.3, so the two penalties must not be
// compared without the factor 1e-3.
TEST_F(BoundTransforms, PenaltyGrowsTowardsTheBoundsAndTheVariableOneIsAThousandTimesSmaller) {
  gradient_structure engine;
  const double near_centre = constant_penalty(0.3, 2.0, 6.0);
  const double near_bound = constant_penalty(0.9, 2.0, 6.0);
  EXPECT_GT(near_centre, 0.0);
  EXPECT_GT(near_bound, near_centre);
  EXPECT_NEAR(constant_penalty(-0.9, 2.0, 6.0), near_bound, 1e-15);
  // -(0.001/r) log(4 z (1 - z)) at z = 0.5 + 0.499999999999999 sin(0.3 pi/2)
  const double z = 0.5 + 0.499999999999999 * std::sin(0.3 * half_pi);
  EXPECT_NEAR(near_centre, -0.001 / 4.0 * std::log(4 * z * (1 - z)), 1e-17);
  dvariable x = 0.3, vpen = 0.0;
  boundp(x, 2.0, 6.0, vpen);
  EXPECT_NEAR(value(vpen), 1e-3 * near_centre, 1e-18);
}

// Values exactly on a bound count as inside: they map to plus or minus 1 without being moved, and
// nothing is printed.
TEST_F(BoundTransforms, InverseMapsTheMidpointToZeroAndTheBoundsToPlusMinusOne) {
  EXPECT_EQ(boundpin(4.0, 2.0, 6.0), 0.0);
  EXPECT_EQ(boundpin(6.0, 2.0, 6.0), 1.0);
  EXPECT_EQ(boundpin(2.0, 2.0, 6.0), -1.0);
  EXPECT_EQ(printed, "");
}

// A value outside is moved inside by the smaller of 0.001 and 1 % of the range. On 0 to 1 that is
// 0.001, so 5 becomes 0.999; on 0 to 0.05 it is 0.0005, so 1 becomes 0.0495.
TEST_F(BoundTransforms, InverseMovesValuesOutsideJustInsideAndSaysSo) {
  gradient_structure engine;
  struct Case {
    double x, fmin, fmax, moved_to;
    const char* text;
  };
  const Case cases[] = {
      {-5.0, 0.0, 1.0, 0.001, "variable out of bounds in boundpin: variable = -5; min = 0; max = 1\n"},
      {5.0, 0.0, 1.0, 0.999, "variable out of bounds in boundpin: variable = 5; min = 0; max = 1\n"},
      // On a narrow range the 1 % term is the smaller move.
      {-1.0, 0.0, 0.05, 0.0005,
       "variable out of bounds in boundpin: variable = -1; min = 0; max = 0.05\n"},
      {1.0, 0.0, 0.05, 0.0495,
       "variable out of bounds in boundpin: variable = 1; min = 0; max = 0.05\n"},
  };
  ad_printf = capture;
  // The move comes before the map, so the same cases and messages must hold for the sine and the
  // logistic inverse.
  for (int logistic : {0, 1}) {
    gradient_structure::Hybrid_bounded_flag = logistic;
    for (const Case& c : cases) {
      // The expected result comes from the same function at the place the value is moved to. That
      // allows an exact comparison, and clearing the string afterwards keeps this call out of the
      // message check.
      const double inside = boundpin(c.moved_to, c.fmin, c.fmax);
      printed.clear();
      EXPECT_EQ(boundpin(c.x, c.fmin, c.fmax), inside) << c.x;
      EXPECT_EQ(printed, c.text);
      printed.clear();
      // The scale multiplies the result of the inverse and plays no part in the bounds check, so
      // the message shows the unscaled value.
      EXPECT_EQ(boundpin(c.x, c.fmin, c.fmax, 3.0), 3.0 * inside) << c.x;
      dvariable v = c.x;
      EXPECT_EQ(boundpin(v, c.fmin, c.fmax), inside) << c.x;
      EXPECT_EQ(boundpin(v, c.fmin, c.fmax, 3.0), 3.0 * inside) << c.x;
      // Three calls have run since the string was cleared, and each reports its own move.
      EXPECT_EQ(printed, std::string(c.text) + c.text + c.text);
    }
  }
}

// The hook decides only where the message goes. With a null hook nothing is printed, but the value
// is still moved and the result is the same.
TEST_F(BoundTransforms, MoveMessagesGoToStandardOutputAndANullHookSilencesThem) {
  testing::internal::CaptureStdout();
  const double moved = boundpin(-5.0, 0.0, 1.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "variable out of bounds in boundpin: variable = -5; min = 0; max = 1\n");
  ad_printf = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(boundpin(-5.0, 0.0, 1.0), moved);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(BoundTransforms, ForwardUndoesTheInverseWithinTheRange) {
  gradient_structure engine;
  struct Range {
    double fmin, fmax;
  };
  // The ranges cover a sign change, a width below 1 and bounds six orders of magnitude apart; the
  // fractions come within 1e-9 of both ends.
  const Range ranges[] = {{2.0, 6.0}, {-1000.0, 5.0}, {0.0, 0.05}, {1e-3, 1e3}};
  const double fractions[] = {1e-9, 0.01, 0.3, 0.5, 0.77, 0.999, 1 - 1e-9};
  for (int logistic : {0, 1}) {
    gradient_structure::Hybrid_bounded_flag = logistic;
    for (const Range& r : ranges) {
      const double width = r.fmax - r.fmin;
      for (double f : fractions) {
        const double v = r.fmin + f * width;
        const double x = boundpin(v, r.fmin, r.fmax);
        double pen = 0.0;
        // The inverse is steep near a bound and magnifies rounding in x, but the forward map is
        // equally flat there and shrinks it again. One tolerance relative to the width therefore
        // serves all fractions.
        EXPECT_NEAR(boundp(x, r.fmin, r.fmax), v, 1e-14 * width) << logistic << " " << v;
        EXPECT_NEAR(boundp(x, r.fmin, r.fmax, pen), v, 1e-14 * width) << logistic << " " << v;
        dvariable xv = x, vpen = 0.0;
        EXPECT_NEAR(value(boundp(xv, r.fmin, r.fmax, vpen)), v, 1e-14 * width) << v;
        // (A dvariable argument would select the framework's separate scaled
        // sine transform; the parameter objects pass a prevariable.)
        dvariable xs = boundpin(v, r.fmin, r.fmax, 7.0);
        const prevariable& scaled = xs;
        EXPECT_NEAR(value(boundp(scaled, r.fmin, r.fmax, vpen, 7.0)), v, 1e-14 * width) << v;
      }
    }
  }
}

// The logistic value is 2 + 4 / (1 + exp(-x)). At -30 the distance from the bound is about
// 3.7e-13, still visible in a double, so the result must lie strictly above 2.
TEST_F(BoundTransforms, LogisticMapStaysFiniteFarOutAndChargesNoPenalty) {
  gradient_structure engine;
  use_logistic_map();
  const double e = std::exp(-30.0);
  double pen = 0.0;
  EXPECT_GT(boundp(-30.0, 2.0, 6.0), 2.0);
  EXPECT_NEAR(boundp(-30.0, 2.0, 6.0), 2.0 + 4.0 * e, 1e-15);
  EXPECT_LT(boundp(30.0, 2.0, 6.0), 6.0);
  EXPECT_NEAR(boundp(30.0, 2.0, 6.0, pen), 6.0 - 4.0 * e, 1e-14);
  // exp(800) overflows a double, and dividing infinity by infinity would give NaN. The map has to
  // settle on the bound itself at both ends.
  EXPECT_EQ(boundp(-800.0, 2.0, 6.0), 2.0);
  EXPECT_EQ(boundp(800.0, 2.0, 6.0, pen), 6.0);
  EXPECT_EQ(boundp(0.0, 2.0, 6.0, pen), 4.0);
  EXPECT_EQ(pen, 0.0);
  for (double x : {-800.0, -30.0, 0.0, 30.0, 800.0}) {
    dvariable xv = x, vpen = 0.0;
    // The recorded and the constant form must agree to the last bit, also where the result sits on
    // a bound.
    EXPECT_EQ(value(boundp(xv, 2.0, 6.0, vpen)), boundp(x, 2.0, 6.0)) << x;
    EXPECT_EQ(value(vpen), 0.0);
  }
}

// Both gradients follow from z by the chain rule. The map gives 4 dz, about 3.14 at x = 0. The
// penalty is -(1e-6/4) log(4 z (1 - z)), whose derivative in z contains 1/z - 1/(1 - z) and
// vanishes at the centre.
TEST_F(BoundTransforms, RecordedMapAndPenaltyHaveTheirDerivatives) {
  gradient_structure engine;
  const double a = 0.4999999999999999;
  const recorded_function map = [](V v) {
    dvariable pen = 0.0;
    return boundp(first(v), 2.0, 6.0, pen);
  };
  const recorded_function penalty = [](V v) {
    dvariable pen = 0.0;
    boundp(first(v), 2.0, 6.0, pen);
    return recorded_last(pen);
  };
  // The result must not depend on whether the point's indices begin at 1 or at 0.
  for (int lb : {1, 0}) {
    for (double x : {-0.7, 0.0, 0.4, 0.95}) {
      const double z = 0.5 + a * std::sin(x * half_pi);
      const double dz = a * half_pi * std::cos(x * half_pi);
      expect_gradient_agrees("boundp", map, make_point(lb, {x}), {4.0 * dz}, 1e-14);
      expect_gradient_agrees("boundp penalty", penalty, make_point(lb, {x}),
                             {-(1e-6 / 4.0) * (1 / z - 1 / (1 - z)) * dz}, 1e-14);
    }
  }
  // The scaled form maps x / s.
  const recorded_function scaled = [](V v) {
    dvariable pen = 0.0;
    return boundp(first(v), 2.0, 6.0, pen, 10.0);
  };
  // The argument 4 with scale 10 reaches the map as 0.4, and the division adds the factor 0.1 to
  // the derivative.
  expect_gradient_agrees("scaled boundp", scaled, make_point(1, {4.0}),
                         {0.1 * 4.0 * a * half_pi * std::cos(0.4 * half_pi)}, 1e-14);
}

TEST_F(BoundTransforms, RecordedLogisticMapHasItsDerivativeOnBothForms) {
  gradient_structure engine;
  use_logistic_map();
  // A wide range keeps the slope far out measurable: at x = -25 it is about 1.4.
  const double width = 1e11;
  const recorded_function map = [width](V v) {
    dvariable pen = 0.0;
    return boundp(first(v), 0.0, width, pen);
  };
  // The far point lies on the negative side, where s is tiny and 1 - s is close to 1. At +25 the
  // expected value would lose most of its digits in the subtraction 1 - s.
  for (double x : {-25.0, -3.0, 2.0}) {
    const double s = 1.0 / (1.0 + std::exp(-x));
    expect_gradient_agrees("logistic boundp", map, make_point(1, {x}), {width * s * (1 - s)},
                           1e-12);
  }
}

// The slope is tested as a value and, because dfboundp is recorded, as a function to differentiate
// again. ndfboundp takes a penalty argument but must leave it alone, so 0.25 has to survive every
// call.
TEST_F(BoundTransforms, DerivativesOfTheMap) {
  gradient_structure engine;
  double pen = 0.25;
  EXPECT_EQ(ndfboundp(0.0, 2.0, 6.0, pen), 4.0 * 0.499999999999999 * half_pi);
  EXPECT_EQ(pen, 0.25);
  const recorded_function slope = [](V v) { return dfboundp(first(v), 2.0, 6.0); };
  for (double x : {-0.6, 0.0, 0.8}) {
    const double expected = 4.0 * 0.499999999999999 * half_pi * std::cos(x * half_pi);
    EXPECT_NEAR(ndfboundp(x, 2.0, 6.0, pen), expected, 1e-15) << x;
    EXPECT_NEAR(unrecorded_value(slope, make_point(1, {x})), expected, 1e-15) << x;
    // The gradient of the slope is the second derivative of the map: another factor of pi/2, and
    // the cosine turned into minus the sine.
    expect_gradient_agrees("dfboundp", slope, make_point(1, {x}),
                           {-4.0 * 0.499999999999999 * half_pi * half_pi * std::sin(x * half_pi)},
                           1e-14);
  }
  use_logistic_map();
  for (double x : {-25.0, -1.5, 0.0, 2.0}) {
    const double s = 1.0 / (1.0 + std::exp(-x));
    EXPECT_NEAR(ndfboundp(x, 2.0, 6.0, pen), 4.0 * s * (1 - s), 1e-15) << x;
    EXPECT_NEAR(unrecorded_value(slope, make_point(1, {x})), 4.0 * s * (1 - s), 1e-15) << x;
    // Since the derivative of s is s (1 - s), that of s (1 - s) is s (1 - s) (1 - 2 s). It is zero
    // at x = 0, where s is 0.5.
    expect_gradient_agrees("logistic dfboundp", slope, make_point(1, {x}),
                           {4.0 * s * (1 - s) * (1 - 2 * s)}, 1e-12);
  }
  EXPECT_EQ(pen, 0.25);
}

// At 800 the factor 1 - s is zero in a double, so the slope is exactly 0. That is reported on
// standard output only; the zero is returned and the run goes on.
TEST_F(BoundTransforms, LogisticSlopeOfExactlyZeroIsReportedAndKept) {
  gradient_structure engine;
  use_logistic_map();
  dvariable x = 800.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(value(dfboundp(x, 2.0, 6.0)), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in dfboundp\n");
}

// The second derivative comes from three evaluations of the map a step of 1e-6 apart. Close to
// plus or minus 1 all of them lie on the inner side of x; elsewhere they surround it.
TEST_F(BoundTransforms, SecondDerivativeUsesOneSidedPointsNearTheEnds) {
  struct Case {
    double x;
    double points[3];
  };
  const double h = 1e-6;
  const double x_high = 0.999995, x_low = -0.999995, x_mid = 0.3;
  const Case cases[] = {
      {x_high, {x_high - 2 * h, x_high - h, x_high}},
      {x_low, {x_low, x_low + h, x_low + 2 * h}},
      {x_mid, {x_mid + h, x_mid, x_mid - h}},
  };
  for (const Case& c : cases) {
    double pen = 0.0;
    const double d2 = nd2fboundp(c.x, 2.0, 6.0, pen);
    // -r a (pi/2)^2 sin(x pi/2), within the rounding of second differences.
    const double analytic = -4.0 * 0.499999999999999 * half_pi * half_pi * std::sin(c.x * half_pi);
    // Values near 6 are rounded to about 9e-16, and dividing by the squared step of 1e-12 turns
    // that into errors near 1e-3. A tighter tolerance than 1e-2 would risk failing on rounding
    // alone.
    EXPECT_NEAR(d2, analytic, 1e-2) << c.x;
    // The penalty the three evaluations charged tells which points they were;
    // near the ends it changes fast enough to tell them apart.
    double expected_pen = 0.0;
    // The charges of the three points add up in one total, just as nd2fboundp adds them to pen.
    for (double p : c.points) boundp(p, 2.0, 6.0, expected_pen);
    EXPECT_NEAR(pen, expected_pen, 1e-12 * std::fabs(expected_pen)) << c.x;
  }
  // The central points at the ends would charge visibly different penalties.
  double central = 0.0;
  for (double p : {x_high + h, x_high, x_high - h}) boundp(p, 2.0, 6.0, central);
  double pen = 0.0;
  nd2fboundp(x_high, 2.0, 6.0, pen);
  // The gap asked for here is a million times the relative tolerance of the penalty check above,
  // so that check cannot pass with the central points.
  EXPECT_GT(std::fabs(pen - central), 1e-6 * std::fabs(central));
}

TEST_F(BoundTransforms, ArctangentMapChargesBeyondTwelveAndHasItsDerivatives) {
  gradient_structure engine;
  struct Case {
    double x, added;
  };
  for (const Case& c : {Case{0.0, 0.0}, Case{12.0, 0.0}, Case{-12.0, 0.0}, Case{13.0, 0.1},
                        Case{-13.0, 0.1}, Case{14.5, 0.625}}) {
    dvariable x = c.x, pen = 1.0;
    const double v = value(dfatan1(x, 2.0, 6.0, pen));
    // The expected value uses the same shortened 3.1415926 as the map. The full constant would
    // differ in the eighth decimal, far more than the tolerance of 1e-15.
    EXPECT_NEAR(v, 2.0 + 4.0 * (std::atan(c.x) / 3.1415926 + 0.5), 1e-15) << c.x;
    EXPECT_NEAR(value(pen), 1.0 + c.added, 1e-15) << c.x;
  }
  const recorded_function map = [](V v) {
    dvariable pen = 0.0;
    return dfatan1(first(v), 2.0, 6.0, pen);
  };
  const recorded_function penalty = [](V v) {
    dvariable pen = 0.0;
    dfatan1(first(v), 2.0, 6.0, pen);
    return recorded_last(pen);
  };
  for (double x : {-14.0, 0.5, 13.0}) {
    expect_gradient_agrees("dfatan1", map, make_point(1, {x}),
                           {4.0 / (3.1415926 * (1 + x * x))}, 1e-14);
    // The distance beyond 12 keeps its sign, so the penalty's slope of 0.2 times it points
    // outwards: 0.2 at 13, -0.4 at -14, and 0 between the limits.
    const double beyond = x > 12 ? x - 12 : (x < -12 ? x + 12 : 0.0);
    expect_gradient_agrees("dfatan1 penalty", penalty, make_point(1, {x}), {0.2 * beyond},
                           1e-13);
  }
}

TEST_F(BoundTransforms, ArctangentInverseUndoesTheMapAndGuardsTheLowerBoundOnly) {
  gradient_structure engine;
  for (double x : {-20.0, -1.0, 0.0, 0.6, 9.0}) {
    dvariable xv = x, pen = 0.0;
    const double v = value(dfatan1(xv, 2.0, 6.0, pen));
    // The slope of the tangent grows like 1 + x^2 and magnifies rounding in v accordingly, so the
    // tolerance grows with x squared: 4e-10 at -20.
    EXPECT_NEAR(dftinv(v, 2.0, 6.0), x, 1e-12 * std::fmax(1.0, x * x)) << x;
  }
  ad_printf = capture;
  const double inside = dftinv(0.001, 0.0, 1.0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(dftinv(-5.0, 0.0, 1.0), inside);
  EXPECT_EQ(printed, "variable out of bounds in dftinv\nvariable = -5lower bound = 0upper bound = 1\n");
  printed.clear();
  // Unlike boundpin, dftinv also moves a value that lies exactly on the lower bound, with a
  // message, to 0.001 above it.
  EXPECT_EQ(dftinv(0.0, 0.0, 1.0), inside);
  EXPECT_NE(printed, "");
  printed.clear();
  // The upper bound is not guarded. The shortened constant keeps the angle about 2.7e-8 below a
  // right angle, so the tangent is large, about 3.7e7, but finite.
  EXPECT_GT(dftinv(1.0, 0.0, 1.0), 1e6);
  EXPECT_EQ(printed, "");
}

TEST_F(BoundTransforms, BoundsWithoutRoomAreRefused) {
  // Only the order of the bounds matters, not their distance, so a range of 1e-300 is accepted.
  check_bounds("q", 0.0, 1e-300);
  EXPECT_FATAL(check_bounds("q", 1.5, 1.5), 1,
               "Error allocating bounded parameter q\n minb = 1.5 maxb = 1.5; the lower bound "
               "must be less than the upper bound\n");
  EXPECT_FATAL(check_bounds("rates", 2.0, -1.0), 1,
               "Error allocating bounded parameter rates\n minb = 2 maxb = -1; the lower bound "
               "must be less than the upper bound\n");
  // A NaN compares false with everything, so the refusal has to rest on the lower bound not being
  // less than the upper one; asking whether it is greater or equal would let the NaN through.
  EXPECT_FATAL(check_bounds("q", std::nan(""), 1.0), 1, "Error allocating bounded parameter q\n");
}
