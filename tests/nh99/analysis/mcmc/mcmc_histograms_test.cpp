// Histograms of the reported quantities and the restart file: the bin a
// value falls in, the grid fixed from the early draws in P".mcm", the
// restart file written and read back, and the reads that fail (no file, a
// parameter count of another model, a file cut short) without touching the
// caller's state.
#include <cmath>
#include <fstream>
#include <quillet.hpp>

#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;
using McmcHistograms = analysis;

dvector filled(int n, double x) {
  dvector v(1, n);
  v = x;
  return v;
}

TEST_F(McmcHistograms, ValueGoesToTheNearestBinHalvesAwayFromTheCentre) {
  const struct {
    double x;
    int bin;
  } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {-0.5, -1}, {-1.49, -1}, {2.5, 3}, {1e6, 800}, {-1e6, -800}};
  for (const auto& c : cases) {
    dmatrix hist(1, 1, -800, 800);
    hist.initialize();
    dvector sample = filled(1, c.x);
    add_hist_values(filled(1, 1.0), filled(1, 0.0), hist, sample, 0.0, filled(1, 1.0), 800, 200.0, 0);
    EXPECT_EQ(hist(1, c.bin), 1.0) << c.x;
    EXPECT_EQ(sum(hist(1)), 1.0) << c.x;
  }
}

TEST_F(McmcHistograms, PreliminaryGridComesFromTheEarlyDraws) {
  {
    uostream mcm("model.mcm");
    for (float v : {0.0f, 1.0f, 0.02f, 3.0f, -0.02f, 5.0f}) mcm << v;  // (value, log density) x 3
  }
  const dvector s = filled(1, 1.0);
  const dvector m = filled(1, 0.0);
  dmatrix values, hist;
  dvector h(1, 1);
  make_preliminary_hist(s, m, 3, values, hist, h, 800, 200.0, 0);
  EXPECT_DOUBLE_EQ(h(1), 200.0 / 1601.0);
  EXPECT_EQ(hist(1, 0), 3.0);
  EXPECT_NEAR(values(1, -800), -100.0 + 0.5 * h(1), 1e-12);
  EXPECT_NEAR(values(1, 7), 7 * h(1), 1e-9);
  // Weighted by the density: exp(1) + exp(3) + exp(5) in bin 0.
  make_preliminary_hist(s, m, 3, values, hist, h, 800, 200.0, 1);
  EXPECT_NEAR(hist(1, 0), std::exp(1.0f) + std::exp(3.0f) + std::exp(5.0f), 1e-3);
  // A fourth record is not there.
  testing::internal::CaptureStderr();
  make_preliminary_hist(s, m, 4, values, hist, h, 800, 200.0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error trying to read data from file model.mcm");
  EXPECT_EQ(hist(1, 0), 3.0);
}

// The restart file of a model with three reported values r, v[1], v[2]:
// the first quantity's draws fill bins 2 and 5, the second's only bin -3,
// the third's none.
class RestartFile : public analysis {
 protected:
  void SetUp() override {
    analysis::SetUp();
    model = std::make_unique<quadratic_model>(true);
    hist.allocate(1, 3, -800, 800);
    hist.initialize();
    hist(1, 2) = 3;
    hist(1, 5) = 1;
    hist(2, -3) = 4;
    for (int i = 1; i <= 3; ++i) {
      h(i) = 0.25 * i;
      m(i) = i - 2.0;
      s(i) = 2.0 * i;
      for (int j = -800; j <= 800; ++j) values(i, j) = m(i) + j * h(i);
    }
    parsave(1) = 0.5, parsave(2) = -1.25, parsave(3) = 3.0;
  }

  std::unique_ptr<quadratic_model> model;
  dmatrix hist;
  dmatrix values{1, 3, -800, 800};
  dvector h{1, 3}, m{1, 3}, s{1, 3}, parsave{1, 3};
};

TEST_F(RestartFile, IsWrittenAsLaidOutAndReadBack) {
  print_hist_data(hist, values, h, m, s, parsave, 987654, 1.44);
  const std::string text = read_file("model.hst");
  EXPECT_EQ(text.substr(0, text.find("#r\n")),
            "# samples sizes\n4\n# step size scaling factor\n1.44\n# step sizes\n 0.25 0.5 0.75\n"
            "# means\n -1 0 1\n# standard devs\n 2 4 6\n# lower bounds\n 1 -4 -800\n"
            "# upper bounds\n 6 -2 800\n#number of parameters\n3\n"
            "#current parameter values for mcmc restart\n 0.5 -1.25 3\n#random nmber seed\n987654\n");
  // One bin either side of the non-empty ones, densities count/(N h).
  EXPECT_NE(text.find("#r\n-0.75 0\n-0.5 3\n-0.25 0\n0 0\n0.25 1\n0.5 0\n\n#v[1]\n-2 0\n-1.5 2\n-1 0\n\n#v[2]\n"),
            std::string::npos)
      << text;

  dmatrix back(1, 3, -800, 800);
  dvector h2(1, 3), m2(1, 3), s2(1, 3), p2(1, 3);
  long seed = 0;
  double factor = 0.0;
  ASSERT_EQ(read_hist_data(back, h2, m2, s2, p2, seed, factor), 1);
  EXPECT_EQ(seed, 987654);
  EXPECT_EQ(factor, 1.44);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(h2(i), h(i));
    EXPECT_EQ(m2(i), m(i));
    EXPECT_EQ(s2(i), s(i));
    EXPECT_EQ(p2(i), parsave(i));
    for (int j = -800; j <= 800; ++j) EXPECT_NEAR(back(i, j), hist(i, j), 1e-9) << i << " " << j;
  }
}

TEST_F(RestartFile, FailedReadsReturnZeroAndChangeNothing) {
  print_hist_data(hist, values, h, m, s, parsave, 987654, 1.44);
  const std::string text = read_file("model.hst");
  const struct {
    const char* name;
    std::string contents;  // empty: no file
    std::string message;
    int parameters;
  } cases[] = {
      {"no file", "", "Error trying to open file model.hst\n", 3},
      {"other model", text, "wrong number of independent variables in filemodel.hst\n", 2},
      {"cut short", text.substr(0, text.find("#v[1]") + 8), "Error trying to read data from file model.hst\n", 3},
      {"no seed", text.substr(0, text.find("#random")), "Error trying to read data from file model.hst\n", 3},
  };
  for (const auto& c : cases) {
    std::remove("model.hst");
    if (!c.contents.empty()) write_file("model.hst", c.contents);
    dmatrix back(1, 3, -800, 800);
    back = 7.0;
    dvector h2 = filled(3, 7.0), m2 = filled(3, 7.0), s2 = filled(3, 7.0), p2 = filled(c.parameters, 7.0);
    long seed = 7;
    double factor = 7.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_hist_data(back, h2, m2, s2, p2, seed, factor), 0) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(seed, 7) << c.name;
    EXPECT_EQ(factor, 7.0) << c.name;
    EXPECT_EQ(p2(1), 7.0) << c.name;
    EXPECT_EQ(m2(1), 7.0) << c.name;
    EXPECT_EQ(back(1, 2), 7.0) << c.name;
  }
}

}  // namespace
