// The seeded uniform generator: equivalent seeds, reinitialisation, range,
// independence of copies, and the uniform and normal deviates drawn from it.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// g is advanced although it is passed as const: the generator's state moves under better_rand, so
// two calls on one object return successive stretches.
std::vector<double> draws(const random_number_generator& g, int n) {
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(g.better_rand());
  return out;
}
}  // namespace

TEST(RandomNumberGenerator, SeedOneStartsWithTheKnownSequence) {
  // These numbers pin the algorithm itself; a comparison of two generators would still pass if
  // both changed alike.
  random_number_generator g(1);
  EXPECT_NEAR(g.better_rand(), 0.2533581892659171, 1e-16);
  EXPECT_NEAR(g.better_rand(), 0.09346853100919404, 1e-16);
  EXPECT_NEAR(g.better_rand(), 0.6084968907396475, 1e-16);
}

TEST(RandomNumberGenerator, EquivalentSeedsGiveTheSameSequence) {
  struct Case {
    int a;
    int b;
  };
  // A positive seed is negated, 0 stands for -14528, a seed equals itself.
  const Case cases[] = {{5, -5}, {0, -14528}, {14528, 0}, {123, 123}, {2147483647, -2147483647}};
  for (const Case& c : cases) {
    random_number_generator ga(c.a);
    random_number_generator gb(c.b);
    EXPECT_EQ(draws(ga, 300), draws(gb, 300)) << c.a << " vs " << c.b;
  }
}

TEST(RandomNumberGenerator, DifferentSeedsGiveDifferentSequences) {
  random_number_generator g5(5);
  random_number_generator g6(6);
  // The smallest int, written as a subtraction because 2147483648 does not fit an int. It has no
  // positive counterpart.
  random_number_generator gmin(-2147483647 - 1);
  const std::vector<double> a = draws(g5, 20);
  EXPECT_NE(a, draws(g6, 20));
  EXPECT_NE(a, draws(gmin, 20));
}

TEST(RandomNumberGenerator, ReinitializeEqualsAFreshGenerator) {
  random_number_generator g(3);
  draws(g, 137);
  g.reinitialize(11);
  random_number_generator fresh(11);
  EXPECT_EQ(draws(g, 300), draws(fresh, 300));

  // Back to its own seed after use, including the 0 and sign rules.
  g.reinitialize(0);
  random_number_generator other(-14528);
  EXPECT_EQ(draws(g, 100), draws(other, 100));
}

TEST(RandomNumberGenerator, EveryValueLiesInTheOpenUnitInterval) {
  random_number_generator g(-77);
  double lowest = 1.0;
  double highest = 0.0;
  double sum = 0.0;
  const int n = 200000;
  for (int k = 0; k < n; ++k) {
    const double u = g.better_rand();
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 0.99999988);
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
    sum += u;
  }
  // Of 200000 uniforms about 20 should fall below 1e-4 and about 20 above 1 - 1e-4, so both ends
  // are practically sure to be reached.
  EXPECT_LT(lowest, 1e-4);
  EXPECT_GT(highest, 1.0 - 1e-4);
  EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(RandomNumberGenerator, CopiesRunIndependentStreams) {
  random_number_generator g(42);
  draws(g, 10);
  random_number_generator copy(g);
  random_number_generator assigned(1);
  // assigned starts from another seed, so it can match only if the assignment replaces its state.
  assigned = g;
  // The original draws first: had the copies shared its state, they would go on from draw 111
  // instead of draw 11.
  const std::vector<double> from_original = draws(g, 100);
  // The original's draws changed its own table only.
  EXPECT_EQ(draws(copy, 100), from_original);
  EXPECT_EQ(draws(assigned, 100), from_original);
}

TEST(RandomDeviates, RanduIsTheNextUniform) {
  random_number_generator g(9);
  random_number_generator twin(9);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(randu(g), twin.better_rand());
}

TEST(RandomDeviates, RandnTransformsTwoUniformsWithTheRoundedTwoPi) {
  random_number_generator g(9);
  random_number_generator twin(9);
  for (int k = 0; k < 10; ++k) {
    const double u1 = twin.better_rand();
    const double u2 = twin.better_rand();
    // log(u1) needs u1 > 0, which the generator's range gives. The factor must be 6.28318: a
    // full-precision 2 pi would shift the result by far more than the four units in the last place
    // that EXPECT_DOUBLE_EQ allows.
    const double expected = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2);
    EXPECT_DOUBLE_EQ(randn(g), expected) << k;
  }
}
