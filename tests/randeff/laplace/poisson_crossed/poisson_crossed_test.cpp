// Counts with crossed random row and column effects (8 x 6 cells, mean count
// about 1.9), whose full random-effects Hessian changes with the effects:
// the objective against the Laplace approximation computed here (Newton's
// method over all 14 effects to the exact mode, then the log-determinant of
// the Hessian there), and a fit from the default start, which ends where
// that approximation is stationary.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <filesystem>

#include "crossed_counts_laplace.hpp"
#include "poisson_crossed_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int rows = 8;
constexpr int cols = 6;
constexpr int effects = rows + cols;

table simulate() {
  simulation s(53);
  std::vector<double> a(rows), b(cols);
  for (double& v : a) v = 0.5 * s.normal();
  for (double& v : b) v = 0.4 * s.normal();
  table y(rows, std::vector<double>(cols));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) y[i][j] = s.poisson(std::exp(0.5 + a[i] + b[j]));
  }
  return y;
}

std::string data_file(const table& y) {
  return std::to_string(rows) + "\n" + std::to_string(cols) + "\n" + rows_text(y);
}

class PoissonCrossed : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("poisson_crossed.dat", data_file(y));
  }
  table y;
};

TEST_F(PoissonCrossed, ObjectiveIsTheLaplaceApproximationFromTheDefaultStart) {
  double total = 0.0;
  for (const auto& row : y)
    for (double v : row) total += v;
  EXPECT_NEAR(total / (rows * cols), 1.9, 0.4);
  model_in_process<model_parameters> m("poisson_crossed");
  // The search starts where a fit starts, every random effect 0.
  for (int i = 1; i <= rows; ++i) m.model->a.elem_value(i) = 0.0;
  for (int j = 1; j <= cols; ++j) m.model->b.elem_value(j) = 0.0;
  for (const point& x : {point{0.0, 0.0, 0.0}, point{0.6, -0.8, -1.0}}) {
    EXPECT_NEAR(m.objective(x), (crossed_counts{y, x}.laplace()), 1e-8);
  }
  EXPECT_EQ(m.model->lapprox->hesstype, 4);
}

TEST_F(PoissonCrossed, FitFromTheDefaultStartEndsWhereTheApproximationIsStationary) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_CROSSED_PROGRAM, "poisson_crossed",
      {"-crit", "1e-8", "-nohess"}, "", {{"poisson_crossed.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("poisson_crossed.par");
  ASSERT_EQ(par.size(), 3u + effects);
  const std::vector<double> d = central_differences_of(
      [&](const point& at) { return crossed_counts{y, at}.laplace(); }, point(par.begin(), par.begin() + 3));
  for (double slope : d) EXPECT_NEAR(slope, 0.0, 1e-4);
}

}  // namespace
