// The lower triangle of the covariances the standard-deviation report forms
// its correlations from: row i holds the covariances of element i with
// elements 1..i. Each is kept as its 6 significant digits in the default
// text format read back, the precision the report's correlations have always
// been formed at (its standard deviations take the full one).
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <vector>

class covariance_triangle {
 public:
  explicit covariance_triangle(int n) : cells_(static_cast<std::size_t>(n) * (n + 1) / 2) {}

  void set(int i, int j, double v) { cells_[index(i, j)] = six_digits(v); }
  double operator()(int i, int j) const { return cells_[index(i, j)]; }

 private:
  static std::size_t index(int i, int j) {
    return static_cast<std::size_t>(i) * (i - 1) / 2 + static_cast<std::size_t>(j - 1);
  }
  // A value that does not come back from its text (not finite, or below the
  // normal range) is kept as it is.
  static double six_digits(double v) {
    if (!std::isfinite(v)) return v;
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    double back = v;
    const std::from_chars_result read = std::from_chars(text, written.ptr, back, std::chars_format::general);
    return read.ec == std::errc() ? back : v;
  }

  std::vector<double> cells_;
};
