// The uniform generator of the Monte Carlo code and the fixed-width
// histogram: seeding, range and reproducibility of the generator, and the
// bins of values inside, outside and at the edges of the histogram's range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <quillet.hpp>
#include <vector>

#include "gradient_check.hpp"

namespace {

std::vector<double> sequence(long seed, int n) {
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(better_rand(seed));
  return out;
}

TEST(ShuffledUniformGenerator, SeedsZeroAndMinusOneGiveTheSameSequenceInsideTheRange) {
  const std::vector<double> from_zero = sequence(0, 2000);
  const std::vector<double> from_minus_one = sequence(-1, 2000);
  EXPECT_EQ(from_zero, from_minus_one);
  for (double u : from_zero) {
    EXPECT_GT(u, 0.0);
    EXPECT_LE(u, 0.99999988);
  }
}

TEST(ShuffledUniformGenerator, NegativeSeedRestartsAndPositiveStateContinues) {
  long seed = -12345;
  const double first = better_rand(seed);
  EXPECT_GT(seed, 0);
  const double second = better_rand(seed);
  long again = -12345;
  EXPECT_EQ(better_rand(again), first);
  EXPECT_EQ(better_rand(again), second);
  EXPECT_EQ(again, seed);
  // A positive seed is the running state, not a new start.
  long positive = 12345;
  EXPECT_NE(sequence(positive, 5), sequence(-12345, 5));
}

// The generator of the random fills is the same algorithm with its state in
// the object: seeded with 7 it starts from -7 and discards one number.
TEST(ShuffledUniformGenerator, AgreesWithTheSeededGeneratorObject) {
  random_number_generator g(7);
  long seed = -7;
  better_rand(seed);
  for (int k = 0; k < 200; ++k) EXPECT_EQ(better_rand(seed), g.better_rand()) << k;
}

TEST(ShuffledUniformGenerator, IsRoughlyUniform) {
  dvector u(1, 20000);
  long seed = -99;
  for (int i = 1; i <= 20000; ++i) u(i) = better_rand(seed);
  const ivector counts = histogram(0.0, 1.0, 10, u);
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(counts(k), 2000, 150) << k;
}

TEST(ShuffledUniformGenerator, SeedsBeyondThirtyTwoBitsStayInsideTheTable) {
  for (long seed : {LONG_MIN, -(1L << 40), -2147483563L, 1L << 40, LONG_MAX}) {
    long state = seed;
    for (int k = 0; k < 100; ++k) {
      const double u = better_rand(state);
      ASSERT_GT(u, 0.0) << seed;
      ASSERT_LE(u, 0.99999988) << seed;
    }
  }
}

TEST(FixedWidthHistogram, BinsAreClampedToTheEnds) {
  const dvector v = make_point(1, {0.25, -3.0, 1.0, 7.0, 0.0, 0.74, 0.5, std::nan("")});
  const ivector counts = histogram(0.0, 1.0, 4, v);
  ASSERT_EQ(counts.indexmin(), 1);
  ASSERT_EQ(counts.indexmax(), 4);
  // 0.25 opens bin 2; below 0 and the NaN go to bin 1, 1 and beyond to bin 4.
  EXPECT_EQ(counts(1), 3);
  EXPECT_EQ(counts(2), 1);
  EXPECT_EQ(counts(3), 2);
  EXPECT_EQ(counts(4), 2);
  const ivector none = histogram(0.0, 1.0, 0, v);
  EXPECT_LT(none.indexmax(), none.indexmin());
  dvector huge = make_point(1, {1e300, -1e300});
  const ivector far = histogram(0.0, 1e-300, 3, huge);
  EXPECT_EQ(far(1), 1);
  EXPECT_EQ(far(3), 1);
}

}  // namespace
