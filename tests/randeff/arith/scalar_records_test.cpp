// What the scalar operations of the second-order type write: one record of
// the layout's length and identifier, after the start of the result unless
// that record starts it (the arithmetic and one-argument families), nothing
// with derivatives off, and no record for an absolute value that keeps its
// argument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "arith/explicit_partials.hpp"
#include "three_passes.hpp"

namespace {

// Every layout below counts one H per variable operand and one for the result: x + y has three, c
// + x only two.
constexpr int H = header_copy_bytes;
constexpr int initialize_bytes = 2 + H + 4;  // "AZ" of the result

// The product 2ab is linear in a, so its first partial in a is 2b and the two zero functions stand
// for the higher ones.
double twice(double a, double b) { return 2.0 * a * b; }
double twice_a(double, double b) { return 2.0 * b; }
double zero(double, double) { return 0.0; }
df1b2function2c scaled_product(twice, twice_a, zero, zero, "2ab");

using operation = std::function<df1b2variable(const df1b2variable& x, const df1b2variable& y)>;

struct record_case {
  const char* name;
  operation op;
  const char* id;
  // Counts the operation's own record only. The "AZ" record that precedes it when
  // record_starts_result is false is added by the test.
  int bytes;  // for nvar 2
  bool record_starts_result = true;
};

const int n = 2;
// Sizes are the identifier, the headers and then doubles. For x y that is 2 + 3 H + 16 + 32 at n =
// 2, which is 8 + 8 n per operand; c x replaces one operand by a single 8-byte constant, 2 + 2 H +
// 16 + 16. The 88 bytes of the explicit partials hold the nine numbers (72 bytes) and 16 more.
const std::vector<record_case> record_cases{
    {"x + y", [](auto& x, auto& y) { return x + y; }, "TU", 2 + 3 * H},
    {"x - y", [](auto& x, auto& y) { return x - y; }, "TU", 2 + 3 * H},
    {"c + x", [](auto& x, auto&) { return 2.0 + x; }, "TU", 2 + 2 * H},
    {"x + c", [](auto& x, auto&) { return x + 2.0; }, "TU", 2 + 2 * H},
    {"x y", [](auto& x, auto& y) { return x * y; }, "DL", 2 + 3 * H + 16 + 16 * n},
    {"c x", [](auto& x, auto&) { return 2.0 * x; }, "DL", 2 + 2 * H + 16 + 8 * n},
    {"x c", [](auto& x, auto&) { return x * 2.0; }, "DL", 2 + 2 * H + 16 + 8 * n},
    {"x / c", [](auto& x, auto&) { return x / 2.0; }, "DL", 2 + 2 * H + 16 + 8 * n},
    {"-x", [](auto& x, auto&) { return -x; }, "DL", 2 + 2 * H + 16 + 8 * n},
    {"sqrt", [](auto& x, auto&) { return sqrt(x); }, "CX", 2 + 2 * H + 16 + 8 * n},
    {"log", [](auto& x, auto&) { return log(x); }, "HU", 2 + 2 * H + 32 + 8 * n},
    {"exp", [](auto& x, auto&) { return exp(x); }, "HU", 2 + 2 * H + 32 + 8 * n},
    {"square", [](auto& x, auto&) { return square(x); }, "HU", 2 + 2 * H + 32 + 8 * n},
    {"mfexp", [](auto& x, auto&) { return mfexp(x); }, "HU", 2 + 2 * H + 32 + 8 * n},
    {"power object", [](auto& x, auto& y) { return ADf1b2_pow(x, y); }, "BY", 2 + 3 * H + 24 + 16 * n, false},
    {"explicit two-argument partials",
     [](auto& x, auto& y) { return binary_result(x, y, 1.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}); }, "UZ",
     2 + 3 * H + 88 + 16 * n, false},
    {"constant argument, variable first", [](auto& x, auto&) { return scaled_product(x, 3.0); }, "BY",
     2 + 2 * H + 24 + 8 * n, false},
    {"constant argument, constant first", [](auto&, auto& y) { return scaled_product(3.0, y); }, "BY",
     2 + 2 * H + 24 + 8 * n, false},
};

// x = 1.5 and y = 2.0 with first derivatives (1, -2) and (0.5, 3).
class ScalarRecords : public ::testing::Test {
 protected:
  ScalarRecords() : calculation(n), x(1.5), y(2.0) {
    x.u_dot[0] = 1.0;
    x.u_dot[1] = -2.0;
    y.u_dot[0] = 0.5;
    y.u_dot[1] = 3.0;
  }
  // Declared before x and y so that it is constructed first and destroyed last: the variables take
  // their blocks from its pool.
  df1b2_test_calculation calculation;
  df1b2variable x;
  df1b2variable y;

  // The length is given because the record's next bytes follow the identifier at once, with no
  // terminator.
  std::string id_at(const char* p) const { return std::string(p, 2); }
};

}  // namespace

