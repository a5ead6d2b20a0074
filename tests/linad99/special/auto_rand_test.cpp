// The shared seeded generator: its reset and seeding rules, its range over
// every supported seed, the message for seeds it does not support, and the
// normal numbers drawn from it.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class AutoRand : public ::testing::Test {
 protected:
  void SetUp() override { reinitialize_auto_rand(); }
  void TearDown() override { reinitialize_auto_rand(); }
};

std::vector<double> draws(long& seed, int n) {
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(auto_rand(seed, 1));
  return out;
}

// Seeds from the lowest whose first difference fits 32 bits up to the highest
// whose first product stays non-negative.
constexpr long lowest_supported_seed = 150889L - 2147483647L;
constexpr long highest_supported_seed = 150889L + 150889L / 1366L;

}  // namespace

TEST_F(AutoRand, SeedOneGivesTheSameNumbersOnEveryMachine) {
  long seed = 1;
  const std::vector<double> u = draws(seed, 3);
  EXPECT_EQ(u[0], 0.25690555572509766);
  EXPECT_EQ(u[1], 0.30842897295951843);
  EXPECT_EQ(u[2], 0.1680375337600708);
  // Single-precision resolution: each number is a float widened.
  for (double x : u) EXPECT_EQ(x, static_cast<double>(static_cast<float>(x)));
}

TEST_F(AutoRand, SeedsOnlyFromTheResetStateOrANegativeSeed) {
  long seed = 5;
  const std::vector<double> first = draws(seed, 4);
  EXPECT_EQ(seed, 6);  // written back by the seeding

  // Not reset and not negative: the seed is ignored and the sequence goes on.
  long other = 77;
  const double fifth = auto_rand(other, 1);
  EXPECT_EQ(other, 77);
  reinitialize_auto_rand();
  long again = 5;
  std::vector<double> ten = draws(again, 5);
  EXPECT_EQ(std::vector<double>(ten.begin(), ten.begin() + 4), first);
  EXPECT_EQ(ten[4], fifth);

  // A negative seed seeds whatever the state.
  long negative = -5;
  const std::vector<double> from_negative = draws(negative, 3);
  EXPECT_EQ(negative, 6);
  long negative_again = -5;
  EXPECT_EQ(draws(negative_again, 3), from_negative);

  // flag < 0 resets and returns 0.5 without drawing.
  long unused = 123;
  EXPECT_EQ(auto_rand(unused, -1), 0.5);
  EXPECT_EQ(unused, 123);
  long five = 5;
  EXPECT_EQ(draws(five, 4), first);
}

TEST_F(AutoRand, ASeedWiderThan32BitsActsAsIts32BitWord) {
  long wide = 4000000000L;
  long word = 4000000000L - 4294967296L;
  const std::vector<double> from_wide = draws(wide, 5);
  EXPECT_EQ(draws(word, 5), from_wide);
}

TEST_F(AutoRand, EveryDrawLiesInTheUnitIntervalForEverySupportedSeed) {
  // Once seeded with a supported seed the states stay non-negative, so the
  // first draws of each seed show its whole sequence's range; one long run
  // covers the table's replacements.
  auto check_seed = [](long s) {
    reinitialize_auto_rand();
    long copy = s;
    for (int k = 0; k < 4; ++k) {
      const double u = auto_rand(copy, 1);
      if (!(u >= 0.0 && u <= 1.0)) return false;
    }
    return true;
  };
  ::testing::internal::CaptureStderr();
  long failures = 0;
  for (long s = 0; s <= highest_supported_seed; ++s) failures += !check_seed(s);
  // The negative seeds, 2^31 of them, on a dense sample and at their limit.
  for (long s = -1; s >= lowest_supported_seed; s -= 9973) failures += !check_seed(s);
  failures += !check_seed(lowest_supported_seed);
  long one = 1;
  for (int k = 0; k < 2000000; ++k) {
    const double u = auto_rand(one, 1);
    failures += !(u >= 0.0 && u <= 1.0);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(failures, 0);
}

TEST_F(AutoRand, UnsupportedSeedsReportTheTableIndexAndStayInsideTheTable) {
  ::testing::internal::CaptureStderr();
  long seed = 200000;
  const double u = auto_rand(seed, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), " Error in random number generator\n");
  EXPECT_TRUE(std::isfinite(u));

  // Just past either limit and far beyond: each draw is a table entry (the
  // address sanitizer build would catch a read outside it), and the states
  // left negative bring the message sooner or later.
  for (long s : {highest_supported_seed + 1, lowest_supported_seed - 1, 5000000L, -2147483648L}) {
    reinitialize_auto_rand();
    ::testing::internal::CaptureStderr();
    long copy = s;
    for (int k = 0; k < 200; ++k) EXPECT_TRUE(std::isfinite(auto_rand(copy, 1))) << s;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(" Error in random number generator\n"),
              std::string::npos)
        << s;
  }
}

TEST_F(AutoRand, RandnTransformsTwoDrawsAndLeavesTheSeedAlone) {
  long seed = 31;
  const double z = randn(seed);
  EXPECT_EQ(seed, 31);
  reinitialize_auto_rand();
  long copy = 31;
  const double u1 = auto_rand(copy, 1);
  const double u2 = auto_rand(copy, 1);
  EXPECT_EQ(z, std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2));

  // A negative seed seeds again at every call: one value, over and over.
  long negative = -31;
  const double repeated = randn(negative);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(randn(negative), repeated);
}

TEST_F(AutoRand, RandnPassesOverADrawOfZero) {
  // Seed -424172 fills the table with an exact 0 and draws it first.
  long seed = -424172;
  long copy = seed;
  ASSERT_EQ(auto_rand(copy, 1), 0.0);
  const double u1 = auto_rand(copy, 1);
  const double u2 = auto_rand(copy, 1);
  const double z = randn(seed);
  EXPECT_TRUE(std::isfinite(z));
  EXPECT_EQ(z, std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2));
}
