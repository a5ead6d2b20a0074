// The example program's default run ends with the analyses: the Hessian,
// dependent-variable and covariance files of their sizes and contents, the
// eigenvalue, standard-deviation and correlation reports in their layouts,
// no temporary file left behind, the result files named after the program
// under -wd, and standard deviations that agree with the inverse of a
// Hessian of the same objective computed here from its own formula.
#include <gtest/gtest.h>


#include <array>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../estimation/growfit_runner.hpp"
#include "../estimation/growth_objective.hpp"

namespace {

using growfit_test::run_result;
namespace fs = std::filesystem;

// Splits at each newline without adding an empty last line, so text ending in a newline gives
// exactly its line count: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines, and the
// tests' checks on the number of lines rely on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    // With no newline left, end is npos and the huge length is cut by substr to the rest of the
    // text, so an unterminated last line is kept.
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// The program runs once, at the first call; the tests that use the default run then share its
// output and directory, so none of them may change those files.
const run_result& default_run() {
  static const run_result r = growfit_test::run_growfit(fs::current_path() / "default", {});
  return r;
}

TEST(GrowfitResults, DefaultRunWritesTheResultFiles) {
  ASSERT_TRUE(fs::exists(GROWFIT_PROGRAM)) << GROWFIT_PROGRAM;
  const run_result& r = default_run();
  ASSERT_EQ(r.status, 0) << r.err;
  // Four parameters: a 4-byte count, 16 doubles (128 bytes), a 4-byte flag and 4 scale doubles (32
  // bytes) make 168.
  EXPECT_EQ(fs::file_size(r.dir / "quillet.hes"), 168u);
  EXPECT_EQ(fs::file_size(r.dir / "quillet.cov"), 168u);
  EXPECT_EQ(r.text("quillet.dep"), "4  0\n");
  EXPECT_FALSE(r.has("quillet.tmp"));
  EXPECT_EQ(r.err, "");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NE(r.out.find("Estimating row " + std::to_string(i) + " out of 4 for hessian\n"),
              std::string::npos);
  }
}

TEST(GrowfitResults, ReportsHaveTheirLayouts) {
  const run_result& r = default_run();
  ASSERT_EQ(r.status, 0) << r.err;

  // One line of four ascending eigenvalues, each a blank and 14 columns.
  const std::string eva = r.text("growfit.eva");
  // Four fields of 15 characters and the newline: 4 * 15 + 1 = 61.
  ASSERT_EQ(eva.size(), 61u) << eva;
  EXPECT_TRUE(std::regex_match(eva, std::regex("( {2,}[0-9]+\\.[0-9]+){4}\n"))) << eva;

  const std::vector<std::string> std_lines = lines_of(r.text("growfit.std"));
  // A header and one line per parameter; the check must stop the test here, since the loops below
  // index these lines.
  ASSERT_EQ(std_lines.size(), 5u);
  EXPECT_EQ(std_lines[0], " index   name   value      std dev   ");
  const char* labels[] = {"linf ", "K    ", "t0   ", "a    "};
  for (int i = 0; i < 4; ++i) {
    const std::string prefix = "     " + std::to_string(i + 1) + "   " + labels[i];
    EXPECT_EQ(std_lines[i + 1].substr(0, prefix.size()), prefix);
    // The value has a leading blank or minus sign; the standard deviation has no place for a sign
    // and always takes ten characters.
    EXPECT_TRUE(std::regex_match(std_lines[i + 1].substr(prefix.size()),
                                 std::regex("[ -][0-9]\\.[0-9]{4}e[-+][0-9]{2} "
                                            "[0-9]\\.[0-9]{4}e[-+][0-9]{2}")))
        << std_lines[i + 1];
  }

  const std::vector<std::string> cor = lines_of(r.text("growfit.cor"));
  ASSERT_EQ(cor.size(), 6u);
  EXPECT_TRUE(std::regex_match(
      cor[0], std::regex(" The logarithm of the determinant of the hessian = -?[0-9.e+-]+")))
      << cor[0];
  EXPECT_EQ(cor[1], " index   name    value      std dev       1       2       3       4   ");
  for (int i = 0; i < 4; ++i) {
    const std::string& row = cor[i + 2];
    // Each correlation row starts with the whole matching line of the .std report. A mismatch ends
    // the test, because the next check cuts the row at that line's length.
    ASSERT_EQ(row.substr(0, std_lines[i + 1].size()), std_lines[i + 1]);
    std::string correlations;
    // Only the lower triangle is printed, so row i (from 0) has i + 1 entries: one for linf, four
    // for a, the last being the 1 of the diagonal.
    for (int j = 0; j <= i; ++j) correlations += " ( |-)[01]\\.[0-9]{4}";
    EXPECT_TRUE(std::regex_match(row.substr(std_lines[i + 1].size()),
                                 std::regex(" " + correlations)))
        << row;
    EXPECT_EQ(row.substr(row.size() - 7), " 1.0000");
  }
}

