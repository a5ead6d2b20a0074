// Large fits of poisson_intercepts with no room options: 20,000 groups of 10
// counts by the Laplace approximation, and 1000 groups of 20 by Gauss-Hermite
// quadrature with 20 nodes. Each fit must end at a stationary point of the
// marginal likelihood computed here, group by group (the Laplace formula at
// the exact mode; the integral by the trapezoid rule, whose error for such
// smooth, fast-decaying integrands is far below what is checked).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "poisson_data.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

double group_laplace(const std::vector<double>& x, const std::vector<double>& y, double b0,
                     double b1, double log_tau) {
  const group_mode m = mode_of_group(x, y, b0, b1, log_tau);
  return group_nll(x, y, b0, b1, log_tau, m.uhat) + 0.5 * std::log(m.curvature) -
         0.5 * std::log(2.0 * M_PI);
}

double group_integral(const std::vector<double>& x, const std::vector<double>& y, double b0,
                      double b1, double log_tau) {
  const group_mode m = mode_of_group(x, y, b0, b1, log_tau);
  const double ghat = group_nll(x, y, b0, b1, log_tau, m.uhat);
  const double s = 1.0 / std::sqrt(m.curvature);
  const int n = 400;
  const double h = 24.0 * s / n;
  double sum = 0.0;
  for (int k = 0; k <= n; ++k) {
    const double u = m.uhat - 12.0 * s + k * h;
    sum += (k == 0 || k == n ? 0.5 : 1.0) * std::exp(ghat - group_nll(x, y, b0, b1, log_tau, u));
  }
  return ghat - std::log(sum * h);
}

using group_term = double (*)(const std::vector<double>&, const std::vector<double>&, double,
                              double, double);

// The largest central difference of the marginal negative log-likelihood
// at the fit's estimates (b0, b1, log_tau), relative to the number of groups.
double largest_slope(const poisson_data& d, const std::vector<double>& theta, group_term term) {
  auto L = [&](std::vector<double> t) {
    double f = 0.0;
    for (std::size_t i = 0; i < d.x.size(); ++i) f += term(d.x[i], d.y[i], t[0], t[1], t[2]);
    return f;
  };
  const double h = 1e-5;
  double largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> up = theta, down = theta;
    up[k] += h;
    down[k] -= h;
    largest = std::fmax(largest, std::fabs((L(up) - L(down)) / (2 * h)));
  }
  return largest / static_cast<double>(d.x.size());
}

struct large_fit {
  const char* name;
  poisson_design design;
  std::vector<std::string> options;
  group_term term;
};

TEST(RandomEffectsRoom, LargeFitsRunWithoutRoomOptionsToTheMarginalLikelihoodsStationaryPoint) {
  const large_fit fits[] = {
      {"laplace", {20000, 10, 0.5, 0.3, 0.6, 0.0, 41}, {"-nohess"}, group_laplace},
      {"quadrature", {1000, 20, 0.5, 0.3, 0.6, 0.0, 43}, {"-gh", "20", "-nohess"}, group_integral},
  };
  for (const large_fit& f : fits) {
    SCOPED_TRACE(f.name);
    const poisson_data data = simulate(f.design);
    const program_runner::run_result r = program_runner::run_program(
        std::filesystem::current_path() / f.name, POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts",
        f.options, "", {{"poisson_intercepts.dat", data_file(data)}});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
    const std::vector<double> par = r.par_values("poisson_intercepts.par");
    ASSERT_EQ(par.size(), 3u + data.x.size());
    EXPECT_LT(largest_slope(data, {par[0], par[1], par[2]}, f.term), 1e-6);
  }
}

}  // namespace
