// Test helpers for the quasi-Newton minimiser: objectives with their exact
// gradients, the reverse-communication loop every caller of fmin runs (with
// its output against a fixture file, or with an interrupt raised in it),
// standard output capture and standard input fed from a string. Both
// quasi-Newton classes run through the same loop.
#pragma once

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fvar.hpp>

#include "minimizers/fmm.hpp"
#include "program/signal_handlers.hpp"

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
// made; each evaluated point is appended to points when given. Minimizer is
// either quasi-Newton class (fmm, fmmt1).
template <class Minimizer>
int run(Minimizer& m, independent_variables& x, double& f, dvector& g, const objective& fg,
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

// Runs m on fg from x with standard output captured; the text must be the
// fixture file's (MORVIL_UPDATE_GOLDEN=1 rewrites the file instead). Returns
// the evaluations made.
template <class Minimizer>
int run_against_golden(Minimizer& m, independent_variables& x, double& f, dvector& g,
                       const objective& fg, const std::string& file) {
  stdout_capture out;
  out.start();
  const int evaluations = run(m, x, f, g, fg);
  const std::string text = out.finish();
  if (std::getenv("MORVIL_UPDATE_GOLDEN")) {
    std::ofstream(golden_path(file), std::ios::binary) << text;
  }
  EXPECT_EQ(text, read_file(golden_path(file)));
  return evaluations;
}

inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// How a minimisation of Rosenbrock from (-1.2, 1) went when an interrupt
// was raised during evaluation number at, with answers on standard input.
struct interrupted_run {
  int evaluations = 0;
  std::string output;
  int quit_flag = 0;
  int ireturn = 0;
  double gmax = 0.0;  // the largest |g(i)| at the end
};

template <class Minimizer>
interrupted_run run_with_interrupt(Minimizer& m, int at, const std::string& answers) {
  interrupted_run result;
  independent_variables x = point({-1.2, 1.0});
  dvector g(1, 2);
  double f = 0.0;
  int count = 0;
  stdin_feed input(answers);
  stdout_capture out;
  out.start();
  result.evaluations = run(m, x, f, g, [&](const dvector& xv, dvector& gv) {
    if (++count == at) std::raise(SIGINT);
    return rosenbrock(xv, gv);
  });
  result.output = out.finish();
  result.quit_flag = m.quit_flag;
  result.ireturn = m.ireturn;
  for (int i = 1; i <= 2; ++i) result.gmax = std::max(result.gmax, std::fabs(g(i)));
  install_interrupt_handler(SIG_DFL);
  ctlc_flag = 0;
  return result;
}

}  // namespace fmin_test
