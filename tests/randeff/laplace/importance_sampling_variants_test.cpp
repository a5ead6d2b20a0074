// The full, banded and grouped importance-sampling estimates, called on the
// Poisson model at its mode with the random effects' (diagonal) Hessian: with
// one draw at zero every estimate is the Laplace approximation, computed
// here in doubles; the estimates agree with each other where their formulas
// coincide; the full estimate's adjoints agree with central differences of
// the estimate itself; the grouped estimate through the calculator agrees
// with central differences of its objective; -pis prints the weights.
#include "random_effects_fixture.hpp"
#include "poisson_data.hpp"

#include <quillet.hpp>

#include <cmath>

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/d3_array.hpp"
#include "fatal_expect.hpp"
#include "laplace/importance_sampling.hpp"
#include "poisson_intercepts_model.hpp"

namespace {

using namespace laplace_test;

constexpr int draws = 40;

// Copies with storage of their own (a copy constructed shares it).
dvector copy_of(const dvector& v) {
  dvector c(v.indexmin(), v.indexmax());
  c = v;
  return c;
}
dmatrix copy_of(const dmatrix& a) {
  dmatrix c(a.rowmin(), a.rowmax(), a.colmin(), a.colmax());
  c = a;
  return c;
}

// What an estimate returns.
struct estimate {
  double value;
  dvector xadjoint;
  dvector uadjoint;
  dmatrix Hadjoint;  // full; the banded and block-diagonal ones placed in it
};

class ImportanceSamplingVariants : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    data = simulate();
    write_file("poisson_intercepts.dat", data_file(data));
    m = std::make_unique<model_in_process<model_parameters>>(
        "poisson_intercepts",
        std::vector<std::string>{"-mno", "1000", "-is", std::to_string(draws), "11", "-isf", "4"});
    // The calculator's own estimate finds the mode and the Hessian's blocks.
    m->objective(theta);
    calc = m->model->lapprox;
    x.allocate(1, 3);
    for (int i = 1; i <= 3; ++i) x(i) = theta[static_cast<std::size_t>(i - 1)];
    u0 = copy_of(calc->uhat);
    H.allocate(1, groups, 1, groups);
    H.initialize();
    for (int i = 1; i <= groups; ++i) H(i, i) = (*calc->block_diagonal_hessian)(i)(1, 1);
  }
  void TearDown() override {
    m.reset();
    with_empty_registries::TearDown();
  }

  estimate full(const dvector& at_x, const dvector& at_u, const dmatrix& at_H) {
    estimate e{0.0, dvector(1, 3), dvector(1, groups), dmatrix(1, groups, 1, groups)};
    e.value = calculate_importance_sample(at_x, at_u, at_H, e.xadjoint, e.uadjoint, e.Hadjoint,
                                          m->model.get());
    return e;
  }
  estimate funnel() {
    estimate e{0.0, dvector(1, 3), dvector(1, groups), dmatrix(1, groups, 1, groups)};
    e.value = calculate_importance_sample_funnel(x, u0, H, e.xadjoint, e.uadjoint, e.Hadjoint,
                                                 m->model.get());
    return e;
  }
  estimate banded() {
    banded_symmetric_dmatrix B(1, groups, 1);
    banded_symmetric_dmatrix BA(1, groups, 1);
    for (int i = 1; i <= groups; ++i) B(i, i) = H(i, i);
    estimate e{0.0, dvector(1, 3), dvector(1, groups), dmatrix(1, groups, 1, groups)};
    e.value = calculate_importance_sample(x, u0, B, e.xadjoint, e.uadjoint, BA, m->model.get());
    e.Hadjoint.initialize();
    for (int i = 1; i <= groups; ++i) e.Hadjoint(i, i) = BA(i, i);
    return e;
  }
  estimate block_diagonal() {
    estimate e{0.0, dvector(1, 3), dvector(1, groups), dmatrix(1, groups, 1, groups)};
    e.value = calculate_importance_sample_block_diagonal(x, u0, e.xadjoint, e.uadjoint,
                                                         m->model.get());
    e.Hadjoint.initialize();
    for (int i = 1; i <= groups; ++i) e.Hadjoint(i, i) = (*calc->block_diagonal_hessian_adjoint)(i)(1, 1);
    return e;
  }

  // The Laplace approximation at theta, in doubles, without the bound penalty.
  double laplace() const {
    double f = 0.0;
    for (int i = 0; i < groups; ++i) {
      const group_mode g = mode_of_group(data.x[i], data.y[i], theta[0], theta[1], log_tau());
      f += group_nll(data.x[i], data.y[i], theta[0], theta[1], log_tau(), g.uhat) +
           0.5 * std::log(g.curvature) - 0.5 * std::log(2.0 * M_PI);
    }
    return f;
  }
  double log_tau() const { return value(m->model->log_tau); }

  const std::vector<double> theta = {0.4, 0.2, -0.3};
  poisson_data data;
  std::unique_ptr<model_in_process<model_parameters>> m;
  laplace_approximation_calculator* calc = nullptr;
  dvector x;
  dvector u0;
  dmatrix H;
};

