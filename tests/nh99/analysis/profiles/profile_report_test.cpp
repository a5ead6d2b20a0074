// The profile report on profiles given directly: the densities refined and
// normalised and the limits read off them against an independent statement
// of the method, the files beside the plot file ("diags", "dgs2", the
// profile file), plot files named by eight characters, the pause on a
// vanishing gradient norm, the exact text of the two limit reports, and the
// small numeric tools that go with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/profiles/confidence_limit_report.hpp"
#include "analysis/profiles/profile_utilities.hpp"
#include "plot_file.hpp"
#include "profile_reference.hpp"
#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;
namespace ref = profile_reference;

// Quantities registered with their labels and standard deviations, and the
// tables the profile run would hand over, for np steps on each side.
class ProfileReport : public analysis {
 protected:
  static constexpr int np = 8;
  // The quantities go before the model that holds the engine.
  std::unique_ptr<vector_model> model;
  std::vector<std::unique_ptr<param_likeprof_number>> quantities;

  void SetUp() override {
    analysis::SetUp();
    model = std::make_unique<vector_model>(1);
  }

  void add_quantity(const char* label, double sigma) {
    quantities.push_back(std::make_unique<param_likeprof_number>());
    quantities.back()->allocate(label);
    quantities.back()->get_sigma() = sigma;
  }

  // Runs the report on the tables (rows 0.. of value, lprof and gradnorm),
  // with ydiff 3 and udet 1.25; returns standard output.
  std::string report(const dmatrix& value, const dmatrix& lprof, const dmatrix& gradnorm) {
    std::ofstream prf("model.prf");
    const dvector siglevel("{.90,.95,.975}");
    dvector rv(-np, np);
    dmatrix unread(lprof.rowmin(), lprof.rowmax(), -np, np);
    unread = -7.0;
    testing::internal::CaptureStdout();
    model->normalize_posterior_distribution(1.25, siglevel, prf, np, rv, value, 3.0, 0, lprof, unread,
                                       gradnorm, unread);
    return testing::internal::GetCapturedStdout();
  }
};

// A skewed profile: the objective rises by o^2/2 + 0.05 o^3 at o standard
// deviations (sigma 0.5) from the estimate 2, the gradient norm is
// 1 + 0.05 o^2.
struct skewed_profile {
  double sigma = 0.5;
  ref::walked w{ref::points(8), ref::points(8), ref::points(8)};
  dmatrix value{0, 0, -8, 8}, lprof{0, 0, -8, 8}, gradnorm{0, 0, -8, 8};
  skewed_profile() {
    const ref::points o = ref::offsets();
    for (int t = -8; t <= 8; ++t) {
      w.x[t] = value(0, t) = 2.0 + sigma * o[t];
      w.lprof[t] = lprof(0, t) = 3.0 + 0.5 * o[t] * o[t] + 0.05 * o[t] * o[t] * o[t];
      w.gradnorm[t] = gradnorm(0, t) = 1.0 + 0.05 * o[t] * o[t];
    }
  }
};

void expect_close(const profile_test::interval& actual, const profile_test::interval& golden,
                  const std::string& what) {
  EXPECT_NEAR(actual.lower, golden.lower, 1e-5 * std::fabs(golden.lower)) << what;
  EXPECT_NEAR(actual.upper, golden.upper, 1e-5 * std::fabs(golden.upper)) << what;
}

void expect_section(const profile_test::plot_section& s, const ref::fine_grid& g,
                    const std::vector<double>& y, const ref::window& w, const char* what) {
  ASSERT_EQ(s.x.size(), static_cast<std::size_t>(w.last - w.first + 1)) << what;
  for (int u = w.first; u <= w.last; ++u) {
    const std::size_t r = static_cast<std::size_t>(u - w.first);
    EXPECT_NEAR(s.x[r], g.at(g.x, u), 1e-5 * std::fabs(g.at(g.x, u))) << what << " " << u;
    EXPECT_NEAR(s.density[r], g.at(y, u), 1e-5 * g.at(y, u)) << what << " " << u;
  }
  const ref::limits golden = ref::limits_of(g.x, y);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.levels[k], ref::levels()[k]);
    expect_close(s.two_sided[k], golden.two_sided[k], std::string(what) + " two-sided");
    expect_close(s.one_sided[k], golden.one_sided[k], std::string(what) + " one-sided");
  }
}

