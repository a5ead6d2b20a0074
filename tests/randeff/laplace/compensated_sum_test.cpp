// The compensated sum: the rounding of each addition is recovered whether
// the running total or the new term is the larger, so the total is the
// exactly rounded sum where adding in turn loses whole terms.
#include <gtest/gtest.h>

#include <vector>

#include "laplace/compensated_sum.hpp"

namespace {

double total_of(const std::vector<double>& terms) {
  compensated_sum s;
  for (double t : terms) s.add(t);
  return s.value();
}

TEST(CompensatedSum, RecoversWhatAddingInTurnLoses) {
  struct sum_case {
    std::vector<double> terms;
    double exact;
  };
  const sum_case cases[] = {
      {{}, 0.0},
      // Small terms after a large total.
      {{1e16, 1.0, 1.0, -1e16}, 2.0},
      // A term larger than the total: its own low bits are the lost ones.
      {{1.0, 1e100, 1.0, -1e100}, 2.0},
      {{0.5, 0x1p53, -0x1p53, 0.25}, 0.75},
  };
  for (const sum_case& c : cases) EXPECT_EQ(total_of(c.terms), c.exact);
}

TEST(CompensatedSum, ManyTermsOfSimilarSizeEndWithinOneRounding) {
  // A thousand terms near 43 with low bits of their own, like a model's
  // separable calls; their sum is exact in integers of 2^-40.
  std::vector<double> terms;
  long long units = 0;
  for (int i = 0; i < 1000; ++i) {
    const long long t = (43LL << 40) + 7919LL * i * i % 1000003;
    units += t;
    terms.push_back(static_cast<double>(t) * 0x1p-40);
  }
  const double exact = static_cast<double>(units) * 0x1p-40;
  double in_turn = 0.0;
  for (double t : terms) in_turn += t;
  EXPECT_EQ(total_of(terms), exact);
  EXPECT_NE(in_turn, exact);
}

}  // namespace
