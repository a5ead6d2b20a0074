// The ring store of reported values and the log Bayes factor iteration.
#include <quillet.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(SaveMcmcForGui, StoresTheSelectedValuesAndWrapsPastTheLastColumn) {
  dvector v(1, 4);
  v(1) = 10;
  v(2) = 20;
  v(3) = 30;
  v(4) = 40;
  ivector index(1, 2);
  index(1) = 4;
  index(2) = 2;
  dmatrix store(1, 2, 1, 10);
  store.initialize();
  int wrapped = 0;
  int pos = 3;
  save_mcmc_for_gui1(v, store, pos, wrapped, index);
  EXPECT_EQ(store(1, 3), 40);
  EXPECT_EQ(store(2, 3), 20);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(wrapped, 0);
  pos = 11;
  save_mcmc_for_gui1(v, store, pos, wrapped, index);
  EXPECT_EQ(store(1, 1), 40);
  EXPECT_EQ(store(2, 1), 20);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(wrapped, 1);
}

// The iterates printed after the label, in order.
std::vector<double> printed_iterates(const std::string& text) {
  std::vector<double> iterates;
  std::istringstream lines(text);
  const std::string label = "initial log bayes factor ";
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.compare(0, label.size(), label), 0) << line;
    iterates.push_back(std::stod(line.substr(label.size())));
  }
  return iterates;
}

// With every log-likelihood equal to c the two sums balance only at
// lbf = c, the iteration's fixed point.
TEST(NewtonRafteryBayesEstimate, EqualLogLikelihoodsConvergeToTheirValue) {
  dvector v(1, 50);
  v = -3.25;
  testing::internal::CaptureStdout();
  newton_raftery_bayes_estimate_new(1.0, 50, v, 0.5);
  const std::vector<double> iterates = printed_iterates(testing::internal::GetCapturedStdout());
  ASSERT_GE(iterates.size(), 2u);
  EXPECT_EQ(iterates.front(), 1.0);
  EXPECT_NEAR(iterates.back(), -3.25, 1e-4);
}

TEST(NewtonRafteryBayesEstimate, ALogLikelihoodThatIsNotANumberEndsTheIteration) {
  dvector v(1, 3);
  v = 0.0;
  v(2) = std::nan("");
  testing::internal::CaptureStdout();
  newton_raftery_bayes_estimate_new(0.0, 3, v, 0.5);
  EXPECT_EQ(printed_iterates(testing::internal::GetCapturedStdout()).size(), 1u);
}

}  // namespace