TEST_F(ProfileReport, LimitsComeFromTheRefinedNormalisedDensities) {
  add_quantity("skewed", 0.5);
  const skewed_profile p;
  const std::string out = report(p.value, p.lprof, p.gradnorm);
  EXPECT_EQ(lines_of(out).size(), 6u);  // a density integral before each search

  const ref::fine_grid g = ref::densities(p.w, p.sigma);
  const ref::window w = ref::plotted(g, p.sigma);
  const profile_test::plot_file plot = profile_test::read_plot_file(read_file("skewed.plt"));
  EXPECT_EQ(plot.label, "skewed");
  expect_section(plot.profile, g, g.profile, w, "profile");
  expect_section(plot.normal, g, g.normal, w, "normal");
  EXPECT_EQ(read_file("model.prf"), "skewed:\n0.5\n3 1.25\n");
}

// "diags" gets each quantity's likelihood ratios, both densities on the
// points and the gradient norms; "dgs2" the whole objective table; two
// labels with the same first 8 characters share a plot file, the later
// quantity's.
TEST_F(ProfileReport, WorkingTablesAndSharedPlotFiles) {
  add_quantity("abcdefgh_first", 0.5);
  add_quantity("abcdefgh_second", 0.25);
  const skewed_profile p;
  dmatrix value(0, 1, -np, np), lprof(0, 1, -np, np), gradnorm(0, 1, -np, np);
  for (int i = 0; i <= 1; ++i) {
    value(i) = p.value(0);
    lprof(i) = p.lprof(0) + static_cast<double>(i);
    gradnorm(i) = p.gradnorm(0);
  }
  report(value, lprof, gradnorm);

  EXPECT_TRUE(fs::exists("abcdefgh.plt"));
  EXPECT_EQ(lines_of(read_file("abcdefgh.plt"))[0], "abcdefgh_second:");
  EXPECT_EQ(read_file("model.prf"),
            "abcdefgh_first:\n0.5\n3 1.25\nabcdefgh_second:\n0.25\n3 1.25\n");

  const std::vector<std::string> dgs2 = lines_of(read_file("dgs2"));
  ASSERT_EQ(dgs2.size(), 3u);
  EXPECT_EQ(dgs2[0], "lprof");
  for (int i = 0; i <= 1; ++i) {
    const std::vector<double> row = numbers_of(dgs2[1 + i]);
    ASSERT_EQ(row.size(), 17u);
    for (int t = -np; t <= np; ++t) EXPECT_NEAR(row[t + np], lprof(i, t), 1e-5 * lprof(i, t));
  }

  const std::vector<std::string> diags = lines_of(read_file("diags"));
  ASSERT_EQ(diags.size(), 12u);
  const char* heads[] = {"tempint1  ", "m(2)  ", "m(3)  ", "xdistance", " ", ""};
  for (int i = 0; i <= 1; ++i) {
    for (int l = 0; l < 6; ++l) {
      EXPECT_EQ(diags[6 * i + l].substr(0, std::string(heads[l]).size()), heads[l]) << l;
    }
    const double sigma = i == 0 ? 0.5 : 0.25;
    const std::vector<double> ratio = numbers_of(diags[6 * i].substr(9));
    const std::vector<double> profile = numbers_of(diags[6 * i + 1].substr(5));
    const std::vector<double> normal = numbers_of(diags[6 * i + 2].substr(5));
    const std::vector<double> norms = numbers_of(diags[6 * i + 4]);
    ASSERT_EQ(ratio.size(), 17u);
    ASSERT_EQ(profile.size(), 17u);
    ASSERT_EQ(normal.size(), 17u);
    ASSERT_EQ(norms.size(), 17u);
    for (int t = -np; t <= np; ++t) {
      const std::size_t k = static_cast<std::size_t>(t + np);
      const double r = std::exp(3.0 - lprof(i, t));
      const double z = (value(i, t) - value(i, 0)) / (1.414 * sigma);
      EXPECT_NEAR(ratio[k], r, 1e-5 * r) << t;
      EXPECT_NEAR(profile[k], r / gradnorm(i, t), 1e-5 * r / gradnorm(i, t)) << t;
      EXPECT_NEAR(normal[k], std::exp(-z * z), 1e-5 * std::exp(-z * z) + 1e-300) << t;
      EXPECT_NEAR(norms[k], gradnorm(i, t), 1e-5 * gradnorm(i, t)) << t;
    }
  }
}

