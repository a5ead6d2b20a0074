// Shared pieces of the Laplace tests: deterministic simulated data written as
// a model's data file, a fixture that builds a model program's class in
// process in an empty directory with empty registries and sets up its
// Laplace calculator as the phase loop does, and central differences of the
// calculator's objective.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../nh99/program/program_fixture.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace laplace_test {

using program_test::write_file;

// A small deterministic generator: uniform (0, 1), normal, Poisson.
class simulation {
 public:
  explicit simulation(std::uint64_t seed) : state_(seed) {}
  double uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() {
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    return r * std::cos(2.0 * M_PI * uniform());
  }
  int poisson(double mean) {
    int k = 0;
    double p = std::exp(-mean);
    double s = p;
    const double r = uniform();
    while (r > s && k < 1000) {
      ++k;
      p *= mean / k;
      s += p;
    }
    return k;
  }

 private:
  std::uint64_t state_;
};

using table = std::vector<std::vector<double>>;

inline std::string rows_text(const table& t) {
  std::ostringstream out;
  out.precision(17);
  for (const auto& row : t) {
    for (double v : row) out << v << ' ';
    out << '\n';
  }
  return out.str();
}

// The model class M of a program, built in process on the data file already
// written, with its calculator for the fixed effects of phase 1; options
// follow the program's name on its command line.
template <class M>
class model_in_process {
 public:
  explicit model_in_process(const std::string& program, std::vector<std::string> options = {})
      : args_(command_line(program, std::move(options))) {
    model = std::make_unique<M>(150000, args_.argc(), args_.argv());
    model->iprint = 0;
    initial_params::current_phase = 1;
    initial_params::set_inactive_random_effects();
    nfixed = initial_params::nvarcalc();
    model->build_laplace_calculator(nfixed);
  }

  // The Laplace objective at the fixed effects x, and its gradient.
  double objective(const std::vector<double>& x, std::vector<double>* g = nullptr) {
    dvector xv(1, nfixed);
    for (int i = 1; i <= nfixed; ++i) xv(i) = x[static_cast<std::size_t>(i - 1)];
    double f = 0.0;
    const dvector gv = (*model->lapprox)(xv, f, model.get());
    if (g != nullptr) {
      g->resize(static_cast<std::size_t>(nfixed));
      for (int i = 1; i <= nfixed; ++i) (*g)[static_cast<std::size_t>(i - 1)] = gv(i);
    }
    return f;
  }

  // Central differences of the objective, each point with its own inner optimisation.
  std::vector<double> central_differences(const std::vector<double>& x, double h = 1e-5) {
    std::vector<double> d(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
      std::vector<double> up = x;
      std::vector<double> down = x;
      up[k] += h;
      down[k] -= h;
      d[k] = (objective(up) - objective(down)) / (2.0 * h);
    }
    return d;
  }

  // The program's arguments outlive the model, which reads them until it is gone.
 private:
  static std::vector<std::string> command_line(const std::string& program,
                                               std::vector<std::string> options) {
    options.insert(options.begin(), program);
    return options;
  }

  program_test::argument_vector args_;

 public:
  std::unique_ptr<M> model;
  int nfixed = 0;
};

inline void expect_gradient_matches_differences(const std::vector<double>& g,
                                                const std::vector<double>& d, double rel) {
  ASSERT_EQ(g.size(), d.size());
  for (std::size_t k = 0; k < g.size(); ++k) {
    EXPECT_NEAR(g[k], d[k], rel * std::fmax(1.0, std::fabs(d[k]))) << "component " << k + 1;
  }
}

}  // namespace laplace_test