TEST_F(ScalarRecords, EachOperationWritesOneRecordOfItsLayoutAfterItsResultsStartIfItNeedsOne) {
  for (const record_case& c : record_cases) {
    SCOPED_TRACE(c.name);
    const char* const start = f1b2gradlist->list.bptr;
    const int records = f1b2gradlist->ncount;
    const df1b2variable z = c.op(x, y);
    const char* const end = f1b2gradlist->list.bptr;
    if (c.record_starts_result) {
      EXPECT_EQ(f1b2gradlist->ncount, records + 1);
      EXPECT_EQ(end - start, c.bytes);
    } else {
      EXPECT_EQ(f1b2gradlist->ncount, records + 2);
      // Both records are measured together here. The operation's own record is the later one, so
      // stepping back c.bytes from the end finds its identifier in either branch.
      EXPECT_EQ(end - start, initialize_bytes + c.bytes);
      EXPECT_EQ(id_at(start), "AZ");
    }
    EXPECT_EQ(id_at(end - c.bytes), c.id);
  }
}

TEST_F(ScalarRecords, ThreeOperandRecordHoldsItsOperandsAndNineteenPartials) {
  df1b2variable w(0.5);
  df1b2variable z;
  // Taken after w and z are constructed, since making a variable writes a record of its own.
  const char* const start = f1b2gradlist->list.bptr;
  // The partials 1 to 19 are all different, so one stored in another's place fails the loop below.
  f1b2gradlist->write_pass1(&x, &y, &w, &z, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19);
  // The 152 bytes are the nineteen doubles; the remaining 24 + 24 n are 8 + 8 n for each of the
  // three operands.
  ASSERT_EQ(f1b2gradlist->list.bptr - start, 2 + 4 * H + 152 + 24 + 24 * n);
  EXPECT_EQ(id_at(start), "U8");
  double partials[19];
  // Copied rather than read through a double pointer, because 2 + 4 H is never a multiple of 8 and
  // the doubles need not be aligned.
  std::memcpy(partials, start + 2 + 4 * H, sizeof partials);
  for (int k = 0; k < 19; ++k) EXPECT_EQ(partials[k], k + 1.0);
}

TEST_F(ScalarRecords, WithoutDerivativesValuesAndFirstDerivativesAreThoseRecordedAndNothingIsWritten) {
  for (const record_case& c : record_cases) {
    SCOPED_TRACE(c.name);
    const df1b2variable recorded = c.op(x, y);
    // The switch is global. It is turned on again before the checks, because the next case's
    // recorded result needs it.
    df1b2_gradlist::set_no_derivatives();
    const char* const end = f1b2gradlist->list.bptr;
    const int records = f1b2gradlist->ncount;
    const df1b2variable unrecorded = c.op(x, y);
    df1b2_gradlist::set_yes_derivatives();
    EXPECT_EQ(f1b2gradlist->ncount, records);
    EXPECT_EQ(f1b2gradlist->list.bptr, end);
    // Exact equality is intended: switching the recording off must not change the arithmetic.
    EXPECT_EQ(*unrecorded.u, *recorded.u);
    for (int j = 0; j < n; ++j) EXPECT_EQ(unrecorded.u_dot[j], recorded.u_dot[j]);
  }
}

TEST_F(ScalarRecords, AbsoluteValueOfANonNegativeValueIsItsArgumentAndRecordsNothing) {
  df1b2variable negative_zero(-0.0);
  // Negative zero is not less than zero, so it counts as non-negative: the result shares its block
  // and keeps the sign bit.
  for (const df1b2variable* v : {&x, &negative_zero}) {
    const int records = f1b2gradlist->ncount;
    const df1b2variable z = fabs(*v);
    EXPECT_EQ(f1b2gradlist->ncount, records);
    EXPECT_EQ(z.ptr, v->ptr);
    EXPECT_EQ(std::signbit(*z.u), std::signbit(*v->u));
  }
  const df1b2variable negative = -1.0 * x;
  // The value goes 1.5, -1.5, 1.5 and the second derivative slot -2, 2, -2, so fabs of a negative
  // value is a product with -1 that brings back x's numbers.
  const df1b2variable z = fabs(negative);
  // The constant-first product record, constant -1.
  const char* const record = f1b2gradlist->list.bptr - (2 + 2 * H + 16 + 8 * n);
  // In this layout the constant comes directly after the two-byte identifier, ahead of the
  // headers.
  double c;
  std::memcpy(&c, record + 2, sizeof c);
  EXPECT_EQ(c, -1.0);
  EXPECT_EQ(*z.u, 1.5);
  EXPECT_EQ(z.u_dot[1], -2.0);
}

// At 4 the derivatives of the square root are 0.5 / 2, -0.25 / 8 and 0.375 / 32, all exact in
// binary. The mixed partial of a^b, twice in a and once in b, is (2b - 1) a^(b-2) + b (b - 1)
// a^(b-2) log a, which at (2, 3) is 10 + 12 log 2; it involves a logarithm and is compared with a
// tolerance.
TEST(LibraryFunctionObjects, DerivativesAreThoseOfTheFormulas) {
  EXPECT_EQ(ADf1b2_sqrt.f(4.0), 2.0);
  EXPECT_EQ(sqrt_m5(4.0), 0.25);
  EXPECT_EQ(sqrt_m32(4.0), -0.03125);
  EXPECT_EQ(sqrt_m52(4.0), 0.01171875);
  EXPECT_DOUBLE_EQ(AD_pow_112(2.0, 3.0), 10.0 + 12.0 * std::log(2.0));
  EXPECT_STREQ(static_cast<const char*>(ADf1b2_pow.funname), "unnamed");
}
