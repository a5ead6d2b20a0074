// The Metropolis chain's step adaptation at and between the limits of its
// acceptance-rate ranges, each limit belonging to the range below it.
#include <quillet.hpp>

#include <gtest/gtest.h>

namespace {

TEST(StepAdaptation, FactorByWindowAcceptanceRate) {
  // The rates a window of 200 draws can give, its limits among them.
  const struct {
    int accepted;
    double factor;
  } table[] = {{0, 0.2},    {29, 0.2},  {30, 1.0},  {50, 1.0},  {80, 1.0},  {81, 1.2},
               {100, 1.2},  {101, 1.5}, {120, 1.5}, {121, 2.0}, {200, 2.0}};
  for (const auto& row : table) {
    EXPECT_EQ(step_adaptation_factor(row.accepted / 200.0), row.factor) << row.accepted << " of 200";
  }
}

}  // namespace
