// The quadrature rules integrate every power below 2n exactly: checked against
// the closed forms of the moments of exp(-t^2) and of the uniform weight, for
// every n up to 40, plus the small rules whose nodes are known by hand.
#include <randeff.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

constexpr int largest_rule = 40;

using rule_maker = std::function<void(const dvector&, const dvector&)>;

// The integral of t^k against the rule's weight, for k = 0 .. kmax.
using moments = std::function<std::vector<double>(int kmax)>;

// Integral of t^k exp(-t^2): Gamma((k + 1)/2) for even k, by the recurrence
// I_(k+2) = (k + 1)/2 I_k from I_0 = sqrt(pi).
std::vector<double> hermite_moments(int kmax) {
  std::vector<double> m(kmax + 2, 0.0);
  m[0] = std::sqrt(M_PI);
  for (int k = 2; k <= kmax + 1; k += 2) m[k] = (k - 1) / 2.0 * m[k - 2];
  return m;
}

// Integral of t^k over [-1, 1].
std::vector<double> legendre_moments(int kmax) {
  std::vector<double> m(kmax + 2, 0.0);
  for (int k = 0; k <= kmax + 1; k += 2) m[k] = 2.0 / (k + 1);
  return m;
}

struct Rule {
  const char* name;
  rule_maker make;
  moments exact;
};

const Rule rules[] = {
    {"Gauss-Hermite", [](const dvector& x, const dvector& w) { gauss_hermite(x, w); },
     hermite_moments},
    {"Gauss-Legendre on [-1, 1]",
     [](const dvector& x, const dvector& w) { gauss_legendre(-1.0, 1.0, x, w); }, legendre_moments},
};

double rule_sum(const dvector& x, const dvector& w, int k) {
  double s = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) s += w(i) * std::pow(x(i), k);
  return s;
}

}  // namespace

// Even powers to 1e-12 relative; odd powers, whose integral is 0, to 1e-12 of
// the smaller integral of the two neighbouring even powers.
TEST(QuadratureRules, IntegrateEveryPowerBelowTwiceTheNodeCount) {
  for (const Rule& rule : rules) {
    for (int n = 1; n <= largest_rule; ++n) {
      dvector x(1, n), w(1, n);
      rule.make(x, w);
      const std::vector<double> exact = rule.exact(2 * n - 1);
      for (int k = 0; k < 2 * n; ++k) {
        const double s = rule_sum(x, w, k);
        if (k % 2 == 0) {
          EXPECT_NEAR(s / exact[k], 1.0, 1e-12) << rule.name << ", n = " << n << ", k = " << k;
        } else {
          const double scale = std::min(exact[k - 1], exact[k + 1]);
          EXPECT_LE(std::fabs(s), 1e-12 * scale) << rule.name << ", n = " << n << ", k = " << k;
        }
      }
    }
  }
}

TEST(QuadratureRules, SmallRulesHaveTheirKnownNodesAndWeights) {
  dvector x1(1, 1), w1(1, 1);
  gauss_hermite(x1, w1);
  EXPECT_NEAR(x1(1), 0.0, 1e-15);
  EXPECT_NEAR(w1(1), 1.7724538509055159, 1e-15);

  dvector x2(1, 2), w2(1, 2);
  gauss_hermite(x2, w2);
  EXPECT_NEAR(x2(1), 0.7071067811865476, 1e-15);  // largest node first
  EXPECT_NEAR(x2(2), -0.7071067811865476, 1e-15);
  EXPECT_NEAR(w2(1), 0.8862269254527580, 1e-15);
  EXPECT_NEAR(w2(2), 0.8862269254527580, 1e-15);

  normalized_gauss_hermite(x1, w1);
  EXPECT_NEAR(x1(1), 0.0, 1e-15);
  EXPECT_NEAR(w1(1), std::sqrt(2 * M_PI), 1e-14);

  gauss_legendre(x1, w1);
  EXPECT_NEAR(x1(1), 0.5, 1e-15);
  EXPECT_NEAR(w1(1), 1.0, 1e-15);
}

// The normalised rule integrates f(s) itself: with f the standard normal
// density times s^k it gives the normal moments (k - 1)!! for even k.
TEST(QuadratureRules, NormalizedHermiteGivesTheStandardNormalMoments) {
  const int n = 20;
  dvector s(1, n), w(1, n);
  normalized_gauss_hermite(s, w);
  double moment = 1.0;
  for (int k = 0; k < 2 * n; k += 2) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += w(i) * std::exp(-0.5 * s(i) * s(i)) * std::pow(s(i), k);
    EXPECT_NEAR(sum / std::sqrt(2 * M_PI) / moment, 1.0, 1e-12) << "k = " << k;
    moment *= k + 1;
  }
}

// Vectors of any base come back with it, holding the rule of base 1; the
// Legendre rule on [a, b] is the one on [-1, 1] moved and stretched.
TEST(QuadratureRules, KeepTheVectorsBaseAndMapTheInterval) {
  const int n = 7;
  dvector x(1, n), w(1, n), y(-3, n - 4), v(-3, n - 4);
  gauss_hermite(x, w);
  gauss_hermite(y, v);
  ASSERT_EQ(y.indexmin(), -3);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(y(i - 4), x(i));
    EXPECT_EQ(v(i - 4), w(i));
  }

  gauss_legendre(-1.0, 1.0, x, w);
  gauss_legendre(2.0, 5.0, y, v);
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(y(i - 4), 3.5 + 1.5 * x(i), 1e-14);
    EXPECT_NEAR(v(i - 4), 1.5 * w(i), 1e-14);
  }
  // The integral of t^5 over [2, 5].
  EXPECT_NEAR(rule_sum(y, v, 5) / ((std::pow(5.0, 6) - std::pow(2.0, 6)) / 6), 1.0, 1e-12);
}

TEST(QuadratureRulesDeathTest, RefuseVectorsOfDifferentBounds) {
  dvector x(1, 4), w(1, 5), v(0, 3);
  EXPECT_FATAL(gauss_hermite(x, w), 1, " Vector size mismatch in Gauss_hermite routine");
  EXPECT_FATAL(normalized_gauss_hermite(x, v), 1, " Vector size mismatch in Gauss_hermite routine");
  EXPECT_FATAL(gauss_legendre(x, v), 1, " Vector size mismatch in Gauss_hermite routine");
}
