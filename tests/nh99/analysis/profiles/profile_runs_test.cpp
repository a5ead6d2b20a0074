// Likelihood profiles of two small model programs run end to end with -lprof,
// each a subprocess in a scratch directory, against profiles known in closed
// form: an objective exactly quadratic in the profiled quantity (every point
// minimised and pinned, the files in their layouts, the limits the method
// gives on that profile), and a normal sample whose mean has a Student t
// profile and whose standard deviation has a skewed one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plot_file.hpp"
#include "profile_reference.hpp"
#include "program_runner.hpp"
#include "../analysis_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace ref = profile_reference;
using analysis_test::lines_of;
using analysis_test::numbers_of;
using program_runner::run_result;
using profile_test::plot_file;
using profile_test::plot_section;
using ref::interval;

// The numbers alone on their lines of standard output: each profile point
// that was minimised ends with the cosine between the gradients of the
// objective and of the quantity, and the report prints a density's integral
// (right-point rule, close to 1) before each of its three interval searches,
// two densities a quantity.
struct lone_numbers {
  std::vector<double> cosines, integrals;
};

lone_numbers lone_numbers_of(const std::string& out, int quantities) {
  std::vector<double> all;
  for (const std::string& line : lines_of(out)) {
    std::istringstream in(line);
    double x;
    std::string rest;
    if (in >> x && !(in >> rest)) all.push_back(x);
  }
  const std::size_t report = std::min(all.size(), static_cast<std::size_t>(6 * quantities));
  const auto split = all.end() - static_cast<std::ptrdiff_t>(report);
  return {std::vector<double>(all.begin(), split), std::vector<double>(split, all.end())};
}

void expect_integrals_near_one(const lone_numbers& n) {
  for (double integral : n.integrals) EXPECT_NEAR(integral, 1.0, 0.02);
}

// The limits agree with the golden ones; on a symmetric profile the search
// from the mode breaks its ties by rounding, so the mirror image about the
// estimate is as good.
void expect_limits(const interval& actual, const interval& golden, double centre, double tol,
                   bool symmetric, const std::string& what) {
  const double direct =
      std::max(std::fabs(actual.lower - golden.lower), std::fabs(actual.upper - golden.upper));
  const double mirrored = std::max(std::fabs(actual.lower - (2 * centre - golden.upper)),
                                   std::fabs(actual.upper - (2 * centre - golden.lower)));
  EXPECT_LT(symmetric ? std::min(direct, mirrored) : direct, tol)
      << what << ": [" << actual.lower << ", " << actual.upper << "] against [" << golden.lower
      << ", " << golden.upper << "]";
}

// Every limit of one density of the plot file against the golden limits.
void expect_section_limits(const plot_section& s, const ref::limits& golden, double centre,
                           double tol, bool symmetric, const std::string& what) {
  ASSERT_EQ(s.two_sided.size(), 3u) << what;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.levels[k], ref::levels()[k]);
    const std::string level = what + " at " + std::to_string(ref::levels()[k]);
    expect_limits(s.two_sided[k], golden.two_sided[k], centre, tol, symmetric, level);
    expect_limits(s.one_sided[k], golden.one_sided[k], centre, tol, false, level + " one-sided");
  }
}

// The plotted rows against the fine grid of the golden densities.
void expect_table(const plot_section& s, const ref::fine_grid& g, const std::vector<double>& y,
                  const ref::window& w, const std::string& what) {
  ASSERT_EQ(s.x.size(), static_cast<std::size_t>(w.last - w.first + 1)) << what;
  for (int u = w.first; u <= w.last; ++u) {
    const std::size_t r = static_cast<std::size_t>(u - w.first);
    EXPECT_NEAR(s.x[r], g.at(g.x, u), 2e-5 * (1.0 + std::fabs(g.at(g.x, u)))) << what << " " << u;
    EXPECT_NEAR(s.density[r], g.at(y, u), 1e-4 * g.at(y, u) + 1e-9) << what << " " << u;
  }
}

// The p-quantile (p > 1/2) of a density symmetric about 0: Simpson's rule
// from 0 and bisection.
double symmetric_quantile(const std::function<double(double)>& f, double p) {
  auto mass_below = [&f](double q) {
    const int n = 2000;
    const double h = q / n;
    double s = f(0.0) + f(q);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * f(i * h);
    return 0.5 + s * h / 3.0;
  };
  double a = 0.0, b = 20.0;
  for (int i = 0; i < 60; ++i) {
    const double m = 0.5 * (a + b);
    (mass_below(m) < p ? a : b) = m;
  }
  return a;
}

const double pi = 3.14159265358979323846;

// ---- The quadratic model ----