void expect_same(const estimate& a, const estimate& b, bool diagonal_only = false) {
  const double tol = 1e-12;
  EXPECT_NEAR(a.value, b.value, tol * std::fabs(a.value));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a.xadjoint(i), b.xadjoint(i), tol * 1e3) << "x " << i;
  for (int i = 1; i <= groups; ++i) {
    EXPECT_NEAR(a.uadjoint(i), b.uadjoint(i), tol * 1e3) << "u " << i;
    for (int j = 1; j <= groups; ++j) {
      if (diagonal_only && i != j) continue;
      EXPECT_NEAR(a.Hadjoint(i, j), b.Hadjoint(i, j), tol * 1e3) << "H " << i << ", " << j;
    }
  }
}

TEST_F(ImportanceSamplingVariants, OneDrawAtZeroGivesTheLaplaceApproximation) {
  calc->num_importance_samples = 1;
  calc->is_funnel_groups = 1;
  for (int i = 1; i <= groups; ++i) calc->epsilon(1, i) = 0.0;
  const double expected = laplace();
  for (const estimate& e : {full(x, u0, H), funnel(), banded(), block_diagonal()}) {
    EXPECT_NEAR(e.value, expected, 1e-10 * std::fabs(expected));
  }
}

TEST_F(ImportanceSamplingVariants, EstimatesAgreeWhereTheirFormulasCoincide) {
  const estimate all = full(x, u0, H);
  // Groups of one sample, or one group of all, give the plain average.
  for (int groups_of_samples : {1, draws}) {
    calc->is_funnel_groups = groups_of_samples;
    expect_same(funnel(), all);
  }
  // A diagonal H has the same factor in both forms.
  expect_same(banded(), all, true);
  // Samples beyond G q (here 10 x 3 of 10) take no part.
  calc->num_importance_samples = 10;
  calc->is_funnel_groups = 3;
  const estimate grouped = funnel();
  calc->num_importance_samples = 9;
  calc->is_funnel_groups = 1;
  expect_same(grouped, full(x, u0, H));
  // One draw: the product of the groups' averages is the joint average.
  calc->num_importance_samples = 1;
  expect_same(block_diagonal(), full(x, u0, H), true);
}

TEST_F(ImportanceSamplingVariants, BandedEstimateLeavesTheLastSamplesRandomEffects) {
  full(x, u0, H);
  EXPECT_EQ(m->model->u.elem_value(2), u0(2));
  banded();
  EXPECT_NE(m->model->u.elem_value(2), u0(2));
}

TEST_F(ImportanceSamplingVariants, FullEstimateAdjointsAgreeWithCentralDifferences) {
  const estimate e = full(x, u0, H);
  const double h = 1e-6;
  const auto difference = [&](const std::function<void(dvector&, dvector&, dmatrix&, double)>& move) {
    dvector xp = copy_of(x), up = copy_of(u0), xm = copy_of(x), um = copy_of(u0);
    dmatrix Hp = copy_of(H), Hm = copy_of(H);
    move(xp, up, Hp, h);
    move(xm, um, Hm, -h);
    return (full(xp, up, Hp).value - full(xm, um, Hm).value) / (2.0 * h);
  };
  for (int i = 1; i <= 3; ++i) {
    const double d = difference([i](dvector& a, dvector&, dmatrix&, double s) { a(i) += s; });
    EXPECT_NEAR(e.xadjoint(i), d, 1e-6 * std::fmax(1.0, std::fabs(d))) << "x " << i;
  }
  for (int i : {1, 17, 30}) {
    const double d = difference([i](dvector&, dvector& a, dmatrix&, double s) { a(i) += s; });
    EXPECT_NEAR(e.uadjoint(i), d, 1e-6 * std::fmax(1.0, std::fabs(d))) << "u " << i;
  }
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 1}, {5, 5}, {5, 2}, {2, 5}, {30, 29}}) {
    const double d = difference([i = i, j = j](dvector&, dvector&, dmatrix& a, double s) { a(i, j) += s; });
    EXPECT_NEAR(e.Hadjoint(i, j), d, 1e-6 * std::fmax(1.0, std::fabs(d))) << "H " << i << ", " << j;
  }
}

TEST_F(ImportanceSamplingVariants, GroupedObjectiveGradientAgreesWithCentralDifferences) {
  // The options asked for 4 groups: the calculator uses the grouped estimate.
  ASSERT_EQ(calc->is_funnel_groups, 4);
  std::vector<double> g;
  m->objective(theta, &g);
  expect_gradient_matches_differences(g, m->central_differences(theta), 1e-6);
}

TEST_F(ImportanceSamplingVariants, PrintsTheWeightsAndStops) {
  laplace_approximation_calculator::print_importance_sampling_weights_flag = 1;
  calc->num_importance_samples = 3;
  EXPECT_FATAL_STDOUT(full(x, u0, H), 1,
                      "The unsorted normalized importance samplng weights are \n");
  EXPECT_FATAL_STDOUT(full(x, u0, H), 1, "The sorted normalized importance samplng weights are \n");
  EXPECT_FATAL_STDOUT(banded(), 1, "The normalized sample value normal weight pairs are \n");
  laplace_approximation_calculator::print_importance_sampling_weights_flag = 0;
}

}  // namespace
