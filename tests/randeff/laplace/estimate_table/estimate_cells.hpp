// The table of random-effects estimates: every test model under every choice
// of method and Hessian layout the options make. A cell either gives the
// objective at a fixed point of the model, checked against a value computed
// here without the library, or stops at once with the message that names
// the combination; and each path with a chain rule of its own has its
// gradient checked once, on one cell. Each model's cells are listed in a file of their own (its
// model class lives in a namespace of that file, since every model program
// names its classes model_data and model_parameters); the tests that read
// the cells are in estimate_cells_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../random_effects_fixture.hpp"

namespace estimate_table {

using options = std::vector<std::string>;

// The options of the table's columns, with the sample and node counts a cell
// gives them. The seed is fixed, so a cell's draws are the same in every run.
inline const std::string draw_seed = "20261228";
inline options laplace() { return {}; }
inline options sampling(int n) { return {"-is", std::to_string(n), draw_seed}; }
inline options grouped_sampling(int n, int groups) {
  return {"-is", std::to_string(n), draw_seed, "-isf", std::to_string(groups)};
}
inline options quadrature(int nodes) { return {"-gh", std::to_string(nodes)}; }
inline options sparse() { return {"-shess"}; }
inline options sparse_sampling(int n) { return {"-is", std::to_string(n), draw_seed, "-shess"}; }
inline options quadrature_and_sampling(int nodes, int n) {
  return {"-gh", std::to_string(nodes), "-is", std::to_string(n), draw_seed};
}

// What a cell's answer must be: a value within a tolerance (a few standard
// errors of a Monte Carlo estimate, or rounding for an exact one).
struct reference {
  double value;
  double tolerance;
};

struct cell {
  std::string model;
  options args;
  // Writes the model's data in the current directory, builds the model with
  // args and returns its objective at the model's fixed point.
  std::function<double(const options&)> objective;
  // The answer, computed without the library; unused by a stopping cell.
  std::function<reference()> expected;
  // A stopping cell's message on standard error (status 1); empty otherwise.
  std::string message;
};

// The stop of Gauss-Hermite integration on a Hessian of the layout named
// ("banded", "full", "sparse full"), which it cannot integrate call by call.
inline std::string quadrature_unavailable(const std::string& layout) {
  return "Error -- Gauss-Hermite integration is not available for a model with a " + layout +
         " random-effects Hessian\n";
}

// A path's gradient: the objective's gradient at the model's fixed point
// against central differences of the same objective (with the same draws).
struct gradient_cell {
  std::string model;
  options args;
  // Writes the model's data, builds the model with args and checks.
  std::function<void(const options&)> expect_gradient;
};

// "linear_mixed -is 40 20261228" as a test name: linear_mixed_is_40_20261228.
template <class Cell>
std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
  std::string name = info.param.model;
  for (const std::string& a : info.param.args) name += "_" + a;
  std::string out;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  return out;
}

// A cell as gtest prints it when it fails: its model and options.
template <class Cell>
void print_cell(const Cell& c, std::ostream* os) {
  *os << c.model;
  for (const std::string& a : c.args) *os << ' ' << a;
}
inline void PrintTo(const cell& c, std::ostream* os) { print_cell(c, os); }
inline void PrintTo(const gradient_cell& c, std::ostream* os) { print_cell(c, os); }

// The program's phase loop reads -shess into a static of the calculator
// before the first fit; in process it is set for one model and cleared
// after it.
class sparse_option {
 public:
  explicit sparse_option(const options& args) {
    laplace_approximation_calculator::sparse_hessian_flag =
        std::find(args.begin(), args.end(), "-shess") != args.end() ? 1 : 0;
  }
  ~sparse_option() { laplace_approximation_calculator::sparse_hessian_flag = 0; }
  sparse_option(const sparse_option&) = delete;
  sparse_option& operator=(const sparse_option&) = delete;
};

// The objective of model class M, built in process from the program name's
// data file (already written) with the options given, at x.
template <class M>
double objective_of(const std::string& program, const options& args, const std::vector<double>& x) {
  const sparse_option sparse(args);
  laplace_test::model_in_process<M> m(program, args);
  return m.objective(x);
}

// The same model's gradient at x against central differences of its objective.
template <class M>
void expect_gradient_of(const std::string& program, const options& args, const std::vector<double>& x) {
  const sparse_option sparse(args);
  laplace_test::model_in_process<M> m(program, args);
  std::vector<double> g;
  m.objective(x, &g);
  laplace_test::expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The kinds of cell; each model's file instantiates the ones it has.
class ValueCell : public program_test::with_empty_registries, public ::testing::WithParamInterface<cell> {};
class StoppingCell : public program_test::with_empty_registries, public ::testing::WithParamInterface<cell> {};
class GradientCell : public program_test::with_empty_registries,
                     public ::testing::WithParamInterface<gradient_cell> {};

}  // namespace estimate_table