// f = (a - a0)^2 + 0.6 (a - a0)(b - b0) + 0.5 (b - b0)^2 has the Hessian
// [[2, 0.6], [0.6, 1]] everywhere, so a + b has the variance
// (1, 1) H^-1 (1, 1)' = 1.8 / 1.64, and its profile rises as
// (p - p_hat)^2 / (2 sigma^2) with gradient norm |(1, 1)| = sqrt 2.
struct quadratic_profile {
  static constexpr double a0 = 1.5, b0 = -0.5, p_hat = a0 + b0;
  static double sigma() { return std::sqrt(1.8 / 1.64); }
  static double rise(double p) { return (p - p_hat) * (p - p_hat) / (2.0 * sigma() * sigma()); }
};

const run_result& quadratic_run() {
  static const run_result r = program_runner::run_program(
      fs::current_path() / "quadratic", QUADRATIC_PROFILE_PROGRAM, "quadratic_profile",
      {"-lprof", "-prsave"}, "", {{"quadratic_profile.dat", "# a0\n1.5\n# b0\n-0.5\n"}});
  return r;
}

TEST(QuadraticProfile, EndsWithStatusOneAfterSeventeenPinnedMinimisations) {
  const run_result& r = quadratic_run();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.find("standard dev"), std::string::npos) << r.err;
  const lone_numbers printed = lone_numbers_of(r.out, 1);
  EXPECT_EQ(printed.cosines.size(), 17u);
  EXPECT_EQ(printed.integrals.size(), 6u);
  expect_integrals_near_one(printed);

  // -prsave: one block per point, the point's offset and the parameters
  // there, whose sum is the pinned value p_hat + offset sigma.
  const std::vector<std::string> pvl = lines_of(r.text("a_plus_b.pvl"));
  ASSERT_EQ(pvl.size(), 3u * 17u);
  const ref::points offsets = ref::offsets();
  for (int t = -8; t <= 8; ++t) {
    const std::size_t at = 3u * static_cast<std::size_t>(t + 8);
    EXPECT_EQ(pvl[at], "#Step " + std::to_string(t));
    std::ostringstream sigmas;
    sigmas << "#num sigmas " << offsets[t];
    EXPECT_EQ(pvl[at + 1], sigmas.str());
    const std::vector<double> ab = numbers_of(pvl[at + 2]);
    ASSERT_EQ(ab.size(), 2u) << pvl[at + 2];
    const double target = quadratic_profile::p_hat + offsets[t] * quadratic_profile::sigma();
    EXPECT_NEAR(ab[0] + ab[1], target, 2e-5) << "point " << t;
  }

  // "dgs2" holds the objective at every point: the profile's quadratic rise.
  const std::vector<std::string> dgs2 = lines_of(r.text("dgs2"));
  ASSERT_EQ(dgs2.size(), 2u);
  EXPECT_EQ(dgs2[0], "lprof");
  const std::vector<double> lprof = numbers_of(dgs2[1]);
  ASSERT_EQ(lprof.size(), 17u);
  for (int t = -8; t <= 8; ++t) {
    const double o = offsets[t];
    EXPECT_NEAR(lprof[t + 8], 0.5 * o * o, 1e-5 * (1.0 + o * o)) << "point " << t;
  }
}

TEST(QuadraticProfile, ProfileFileGivesStandardDeviationMinimumAndHessianDeterminant) {
  const run_result& r = quadratic_run();
  const std::vector<std::string> prf = lines_of(r.text("quadratic_profile.prf"));
  ASSERT_EQ(prf.size(), 3u);
  EXPECT_EQ(prf[0], "a_plus_b:");
  EXPECT_NEAR(std::stod(prf[1]), quadratic_profile::sigma(), 1e-5);
  const std::vector<double> last = numbers_of(prf[2]);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_NEAR(last[0], 0.0, 1e-6);              // the minimum of the objective
  EXPECT_NEAR(last[1], std::log(1.64), 1e-5);  // log det H
}

