// The bound check of two constant vectors: silent on equal bounds, fatal with
// the caller's text directly after the message otherwise.
#include <fvar.hpp>

#include "fatal_expect.hpp"

TEST(ShapeCheck, EqualBoundsPassSilently) {
  dvector a(1, 3);
  dvector b(1, 3);
  char name[] = "pow(dvector,dvector)";
  testing::internal::CaptureStderr();
  shape_check(a, b, name);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ShapeCheckDeathTest, DifferentBoundsEndTheRunNamingTheCaller) {
  char name[] = "pow(dvector,dvector)";
  struct Case {
    int lb, ub;
  };
  // Same length but shifted, same lower bound, same upper bound.
  const Case cases[] = {{0, 2}, {1, 4}, {2, 3}};
  for (const Case& c : cases) {
    dvector a(1, 3);
    dvector b(c.lb, c.ub);
    EXPECT_FATAL(shape_check(a, b, name), 1, " Vector sizes do no match inpow(dvector,dvector)\n")
        << c.lb << ".." << c.ub;
  }
}
