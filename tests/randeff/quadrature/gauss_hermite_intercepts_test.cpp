// Gauss-Hermite quadrature in place of the Laplace approximation (-gh) for
// a Poisson model with log-normal random intercepts: the objective against
// each group's integral computed here by adaptive Simpson quadrature around
// its mode, its gradient against central differences of the calculator's
// own objective, a whole fit asked for with -gh, and the option's messages.
#include "../laplace/random_effects_fixture.hpp"
#include "../laplace/poisson_data.hpp"
#include "../laplace/group_integrals.hpp"

#include <quillet.hpp>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "poisson_intercepts_model.hpp"
#include "program_runner.hpp"
#include "quadrature/gauss_hermite_option.hpp"

namespace {

using namespace laplace_test;

// Group i's negative log joint density g(u) and its first two derivatives.
struct group_density {
  const std::vector<double>& x;
  const std::vector<double>& y;
  double b0, b1, log_tau;

  double tau2() const { return std::exp(2.0 * log_tau); }
  double g(double u) const {
    double s = u * u / (2.0 * tau2()) + log_tau + 0.5 * std::log(2.0 * M_PI);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double eta = b0 + b1 * x[j] + u;
      s += std::exp(eta) - y[j] * eta + std::lgamma(y[j] + 1.0);
    }
    return s;
  }
  double d1(double u) const {
    double s = u / tau2();
    for (std::size_t j = 0; j < x.size(); ++j) s += std::exp(b0 + b1 * x[j] + u) - y[j];
    return s;
  }
  double d2(double u) const {
    double s = 1.0 / tau2();
    for (std::size_t j = 0; j < x.size(); ++j) s += std::exp(b0 + b1 * x[j] + u);
    return s;
  }
  double mode() const {
    double u = 0.0;
    for (int it = 0; it < 100; ++it) u -= d1(u) / d2(u);
    return u;
  }
};

// -log of the group's integral of exp(-g), by adaptive quadrature around its mode.
double group_integral(const group_density& d) {
  const double uhat = d.mode();
  return group_integral_nll([&](double u) { return d.g(u); }, uhat, d.d2(uhat));
}

double group_laplace(const group_density& d) {
  const double uhat = d.mode();
  return d.g(uhat) + 0.5 * std::log(d.d2(uhat)) - 0.5 * std::log(2.0 * M_PI);
}

// The marginal negative log-likelihood by quadrature (or by the Laplace
// formula), summed over the groups.
double marginal_nll(const poisson_data& data, double b0, double b1, double log_tau,
                    double (*per_group)(const group_density&) = group_integral) {
  double f = 0.0;
  for (std::size_t i = 0; i < data.x.size(); ++i)
    f += per_group({data.x[i], data.y[i], b0, b1, log_tau});
  return f;
}

struct data_case {
  const char* name;
  poisson_design design;
};

// Few counts per group, where the Laplace approximation is off; and groups
// of many counts, whose calls have values of several hundred.
const data_case data_cases[] = {
    {"three counts per group", {20, 3, 0.5, 0.3, 0.6, 0.0, 7}},
    {"groups with values in the hundreds", {4, 100, 1.0, 0.3, 0.6, 0.0, 11}},
};

class GaussHermiteIntercepts : public program_test::with_empty_registries {};

TEST_F(GaussHermiteIntercepts, ObjectiveIsEachGroupsIntegralAndItsGradientAgreesWithDifferences) {
  for (const data_case& c : data_cases) {
    SCOPED_TRACE(c.name);
    program_test::reset_model_registries();
    const poisson_data data = simulate(c.design);
    write_file("poisson_intercepts.dat", data_file(data));
    model_in_process<model_parameters> m("poisson_intercepts");
    m.model->lapprox->gauss_hermite_points = 20;
    for (const std::vector<double>& x :
         {std::vector<double>{0.4, 0.2, -0.3}, std::vector<double>{0.9, 0.5, 0.2}}) {
      std::vector<double> g;
      const double f = m.objective(x, &g);
      const double log_tau = value(m.model->log_tau);
      const double expected = marginal_nll(data, x[0], x[1], log_tau) + bound_penalty(log_tau);
      EXPECT_NEAR(f, expected, 1e-6);
      // The model holds the mode afterwards.
      const group_density first{data.x[0], data.y[0], x[0], x[1], log_tau};
      EXPECT_NEAR(m.model->u.elem_value(1), first.mode(), 1e-10);
      expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
    }
  }
}

// With two nodes the estimate depends on where the nodes sit, so its
// gradient has sizeable terms through the mode and through the curvature.
TEST_F(GaussHermiteIntercepts, GradientOfAFewNodeEstimateAgreesWithDifferences) {
  const poisson_data data = simulate(data_cases[0].design);
  write_file("poisson_intercepts.dat", data_file(data));
  model_in_process<model_parameters> m("poisson_intercepts");
  m.model->lapprox->gauss_hermite_points = 2;
  const std::vector<double> x = {0.4, 0.2, -0.3};
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The quadrature is no restatement of the Laplace approximation: with three
// counts per group the two differ by far more than the tolerance above.
TEST(GaussHermiteReference, DiffersFromTheLaplaceApproximationWithFewCounts) {
  const poisson_data data = simulate(data_cases[0].design);
  EXPECT_GT(std::fabs(marginal_nll(data, 0.4, 0.2, -0.3) -
                      marginal_nll(data, 0.4, 0.2, -0.3, group_laplace)),
            1e-3);
}

TEST_F(GaussHermiteIntercepts, FitWithTheOptionMinimisesTheQuadratureObjective) {
  const poisson_data data = simulate(data_cases[0].design);
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts",
      {"-gh", "20", "-crit", "1e-8", "-nohess"}, "", {{"poisson_intercepts.dat", data_file(data)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("poisson_intercepts.par");
  ASSERT_EQ(par.size(), 3u + data.x.size());
  const std::vector<double> theta(par.begin(), par.begin() + 3);
  auto L = [&](std::vector<double> t) { return marginal_nll(data, t[0], t[1], t[2]); };
  const double h = 1e-4;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> up = theta, down = theta;
    up[k] += h;
    down[k] -= h;
    EXPECT_NEAR((L(up) - L(down)) / (2 * h), 0.0, 1e-5) << "component " << k + 1;
  }
}

TEST_F(GaussHermiteIntercepts, OptionGivesItsPointsOrSaysWhyItIsIgnored) {
  struct option_case {
    std::vector<std::string> args;
    int points;
    std::string message;
  };
  const option_case cases[] = {
      {{"prog"}, 0, ""},
      {{"prog", "-gh", "12"}, 12, ""},
      {{"prog", "-gh"}, 0, "Usage -gh option needs integer  -- ignored\n"},
      {{"prog", "-gh", "0"}, 0, "Usage -gh option needs positive integer  -- ignored\n"},
      {{"prog", "-gh", "-nox"}, 0, "Usage -gh option needs integer  -- ignored\n"},
  };
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  for (const option_case& c : cases) {
    program_test::argument_vector av(c.args);
    ad_comm::argc = av.argc();
    ad_comm::argv = av.argv();
    testing::internal::CaptureStderr();
    EXPECT_EQ(gauss_hermite_points_option(), c.points) << c.args.size();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  ad_comm::argc = argc;
  ad_comm::argv = argv;
}

}  // namespace