// The limits the method gives on this exact profile are wider than
// +-1.645, 1.960 and 2.241 sigma by several per cent: the densities are
// interpolated linearly between the points, which overstates the convex
// tails. The normal approximation has the same limits here.
TEST(QuadraticProfile, PlotFileHoldsTheMethodsLimitsOfTheExactProfile) {
  const run_result& r = quadratic_run();
  const double sigma = quadratic_profile::sigma(), p_hat = quadratic_profile::p_hat;
  const ref::walked w = ref::walk(p_hat, sigma, quadratic_profile::rise,
                                  [](double) { return std::sqrt(2.0); });
  const ref::fine_grid g = ref::densities(w, sigma);
  const ref::limits profile = ref::limits_of(g.x, g.profile);
  const ref::limits normal = ref::limits_of(g.x, g.normal);

  const plot_file plot = profile_test::read_plot_file(r.text("a_plus_b.plt"));
  EXPECT_EQ(plot.label, "a_plus_b");
  const ref::window window = ref::plotted(g, sigma);
  expect_table(plot.profile, g, g.profile, window, "profile");
  expect_table(plot.normal, g, g.normal, window, "normal");
  expect_section_limits(plot.profile, profile, p_hat, 1e-4 * sigma, true, "profile");
  expect_section_limits(plot.normal, normal, p_hat, 1e-4 * sigma, true, "normal");

  const double z[] = {1.644854, 1.959964, 2.241403};
  for (int k = 0; k < 3; ++k) {
    const interval& p = plot.profile.two_sided[k];
    const interval& n = plot.normal.two_sided[k];
    const double half = 0.5 * (p.upper - p.lower);
    EXPECT_GT(half, 1.05 * z[k] * sigma);
    EXPECT_LT(half, 1.15 * z[k] * sigma);
    expect_limits(n, {p.lower, p.upper}, p_hat, 1e-3 * sigma, true, "normal against profile");
    EXPECT_NEAR(plot.normal.one_sided[k].lower, plot.profile.one_sided[k].lower, 1e-3 * sigma);
    EXPECT_NEAR(plot.normal.one_sided[k].upper, plot.profile.one_sided[k].upper, 1e-3 * sigma);
  }
}

// ---- The normal sample ----

// n log sigma + S / (2 sigma^2), S = sum (y_i - mu)^2 = S0 + n (mu - ybar)^2.
// Over sigma the profile of mu rises by (n/2) log(1 + n (mu - ybar)^2 / S0):
// exp(-rise) is the Student t kernel with n - 1 degrees of freedom in
// t = (mu - ybar) / (s / sqrt n), s^2 = S0 / (n - 1), while the Hessian gives
// mu the standard deviation sigma_hat / sqrt n, sigma_hat^2 = S0 / n. Over mu
// the profile of sigma rises by n log(sigma / sigma_hat) + S0 / (2 sigma^2)
// - n/2; its gradient with respect to log sigma is sigma itself.
struct normal_sample {
  std::vector<double> y = {9.49,  11.02, 9.55,  9.37,  8.14, 9.57,  12.22, 10.85, 12.07, 10.5,
                           10.79, 10.37, 6.67,  11.71, 11.01, 11.0, 6.62,  6.51,  8.22,  9.06,
                           10.61, 9.91,  11.04, 8.72,  10.62, 10.79, 8.68, 13.44, 11.11, 12.39};
  double n = 0.0, ybar = 0.0, s0 = 0.0, sigma_hat = 0.0;

  normal_sample() {
    n = static_cast<double>(y.size());
    for (double v : y) ybar += v / n;
    for (double v : y) s0 += (v - ybar) * (v - ybar);
    sigma_hat = std::sqrt(s0 / n);
  }
  std::string data_file() const {
    std::ostringstream s;
    s << "# n\n" << y.size() << "\n# y\n";
    for (double v : y) s << v << ' ';
    s << '\n';
    return s.str();
  }
  double sd_of_mean() const { return sigma_hat / std::sqrt(n); }
  double sd_of_sigma() const { return sigma_hat / std::sqrt(2.0 * n); }
  double rise_of_mean(double mu) const {
    return 0.5 * n * std::log(1.0 + n * (mu - ybar) * (mu - ybar) / s0);
  }
  double rise_of_sigma(double sigma) const {
    return n * std::log(sigma / sigma_hat) + s0 / (2.0 * sigma * sigma) - 0.5 * n;
  }
};

const normal_sample& sample() {
  static const normal_sample s;
  return s;
}

const run_result& normal_run() {
  static const run_result r = program_runner::run_program(
      fs::current_path() / "normal", NORMAL_SAMPLE_PROGRAM, "normal_sample", {"-lprof"}, "",
      {{"normal_sample.dat", sample().data_file()}});
  return r;
}