// Each quantity is reported over its own points: one walked 5 steps beside
// one walked 8 gets the limits of its 5-step profile, the table cells past
// its last point playing no part.
TEST_F(ProfileReport, EachQuantityIsReportedOverItsOwnSteps) {
  add_quantity("short", 0.5);
  add_quantity("long", 0.5);
  quantities[0]->set_stepnumber(5);
  auto rise = [](double x) {
    const double o = (x - 2.0) / 0.5;
    return 3.0 + 0.5 * o * o + 0.05 * o * o * o;
  };
  auto norm_at = [](double x) {
    const double o = (x - 2.0) / 0.5;
    return 1.0 + 0.05 * o * o;
  };
  const ref::walked short_walk = ref::walk(2.0, 0.5, rise, norm_at, 5);
  const skewed_profile p;
  dmatrix value(0, 1, -np, np), lprof(0, 1, -np, np), gradnorm(0, 1, -np, np);
  value.initialize();
  lprof.initialize();
  gradnorm.initialize();
  for (int t = -5; t <= 5; ++t) {
    value(0, t) = short_walk.x[t];
    lprof(0, t) = short_walk.lprof[t];
    gradnorm(0, t) = short_walk.gradnorm[t];
  }
  value(1) = p.value(0);
  lprof(1) = p.lprof(0);
  gradnorm(1) = p.gradnorm(0);
  report(value, lprof, gradnorm);

  const ref::fine_grid g = ref::densities(short_walk, 0.5);
  const profile_test::plot_file plot = profile_test::read_plot_file(read_file("short.plt"));
  expect_section(plot.profile, g, g.profile, ref::plotted(g, 0.5), "short profile");
  expect_section(plot.normal, g, g.normal, ref::plotted(g, 0.5), "short normal");
}

// A gradient norm below 1e-50 is reported, the report waits for one
// character on standard input, and the point's density is 1e20.
TEST_F(ProfileReport, VanishingGradientNormPausesAndGivesAHugeDensity) {
  add_quantity("flat", 0.5);
  skewed_profile p;
  p.gradnorm(0, 3) = 0.0;
  std::istringstream answer("xy");
  std::streambuf* const keep = std::cin.rdbuf(answer.rdbuf());
  testing::internal::CaptureStderr();
  report(p.value, p.lprof, p.gradnorm);
  const std::string err = testing::internal::GetCapturedStderr();
  std::cin.rdbuf(keep);
  EXPECT_EQ(err, " xdist(0,3) too small\n");
  EXPECT_EQ(answer.get(), 'y');
  const std::vector<double> profile = numbers_of(lines_of(read_file("diags"))[1].substr(5));
  ASSERT_EQ(profile.size(), 17u);
  EXPECT_EQ(profile[3 + np], 1e20);
}

TEST_F(ProfileReport, LimitReportsHaveTheirText) {
  add_quantity("biomass", 1.0);
  const dvector levels("{.9,.95}");
  const dvector lower("{-1.5,-2}"), upper("{2.25,3.125}");
  {
    std::ofstream ofs("limits.txt");
    report_confidence_limits(ofs, 2, levels, lower, upper);
    report_onesided_confidence_limits(ofs, 2, levels, lower, upper, 0);
    report_onesided_confidence_limits(ofs, 0, levels, lower, upper, 0);
  }
  EXPECT_EQ(read_file("limits.txt"),
            "Minimum width confidence limits:\n"
            " significance level  lower bound  upper bound\n"
            "                          0.9             -1.5     2.25\n"
            "                         0.95             -2     3.125\n"
            "\n"
            "The probability is     0.9 that biomass is greater than -1.5\n"
            "The probability is    0.95 that biomass is greater than -2\n"
            "\n"
            "The probability is     0.9 that biomass is less than 2.25\n"
            "The probability is    0.95 that biomass is less than 3.125\n"
            "\n"
            "\n"
            "\n");
}

