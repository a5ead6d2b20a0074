// The sparse form of the full random-effects Hessian (-shess) on the crossed
// effects model: the same objective and gradient as the dense form at
// given fixed effects, and a fit that ends at the dense fit's estimates with
// the same report.
#include <filesystem>
#include <quillet.hpp>

#include "../random_effects_fixture.hpp"
#include "crossed_effects_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

// Five rows and four columns make 20 cells and 5 + 4 = 9 random effects, so the full Hessian
// compared in its two forms is 9 by 9.
constexpr int rows = 5;
constexpr int cols = 4;

// The seed is fixed, so each call returns the same text and the dense and sparse runs read
// identical data. The draws are taken in sequence, the column effects first, then each row's
// effect just before its cells; reordering them changes the table.
std::string crossed_data() {
  simulation s(5);
  std::vector<double> b(cols);
  for (double& v : b) v = 0.5 * s.normal();
  table y(rows, std::vector<double>(cols));
  for (auto& row : y) {
    const double a = 0.6 * s.normal();
    for (int j = 0; j < cols; ++j) row[j] = 2.0 + a + b[j] + 0.3 * s.normal();
  }
  return std::to_string(rows) + "\n" + std::to_string(cols) + "\n" + rows_text(y);
}

class SparseHessian : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("crossed_effects.dat", crossed_data());
  }
  // The flag is static and outlives the model, and a sparse evaluation leaves it at 1; clearing it
  // here keeps later tests in the same process on the dense form.
  void TearDown() override {
    laplace_approximation_calculator::sparse_hessian_flag = 0;
    with_empty_registries::TearDown();
  }
};

struct evaluation {
  double f;
  std::vector<double> g;
};

// Evaluates one fresh model at the points in turn, then checks which form held H, so that a
// comparison cannot pass by setting the dense form against itself.
std::vector<evaluation> evaluations(bool sparse, const std::vector<std::vector<double>>& points,
                                    std::vector<std::string> options = {}) {
  // A model of its own, on registries of its own.
  program_test::reset_model_registries();
  // Written for both forms and before the model is built: in the importance sampling loop the
  // second dense call follows a sparse one, which left the flag at 1.
  laplace_approximation_calculator::sparse_hessian_flag = sparse ? 1 : 0;
  model_in_process<model_parameters> m("crossed_effects", std::move(options));
  std::vector<evaluation> r;
  for (const auto& x : points) {
    evaluation e;
    e.f = m.objective(x, &e.g);
    r.push_back(e);
  }
  const laplace_approximation_calculator& c = *m.model->lapprox;
  EXPECT_EQ(c.hesstype, 4);
  EXPECT_EQ(c.sparse_hessian != nullptr, sparse);
  return r;
}

TEST_F(SparseHessian, GivesTheObjectiveAndGradientOfTheDenseForm) {
  const std::vector<std::vector<double>> points = {{2.1, -1.2, -0.5, -1.0}, {1.5, -0.8, 0.2, -2.0}};
  const std::vector<evaluation> dense = evaluations(false, points);
  const std::vector<evaluation> sparse = evaluations(true, points);
  for (std::size_t k = 0; k < points.size(); ++k) {
    EXPECT_NEAR(sparse[k].f, dense[k].f, 1e-10 * std::fabs(dense[k].f));
    ASSERT_EQ(sparse[k].g.size(), dense[k].g.size());
    for (std::size_t i = 0; i < dense[k].g.size(); ++i) {
      // Relative above 1 and absolute below, since a component may be near zero: 25 allows 2.5e-7,
      // 0.01 allows 1e-8.
      EXPECT_NEAR(sparse[k].g[i], dense[k].g[i], 1e-8 * std::fmax(1.0, std::fabs(dense[k].g[i])));
    }
  }
}

// Importance sampling draws from the same normal approximation whichever
// form holds H: with the same draws the same estimate and gradient.
TEST_F(SparseHessian, ImportanceSamplingGivesTheEstimateOfTheDenseForm) {
  const std::vector<std::vector<double>> points = {{2.1, -1.2, -0.5, -1.0}};
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-is", "30", "17"}, std::vector<std::string>{"-is", "30", "17", "-isf", "3"}}) {
    const std::vector<evaluation> dense = evaluations(false, points, options);
    const std::vector<evaluation> sparse = evaluations(true, points, options);
    // The number printed on failure tells the option sets apart: 3 without -isf, 5 with it.
    EXPECT_NEAR(sparse[0].f, dense[0].f, 1e-10 * std::fabs(dense[0].f)) << options.size();
    for (std::size_t i = 0; i < dense[0].g.size(); ++i) {
      EXPECT_NEAR(sparse[0].g[i], dense[0].g[i], 1e-10 * std::fmax(1.0, std::fabs(dense[0].g[i])));
    }
  }
}

TEST_F(SparseHessian, FitEndsAtTheDenseEstimatesWithTheSameReport) {
  // Each fit runs in its own directory, so the second does not overwrite the files of the first.
  // The tight -crit brings both close enough to the optimum for the 1e-6 comparison of estimates.
  const auto fit = [](const char* dir, std::vector<std::string> options) {
    options.insert(options.end(), {"-crit", "1e-8"});
    return program_runner::run_program(std::filesystem::current_path() / dir,
                                       CROSSED_EFFECTS_PROGRAM, "crossed_effects", options, "",
                                       {{"crossed_effects.dat", crossed_data()}});
  };
  const program_runner::run_result dense = fit("dense", {});
  const program_runner::run_result sparse = fit("sparse", {"-shess"});
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  const std::vector<double> pd = dense.par_values("crossed_effects.par");
  const std::vector<double> ps = sparse.par_values("crossed_effects.par");
  ASSERT_EQ(ps.size(), pd.size());
  for (std::size_t k = 0; k < pd.size(); ++k) EXPECT_NEAR(ps[k], pd[k], 1e-6) << k;
  // Compared as text, so estimates and standard deviations must agree in every printed digit.
  EXPECT_EQ(sparse.text("crossed_effects.std"), dense.text("crossed_effects.std"));
}

}  // namespace