TEST(NormalSampleProfile, MeanHasTheStudentTProfile) {
  const run_result& r = normal_run();
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(r.has("mean.pvl"));  // only with -prsave
  const normal_sample& s = sample();
  const double sd = s.sd_of_mean();
  const ref::walked w = ref::walk(s.ybar, sd, [&s](double mu) { return s.rise_of_mean(mu); },
                                  [](double) { return 1.0; });
  const ref::fine_grid g = ref::densities(w, sd);
  const plot_file plot = profile_test::read_plot_file(r.text("mean.plt"));
  EXPECT_EQ(plot.label, "mean");
  expect_section_limits(plot.profile, ref::limits_of(g.x, g.profile), s.ybar, 2e-4 * sd, true,
                        "profile");
  expect_section_limits(plot.normal, ref::limits_of(g.x, g.normal), s.ybar, 2e-4 * sd, true,
                        "normal");

  // The profile's half-widths over the normal approximation's: the t over
  // the normal quantile, times the t scale over the Hessian's sd.
  const double nu = s.n - 1.0;
  const double c = std::exp(std::lgamma(0.5 * (nu + 1.0)) - std::lgamma(0.5 * nu)) /
                   std::sqrt(nu * pi);
  auto student = [nu, c](double t) { return c * std::pow(1.0 + t * t / nu, -0.5 * (nu + 1.0)); };
  auto gauss = [](double z) { return std::exp(-0.5 * z * z) / std::sqrt(2.0 * pi); };
  for (int k = 0; k < 3; ++k) {
    const double p = 0.5 * (1.0 + ref::levels()[k]);
    const double expected = symmetric_quantile(student, p) / symmetric_quantile(gauss, p) *
                            std::sqrt(s.n / (s.n - 1.0));
    const interval& prof = plot.profile.two_sided[k];
    const interval& norm = plot.normal.two_sided[k];
    const double ratio = (prof.upper - prof.lower) / (norm.upper - norm.lower);
    EXPECT_NEAR(ratio / expected, 1.0, 0.02) << "level " << ref::levels()[k];
    EXPECT_GT(ratio, 1.03);
  }
}

// S0 / sigma^2 is chi-square with n - 1 degrees of freedom, so the limits of
// sigma lie farther above the estimate than below it.
TEST(NormalSampleProfile, StandardDeviationHasASkewedProfile) {
  const run_result& r = normal_run();
  ASSERT_EQ(r.status, 1) << r.err;
  const normal_sample& s = sample();
  const double sd = s.sd_of_sigma();
  const ref::walked w = ref::walk(s.sigma_hat, sd,
                                  [&s](double sigma) { return s.rise_of_sigma(sigma); },
                                  [](double sigma) { return sigma; });
  const ref::fine_grid g = ref::densities(w, sd);
  const plot_file plot = profile_test::read_plot_file(r.text("std_devi.plt"));
  EXPECT_EQ(plot.label, "std_deviation");
  expect_section_limits(plot.profile, ref::limits_of(g.x, g.profile), s.sigma_hat, 2e-4 * sd,
                        false, "profile");
  expect_section_limits(plot.normal, ref::limits_of(g.x, g.normal), s.sigma_hat, 2e-4 * sd, true,
                        "normal");
  for (int k = 0; k < 3; ++k) {
    for (const interval& i : {plot.profile.two_sided[k], plot.profile.one_sided[k]}) {
      EXPECT_GT(i.upper - s.sigma_hat, 1.15 * (s.sigma_hat - i.lower)) << "level " << k;
    }
  }

  // Beyond 40 above the minimum the walk stops minimising: the last point
  // below the estimate is 2 above its neighbour and keeps its neighbour's
  // gradient, as does the point that went beyond (17 and 15 points of the
  // two profiles end with a cosine of their own).
  const std::vector<std::string> dgs2 = lines_of(r.text("dgs2"));
  ASSERT_EQ(dgs2.size(), 3u);
  const std::vector<double> lprof = numbers_of(dgs2[2]);
  ASSERT_EQ(lprof.size(), 17u);
  const double minimum = s.n * std::log(s.sigma_hat) + 0.5 * s.n;
  EXPECT_GT(lprof[1] - minimum, 40.0);
  EXPECT_NEAR(lprof[0], lprof[1] + 2.0, 1e-3);
  const lone_numbers printed = lone_numbers_of(r.out, 2);
  EXPECT_EQ(printed.cosines.size(), 17u + 15u);
  expect_integrals_near_one(printed);

  const std::vector<std::string> prf = lines_of(r.text("normal_sample.prf"));
  ASSERT_EQ(prf.size(), 6u);
  EXPECT_EQ(prf[0], "mean:");
  EXPECT_NEAR(std::stod(prf[1]), s.sd_of_mean(), 1e-5);
  EXPECT_EQ(prf[3], "std_deviation:");
  EXPECT_NEAR(std::stod(prf[4]), sd, 1e-5);
  EXPECT_EQ(prf[5], prf[2]);
  // The Hessian in (mu, log sigma) is diag(n / sigma_hat^2, 2n).
  const std::vector<double> last = numbers_of(prf[2]);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_NEAR(last[0], minimum, 1e-4);
  EXPECT_NEAR(last[1], std::log(2.0 * s.n * s.n / (s.sigma_hat * s.sigma_hat)), 1e-5);
}

}  // namespace
