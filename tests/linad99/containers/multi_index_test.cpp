// The digit odometer: carry order, linear offsets, depth on wrap-around, and
// direct edits of the digits.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> digits_of(multi_index& mi) {
  ivector& d = mi();
  std::vector<int> out;
  for (int i = d.indexmin(); i <= d.indexmax(); ++i) out.push_back(d(i));
  return out;
}

}  // namespace

TEST(MultiIndex, CountsThroughEveryCombinationAndWrapsWithDepthBeyondTheLastDigit) {
  multi_index mi(1, 2, 3);
  EXPECT_EQ(digits_of(mi), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(mi.get_offset(), 0);
  EXPECT_EQ(mi.get_depth(), 1);

  const struct {
    std::vector<int> digits;
    int offset;
    int depth;
  } steps[] = {
      {{2, 1, 1}, 1, 1}, {{1, 2, 1}, 2, 2}, {{2, 2, 1}, 3, 2}, {{1, 1, 2}, 4, 3},
      {{2, 1, 2}, 5, 3}, {{1, 2, 2}, 6, 3}, {{2, 2, 2}, 7, 3},
  };
  for (const auto& s : steps) {
    ++mi;
    EXPECT_EQ(digits_of(mi), s.digits);
    EXPECT_EQ(mi.get_offset(), s.offset);
    EXPECT_EQ(mi.get_depth(), s.depth);
  }
  ++mi;
  EXPECT_EQ(digits_of(mi), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(mi.get_depth(), 4);
  EXPECT_EQ(mi.get_offset(), 0);
}

TEST(MultiIndex, OffsetWeighsEachDigitByThePowerOfTheBase) {
  // Base 3 over digits -1..1: offsets run 0..26 in counting order.
  multi_index mi(-1, 1, 3);
  for (int expected = 0; expected < 27; ++expected) {
    EXPECT_EQ(mi.get_offset(), expected);
    ++mi;
  }
  EXPECT_EQ(mi.get_depth(), 4);
}

TEST(MultiIndex, OffsetCountsOnlyDigitsUpToTheDepthReached) {
  multi_index mi(0, 4, 2);
  EXPECT_EQ(mi.get_depth(), 0);  // starts at the value of the smallest digit
  mi()(1) = 3;
  mi()(2) = 2;
  EXPECT_EQ(mi.get_offset(), 3);  // digit 2 lies above the depth reached
  ++mi;
  EXPECT_EQ(mi.get_depth(), 1);
  EXPECT_EQ(mi.get_offset(), 4);
  ++mi;  // the carry reaches digit 2, which becomes 3
  EXPECT_EQ(digits_of(mi), (std::vector<int>{0, 3}));
  EXPECT_EQ(mi.get_depth(), 2);
  EXPECT_EQ(mi.get_offset(), 3 * 5);
}

TEST(MultiIndex, InitializeResetsDigitsAndDepth) {
  multi_index mi(2, 3, 2);
  ++mi;
  ++mi;
  EXPECT_EQ(mi.get_depth(), 2);
  mi.initialize();
  EXPECT_EQ(digits_of(mi), (std::vector<int>{2, 2}));
  EXPECT_EQ(mi.get_depth(), 2);  // the value of mind
  EXPECT_EQ(mi.get_offset(), 0);
}
