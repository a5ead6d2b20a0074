// The herd-infection model at its estimates: by the Laplace approximation,
// against the approximation computed herd by herd in doubles here (the mode
// by Newton's method to machine precision, then the Laplace formula), and
// with -gh 20 against the 20-node adaptive Gauss-Hermite rule computed here
// (nodes and weights from the orthonormal Hermite recurrence, centred at each
// herd's mode and scaled by its curvature there); at each estimate the
// gradient is within the convergence criterion. Data files without herds,
// or with a row out of range, are refused.
#include "../example_fit.hpp"
#include "fatal_expect.hpp"
#include "herd_infection_model.hpp"

namespace {

using laplace_test::model_in_process;

// One herd's negative log density g(u) at the fixed effects x, and its first
// two derivatives in u.
struct herd_terms {
  double g, dg, d2g;
};

herd_terms herd_at(const model_parameters& m, int h, const std::vector<double>& x, double u) {
  const double sd = std::exp(x[4]);
  herd_terms t{0.5 * u * u / (sd * sd) + x[4] + 0.5 * std::log(2.0 * M_PI), u / (sd * sd),
               1.0 / (sd * sd)};
  for (int r = 1; r <= m.nrows; ++r) {
    if (static_cast<int>(m.rows(r, 1)) != h) continue;
    const int period = static_cast<int>(m.rows(r, 2));
    const double y = m.rows(r, 3), n = m.rows(r, 4);
    const double eta = x[0] + (period > 1 ? x[static_cast<std::size_t>(period - 1)] : 0.0) + u;
    const double q = 1.0 / (1.0 + std::exp(-eta));
    const double log_choose = std::lgamma(n + 1.0) - std::lgamma(y + 1.0) - std::lgamma(n - y + 1.0);
    t.g += n * std::log(1.0 + std::exp(eta)) - y * eta - log_choose;
    t.dg += n * q - y;
    t.d2g += n * q * (1.0 - q);
  }
  return t;
}

double herd_mode(const model_parameters& m, int h, const std::vector<double>& x) {
  double u = 0.0;
  for (int step = 0; step < 100; ++step) {
    const herd_terms t = herd_at(m, h, x, u);
    const double du = t.dg / t.d2g;
    u -= du;
    if (std::fabs(du) < 1e-15) break;
  }
  return u;
}

double laplace_nll(const model_parameters& m, const std::vector<double>& x) {
  double f = 0.0;
  for (int h = 1; h <= m.nherds; ++h) {
    const herd_terms t = herd_at(m, h, x, herd_mode(m, h, x));
    f += t.g + 0.5 * std::log(t.d2g) - 0.5 * std::log(2.0 * M_PI);
  }
  return f;
}

// The n-point Gauss-Hermite rule for the weight exp(-z^2): the nodes are the
// roots of the orthonormal polynomial p_n, found by Newton's method from a
// scan for sign changes, and each weight is 1 / sum_{k<n} p_k(z)^2.
struct hermite_rule {
  std::vector<double> nodes, weights;
};

// p_0..p_n at z (orthonormal for exp(-z^2)).
std::vector<double> hermite_values(int n, double z) {
  std::vector<double> p(static_cast<std::size_t>(n + 1));
  p[0] = std::pow(M_PI, -0.25);
  if (n > 0) p[1] = std::sqrt(2.0) * z * p[0];
  for (int k = 1; k < n; ++k) {
    p[k + 1] = std::sqrt(2.0 / (k + 1)) * z * p[k] - std::sqrt(static_cast<double>(k) / (k + 1)) * p[k - 1];
  }
  return p;
}

hermite_rule gauss_hermite(int n) {
  hermite_rule rule;
  const double step = 1e-3;
  for (double a = -10.0; a < 10.0; a += step) {
    const double pa = hermite_values(n, a)[n], pb = hermite_values(n, a + step)[n];
    if (pa == 0.0 || pa * pb > 0.0) continue;
    double z = a + 0.5 * step;
    for (int it = 0; it < 50; ++it) {
      const std::vector<double> p = hermite_values(n, z);
      // p_n' = sqrt(2n) p_{n-1} for the orthonormal polynomials.
      const double dz = p[n] / (std::sqrt(2.0 * n) * p[n - 1]);
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    const std::vector<double> p = hermite_values(n, z);
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += p[k] * p[k];
    rule.nodes.push_back(z);
    rule.weights.push_back(1.0 / s);
  }
  return rule;
}

// -log of each herd's integral of exp(-g(u)) by the rule at u = uhat + sqrt(2) z / sqrt(g''(uhat)).
double gauss_hermite_nll(const model_parameters& m, const std::vector<double>& x, const hermite_rule& rule) {
  double f = 0.0;
  for (int h = 1; h <= m.nherds; ++h) {
    const double uhat = herd_mode(m, h, x);
    const herd_terms at_mode = herd_at(m, h, x, uhat);
    const double scale = std::sqrt(2.0 / at_mode.d2g);
    double integral = 0.0;  // relative to exp(-g(uhat))
    for (std::size_t k = 0; k < rule.nodes.size(); ++k) {
      const double z = rule.nodes[k];
      const double g = herd_at(m, h, x, uhat + scale * z).g;
      integral += rule.weights[k] * std::exp(z * z - (g - at_mode.g));
    }
    f += at_mode.g - std::log(scale * integral);
  }
  return f;
}

class HerdInfection : public example_test::example_fit {
 protected:
  HerdInfection() : example_fit("herd_infection") {}
};

TEST_F(HerdInfection, HermiteRuleIntegratesThePolynomialsOfItsDegree) {
  const hermite_rule rule = gauss_hermite(20);
  ASSERT_EQ(rule.nodes.size(), 20u);
  // The integral of z^(2k) exp(-z^2) is Gamma(k + 1/2).
  for (int k = 0; k <= 19; ++k) {
    double s = 0.0;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) s += rule.weights[i] * std::pow(rule.nodes[i], 2 * k);
    EXPECT_NEAR(s, std::tgamma(k + 0.5), 1e-11 * std::tgamma(k + 0.5)) << "degree " << 2 * k;
  }
}

TEST_F(HerdInfection, LaplaceObjectiveAtTheEstimateIsTheHerdByHerdApproximation) {
  const std::vector<double> x = estimate({"-nohess"}, 5);
  model_in_process<model_parameters> m("herd_infection");
  ASSERT_EQ(m.nfixed, 5);
  expect_objective_at_estimate(m, x, laplace_nll(*m.model, x));
}

TEST_F(HerdInfection, GaussHermiteObjectiveAtTheEstimateIsTheTwentyNodeRule) {
  const std::vector<double> x = estimate({"-gh", "20", "-nohess"}, 5);
  model_in_process<model_parameters> m("herd_infection", {"-gh", "20"});
  expect_objective_at_estimate(m, x, gauss_hermite_nll(*m.model, x, gauss_hermite(20)));
}

TEST_F(HerdInfection, RefusesDataFilesWithoutHerdsOrWithARowOutOfRange) {
  struct refused {
    const char* data;
    const char* message;
  };
  for (const refused& c :
       {refused{"0\n1\n1 1 0 5\n", "Error -- the data file must give at least one herd and one row\n"},
        refused{"2\n0\n", "Error -- the data file must give at least one herd and one row\n"},
        refused{"2\n2\n1 1 0 5\n3 1 0 5\n", "Error -- row 2 of the data file needs a herd from 1"},
        refused{"2\n1\n1 5 0 5\n", "Error -- row 1 of the data file needs a herd from 1"},
        refused{"2\n1\n1 1 6 5\n", "Error -- row 1 of the data file needs a herd from 1"}}) {
    program_test::write_file("herd_infection.dat", c.data);
    EXPECT_FATAL(model_in_process<model_parameters>("herd_infection"), 1, c.message) << c.data;
  }
}

}  // namespace