// The Hessian of the objective (bound penalty included) in the unbounded
// variables (linf, K, t0, x_a), by central differences of exact gradients.
std::array<std::array<double, 4>, 4> independent_hessian(const growfit_test::sample& s,
                                                         const growfit_test::point& p) {
  // Column j comes from the gradients a step either side of p along variable j. The step is
  // relative for large variables and absolute for small ones: 4e-4 at 40, but 1e-5 at 0.5.
  std::array<std::array<double, 4>, 4> h{};
  for (int j = 0; j < 4; ++j) {
    const double step = 1e-5 * std::max(1.0, std::fabs(p[j]));
    growfit_test::point up = p, down = p;
    up[j] += step;
    down[j] -= step;
    const growfit_test::point gu = growfit_test::gradient_at(s, up);
    const growfit_test::point gd = growfit_test::gradient_at(s, down);
    for (int i = 0; i < 4; ++i) h[i][j] = (gu[i] - gd[i]) / (2.0 * step);
  }
  // Rounding leaves the two halves slightly different, so each pair is replaced by its mean.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < i; ++j) h[i][j] = h[j][i] = 0.5 * (h[i][j] + h[j][i]);
  return h;
}

// Diagonal of the inverse, by Gauss-Jordan elimination.
std::array<double, 4> inverse_diagonal(std::array<std::array<double, 4>, 4> a) {
  // The matrix is taken by value because the elimination turns it into the identity while inv,
  // given the same row operations, becomes the inverse. It must be nonsingular.
  std::array<std::array<double, 4>, 4> inv{};
  for (int i = 0; i < 4; ++i) inv[i][i] = 1.0;
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(inv[c], inv[p]);
    // The pivot is copied first, as the loop overwrites a[c][c] when k reaches c; m below is
    // copied for the same reason.
    const double d = a[c][c];
    for (int k = 0; k < 4; ++k) a[c][k] /= d, inv[c][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double m = a[r][c];
      for (int k = 0; k < 4; ++k) a[r][k] -= m * a[c][k], inv[r][k] -= m * inv[c][k];
    }
  }
  return {inv[0][0], inv[1][1], inv[2][2], inv[3][3]};
}

TEST(GrowfitResults, StandardDeviationsAgreeWithAnIndependentHessianInverse) {
  const run_result& r = default_run();
  ASSERT_EQ(r.status, 0) << r.err;
  const growfit_test::sample s = growfit_test::read_sample(GROWFIT_DATA);
  const growfit_test::minimum m = growfit_test::minimise_growth_objective(s, {40.0, 0.5, 0.0, 0.5});
  // The inverse Hessian is compared with the report only at a converged minimum, so a poor fit
  // here stops the test.
  ASSERT_LT(m.max_gradient, 1e-8);
  const std::array<double, 4> variance = inverse_diagonal(independent_hessian(s, m.p));

  // Model scale: linf, K and t0 are unscaled; a = 0.71 t(x_a).
  const double slope = growfit_test::a_max * 0.4999999999999999 * growfit_test::half_pi *
                       std::cos(m.p[3] * growfit_test::half_pi);
  const std::array<double, 4> scale = {1.0, 1.0, 1.0, slope};
  const std::vector<std::string> rows = lines_of(r.text("growfit.std"));
  ASSERT_EQ(rows.size(), 5u);
  // Near its upper bound the slope of a goes to zero and its expected deviation with it, leaving a
  // relative tolerance little meaning, so only the first three rows are compared.
  const bool a_at_bound = growfit_test::bound_fraction(m.p[3]) > 1.0 - 1e-6;
  for (int i = 0; i < (a_at_bound ? 3 : 4); ++i) {
    // The deviation is the last ten characters of the row, as in 1.2345e-01. Its five printed
    // digits round by at most 5e-5 relative, well inside the 1e-3 allowed.
    const double reported = std::stod(rows[i + 1].substr(rows[i + 1].size() - 10));
    const double expected = std::sqrt(variance[i]) * scale[i];
    EXPECT_NEAR(reported, expected, 1e-3 * expected) << rows[i + 1];
  }
}

TEST(GrowfitResults, WorkingDirectoryHoldsTheResultFilesNamedAfterTheProgram) {
  const fs::path dir = fs::current_path() / "wd";
  growfit_test::prepare_run_dir(dir);
  fs::create_directories(dir / "out");
  // The data file exists only in out, so the run can succeed only if it also reads its input from
  // the directory given by -wd.
  fs::rename(dir / "growfit.dat", dir / "out" / "growfit.dat");
  const run_result r = growfit_test::run_prepared(dir, {"-wd", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"growfit.hes", "growfit.cov", "growfit.dep"}) {
    EXPECT_TRUE(fs::exists(dir / "out" / file)) << file;
  }
  EXPECT_EQ(fs::file_size(dir / "out" / "growfit.hes"), 168u);
  EXPECT_EQ(growfit_test::read_text(dir / "out" / "growfit.dep"), "4  0\n");
  // The default names must be absent from both directories, which shows the files were renamed and
  // not written twice.
  for (const char* file : {"quillet.hes", "quillet.cov", "quillet.dep", "quillet.tmp"}) {
    EXPECT_FALSE(fs::exists(dir / file)) << file;
    EXPECT_FALSE(fs::exists(dir / "out" / file)) << file;
  }
}

}  // namespace
