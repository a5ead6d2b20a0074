// Shared pieces of the post-estimation analysis tests: a fixture that gives
// each test an empty directory and empty registries, small models built on
// function_minimizer (a quadratic objective with a scaled parameter and
// reported quantities, and a bare vector of parameters for the readers), and
// helpers that write and read the binary result files.
#pragma once

#include <gtest/gtest.h>

#include <quillet.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "random_effects/laplace_approximation_calculator.hpp"
#include "../program/program_fixture.hpp"

namespace analysis_test {

namespace fs = std::filesystem;
using program_test::read_file;
using program_test::write_file;
using matrix = std::vector<std::vector<double>>;

// The bytes of a binary result file: int32 count, rows, int32 flag, scale.
struct result_file {
  int count = 0;
  matrix rows;
  int flag = 0;
  std::vector<double> scale;
};

inline std::string binary_file(int count, const matrix& rows, int flag,
                               const std::vector<double>& scale) {
  std::string bytes;
  auto put = [&bytes](const void* p, std::size_t n) {
    bytes.append(static_cast<const char*>(p), n);
  };
  const std::int32_t c = count;
  put(&c, 4);
  for (const auto& row : rows) put(row.data(), row.size() * sizeof(double));
  const std::int32_t f = flag;
  put(&f, 4);
  put(scale.data(), scale.size() * sizeof(double));
  return bytes;
}

// Raw native bytes of int32 and float64 fields, for files of other layouts.
class byte_writer {
 public:
  byte_writer& i32(std::int32_t x) { return put(&x, 4); }
  byte_writer& f64(double x) { return put(&x, 8); }
  const std::string& bytes() const { return s_; }

 private:
  byte_writer& put(const void* p, std::size_t n) {
    s_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string s_;
};

// Reads a file of the layout above for n parameters.
inline result_file read_result_file(const fs::path& path, int n) {
  const std::string bytes = read_file(path);
  result_file r;
  std::size_t at = 0;
  auto get = [&](void* p, std::size_t k) {
    if (at + k <= bytes.size()) std::memcpy(p, bytes.data() + at, k);
    at += k;
  };
  std::int32_t c = 0;
  get(&c, 4);
  r.count = c;
  r.rows.assign(n, std::vector<double>(n));
  for (auto& row : r.rows) get(row.data(), n * sizeof(double));
  std::int32_t f = 0;
  get(&f, 4);
  r.flag = f;
  r.scale.resize(n);
  get(r.scale.data(), n * sizeof(double));
  return r;
}

// The inverse by Gauss-Jordan elimination with partial pivoting, written
// independently of the library's linear algebra.
inline matrix inverse(matrix a) {
  const std::size_t n = a.size();
  matrix inv(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(inv[c], inv[p]);
    const double d = a[c][c];
    for (std::size_t k = 0; k < n; ++k) {
      a[c][k] /= d;
      inv[c][k] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double m = a[r][c];
      for (std::size_t k = 0; k < n; ++k) {
        a[r][k] -= m * a[c][k];
        inv[r][k] -= m * inv[c][k];
      }
    }
  }
  return inv;
}

// g' M h.
inline double quadratic_form(const std::vector<double>& g, const matrix& m,
                             const std::vector<double>& h) {
  double s = 0.0;
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t j = 0; j < h.size(); ++j) s += g[i] * m[i][j] * h[j];
  return s;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

inline dvector dvec(const std::vector<double>& values) {
  dvector v(1, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v(static_cast<int>(i) + 1) = values[i];
  return v;
}

// The objective 1/2 x' A x of the flat vector x = (2 a, b1, b2): a carries
// the scale factor 2, so its scale vector entry is 1/2. With reports, the
// model also reports r = a b1 + 3 and v = (b1 + b2, a^2), and keeps the
// quantity d = a^2 b1 + b2^3 for the Hessian of a dependent quantity.
class quadratic_model : public function_minimizer {
 public:
  param_init_number a;
  param_init_vector b;
  std::unique_ptr<param_stddev_number> r;
  std::unique_ptr<param_stddev_vector> v;
  objective_function_value f;
  dvariable d;
  dmatrix A;

  static matrix hessian() { return {{4.0, 1.0, 0.5}, {1.0, 3.0, 0.2}, {0.5, 0.2, 2.0}}; }

  explicit quadratic_model(bool with_reports) : function_minimizer(200000L), A(1, 3, 1, 3) {
    a.allocate("a");
    a.set_scalefactor(2.0);
    b.allocate(1, 2, "b");
    if (with_reports) {
      r = std::make_unique<param_stddev_number>();
      v = std::make_unique<param_stddev_vector>();
      r->allocate("r");
      v->allocate(1, 2, "v");
    }
    f.allocate("f");
    const matrix h = hessian();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) A(i, j) = h[i - 1][j - 1];
    iprint = 0;
  }

  // Moves the model to the flat vector x.
  void set_flat(const std::vector<double>& x) { initial_params::reset(dvec(x)); }

  void userfunction() override {
    dvariable y[3] = {dvariable(2.0 * a), dvariable(b(1)), dvariable(b(2))};
    dvariable s = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += 0.5 * A(i + 1, j + 1) * (y[i] * y[j]);
    f = s;
    d = a * a * b(1) + b(2) * b(2) * b(2);
    if (r) {
      *r = a * b(1) + 3.0;
      (*v)(1) = b(1) + b(2);
      (*v)(2) = a * a;
    }
  }
};

// n unscaled parameters and a zero objective: enough for the readers of the
// result files, which only count the active parameters.
class vector_model : public function_minimizer {
 public:
  param_init_vector p;
  objective_function_value f;

  explicit vector_model(int n, const char* name = "p") : function_minimizer(200000L) {
    p.allocate(1, n, name);
    f.allocate("f");
  }
  void userfunction() override { f = 0.0; }
};

// Each test in an empty directory of its own, with empty registries at
// their starting settings, results named "quillet.*" and reports "model.*".
class analysis : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    program_test::reset_model_registries();
    ad_comm::wd_flag = 0;
    ad_comm::adprogram_name = adstring("model");
    GAUSS_varcovariance_matrix = nullptr;
    function_minimizer::negative_eigenvalue_flag = 0;
    function_minimizer::random_effects_flag = 0;
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  }
  void TearDown() override {
    initial_params::num_initial_params = 0;
    stddev_params::num_stddev_params = 0;
    stddev_params::num_stddev_number_params = 0;
    likeprof_params::num_likeprof_params = 0;
    GAUSS_varcovariance_matrix = nullptr;
    ad_comm::wd_flag = 0;
    in_fresh_directory::TearDown();
  }

  // Sets the command line to the words given (the program name first).
  void set_command_line(std::vector<std::string> words) {
    args = std::make_unique<program_test::argument_vector>(std::move(words));
    ad_comm::argc = args->argc();
    ad_comm::argv = args->argv();
  }

  std::unique_ptr<program_test::argument_vector> args;
};

}  // namespace analysis_test