TEST(ProfileUtilities, QuadraticInterpolationAndItsCoincidentAbscissae) {
  struct row {
    double x[4], y[4], t, expected;
  };
  // y = 1 + 2x + 3x^2 through x = 0, 1, 3 is reproduced anywhere.
  const row rows[] = {
      {{0, 0, 1, 3}, {0, 1, 6, 34}, 2.0, 17.0},
      {{0, 0, 1, 3}, {0, 1, 6, 34}, -1.0, 2.0},
      {{0, 1, 1, 3}, {0, 5, 6, 7}, 2.0, 5.0},  // x1 = x2: y1
      {{0, 1, 3, 3}, {0, 5, 6, 7}, 2.0, 6.0},  // x2 = x3: y2
      {{0, 1, 2, 1}, {0, 5, 6, 7}, 2.0, 5.0},  // x1 = x3: y1
  };
  for (const row& r : rows) EXPECT_DOUBLE_EQ(polint(r.x, r.y, r.t), r.expected);
}

// Eight values from index 3 (a quarter of the length is 2): the ends and
// their neighbours by their weights, one five-point value on each side, the
// middle two as they are. Three values have only ends and a centre; fewer
// are copied.
TEST(ProfileUtilities, SmoothingFilterOverTheVectorsOwnBounds) {
  const struct {
    int lo;
    std::vector<double> v, expected;
  } cases[] = {
      {3, {1, 2, 4, 8, 16, 32, 64, 128}, {1.2, 2.2, 5.3, 8, 16, 42.4, 70.4, 115.2}},
      {0, {1, 2, 4}, {1.2, 2.2, 3.6}},
      {-1, {5, 7}, {5, 7}},
      {1, {5}, {5}},
  };
  for (const auto& c : cases) {
    const int hi = c.lo + static_cast<int>(c.v.size()) - 1;
    dvector v(c.lo, hi);
    for (int i = c.lo; i <= hi; ++i) v(i) = c.v[i - c.lo];
    const dvector w = smooth(v);
    ASSERT_EQ(w.indexmin(), c.lo);
    ASSERT_EQ(w.indexmax(), hi);
    for (int i = c.lo; i <= hi; ++i) EXPECT_DOUBLE_EQ(w(i), c.expected[i - c.lo]) << c.v.size() << " at " << i;
  }
}

TEST(ProfileUtilities, VectorAsAColumn) {
  dvector v(-1, 1);
  v(-1) = 2.5, v(0) = -1.0, v(1) = 4.0;
  const dmatrix m = trans(v);
  EXPECT_EQ(m.rowmin(), -1);
  EXPECT_EQ(m.rowmax(), 1);
  EXPECT_EQ(m.colmin(), 1);
  EXPECT_EQ(m.colmax(), 1);
  EXPECT_EQ(m(-1, 1), 2.5);
  EXPECT_EQ(m(0, 1), -1.0);
  EXPECT_EQ(m(1, 1), 4.0);
}

TEST(ProfileUtilities, StepMultipliers) {
  const std::vector<std::pair<int, double>> table = {{0, 0.0}, {1, 0.5}, {2, 1.0},
                                                     {3, 1.5}, {4, 2.0}, {7, 2.0}};
  for (const auto& [k, m] : table) EXPECT_EQ(mult_factor(k), m) << k;
}

TEST_F(ProfileReport, EigenpairCheckWritesEachEigenvalueTwice) {
  dmatrix m(1, 2, 1, 2);
  m(1, 1) = 2.0, m(1, 2) = 1.0, m(2, 1) = 1.0, m(2, 2) = 2.0;
  {
    std::ofstream ofs("eigen.txt");
    get_ee(m, ofs);
  }
  const std::vector<std::string> lines = lines_of(read_file("eigen.txt"));
  ASSERT_EQ(lines.size(), 2u);
  std::vector<double> found;
  for (const std::string& line : lines) {
    const std::vector<double> pair = numbers_of(line);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_NEAR(pair[0], pair[1], 1e-12);
    found.push_back(pair[0]);
  }
  std::sort(found.begin(), found.end());
  EXPECT_NEAR(found[0], 1.0, 1e-12);
  EXPECT_NEAR(found[1], 3.0, 1e-12);
}

}  // namespace
