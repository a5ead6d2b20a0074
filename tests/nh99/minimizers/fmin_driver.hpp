// Test helpers for the quasi-Newton minimiser: objectives with their exact
// gradients, the reverse-communication loop every caller of fmin runs,
// standard output capture and standard input fed from a string.
#pragma once

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fvar.hpp>

#include "minimizers/fmm.hpp"

namespace fmin_test {

// f(x) and g = grad f(x) over x(1..n).
using objective = std::function<double(const dvector& x, dvector& g)>;

// 1/2 [2 (x1 - 1)^2 + 4 (x2 + 0.5)^2 + (x3 - 3)^2] + x1 x2, least at
// (10/7, -6/7, 3).
inline double coupled_quadratic(const dvector& x, dvector& g) {
  const double a = x(1) - 1.0, b = x(2) + 0.5, c = x(3) - 3.0;
  g(1) = 2.0 * a + x(2);
  g(2) = 4.0 * b + x(1);
  g(3) = c;
  return a * a + 2.0 * b * b + 0.5 * c * c + x(1) * x(2);
}

// 100 (x2 - x1^2)^2 + (1 - x1)^2, least at (1, 1).
inline double rosenbrock(const dvector& x, dvector& g) {
  const double r = x(2) - x(1) * x(1), s = 1.0 - x(1);
  g(1) = -400.0 * x(1) * r - 2.0 * s;
  g(2) = 200.0 * r;
  return 100.0 * r * r + s * s;
}

// 1/2 sum (x_i - 1)^2.
inline double unit_quadratic(const dvector& x, dvector& g) {
  double f = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    g(i) = x(i) - 1.0;
    f += 0.5 * g(i) * g(i);
  }
  return f;
}

// The loop every caller runs: call fmin while ireturn >= 0 and evaluate
// f and g at x whenever it comes back positive. Returns the evaluations
// made; each evaluated point is appended to points when given.
inline int run(fmm& m, independent_variables& x, double& f, dvector& g, const objective& fg,
               std::vector<std::vector<double>>* points = nullptr) {
  int evaluations = 0;
  while (m.ireturn >= 0) {
    m.fmin(f, x, g);
    if (m.ireturn > 0) {
      f = fg(x, g);
      ++evaluations;
      if (points) points->emplace_back(x.get_v() + 1, x.get_v() + 1 + x.size());
    }
  }
  return evaluations;
}

inline independent_variables point(std::initializer_list<double> values) {
  independent_variables x(1, static_cast<int>(values.size()));
  int i = 1;
  for (double v : values) x(i++) = v;
  return x;
}

// Standard output written between start() and finish().
class stdout_capture {
 public:
  void start() {
    std::fflush(stdout);
    std::cout.flush();
    ::testing::internal::CaptureStdout();
  }
  std::string finish() {
    std::fflush(stdout);
    std::cout.flush();
    return ::testing::internal::GetCapturedStdout();
  }
};

// Standard input reads text while the object lives; afterwards the old input
// is back and nothing of the text is left buffered.
class stdin_feed {
 public:
  explicit stdin_feed(const std::string& text) {
    int ends[2];
    if (::pipe(ends) != 0) ADD_FAILURE() << "pipe";
    if (::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      ADD_FAILURE() << "write to pipe";
    ::close(ends[1]);
    saved_ = ::dup(0);
    ::dup2(ends[0], 0);
    ::close(ends[0]);
    __fpurge(stdin);
    std::clearerr(stdin);
    std::cin.clear();
  }
  ~stdin_feed() {
    ::dup2(saved_, 0);
    ::close(saved_);
    __fpurge(stdin);
    std::clearerr(stdin);
    std::cin.clear();
  }
  stdin_feed(const stdin_feed&) = delete;
  stdin_feed& operator=(const stdin_feed&) = delete;

 private:
  int saved_ = -1;
};

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture file name beside this test source.
inline std::string golden_path(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/golden/" + name;
}

inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace fmin_test
