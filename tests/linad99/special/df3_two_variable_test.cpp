// The third-order two-variable type: every partial of a function of two
// variables, up to third order, against central differences of the partials
// one order lower, over a table of functions that exercises each operation
// and the incomplete gamma function carried in the type.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using two_variable_function = std::function<df3_two_variable(const df3_two_variable&, const df3_two_variable&)>;

// f at (x, y), x the first independent variable and y the second.
df3_two_variable seeded(const two_variable_function& f, double x, double y) {
  init_df3_two_variable u(x);
  init_df3_two_variable v(y);
  u.first(0) = 1.0;
  v.first(1) = 1.0;
  return f(u, v);
}

// The largest partial of an order, the scale its errors are measured on.
double order_scale(const df3_two_variable& h, int begin, int end) {
  double s = 0.0;
  for (int n = begin; n < end; ++n) s = std::max(s, std::fabs(h.component(n)));
  return s;
}

// Each partial of order k + 1 in variable i against the central difference
// in i of the partial of order k that it differentiates.
void expect_partials_agree(const std::string& name, const two_variable_function& f, double x, double y,
                           double tol = 1e-6) {
  const df3_two_variable h = seeded(f, x, y);
  const double first_scale = order_scale(h, 1, 3);
  const double second_scale = order_scale(h, 3, 6);
  const double third_scale = order_scale(h, 6, 10);
  const double at[] = {x, y};
  for (int i = 0; i < 2; ++i) {
    const double step = 1e-5 * std::fabs(at[i]);
    const df3_two_variable up = i == 0 ? seeded(f, x + step, y) : seeded(f, x, y + step);
    const df3_two_variable down = i == 0 ? seeded(f, x - step, y) : seeded(f, x, y - step);
    const auto difference = [&](double u, double d) { return (u - d) / (2 * step); };
    const std::string where = name + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), variable " +
                              std::to_string(i);
    EXPECT_NEAR(h.first(i), difference(up.value(), down.value()), tol * first_scale) << where;
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(h.second(i, j), difference(up.first(j), down.first(j)), tol * second_scale)
          << where << ", second " << j;
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(h.third(i, j, k), difference(up.second(j, k), down.second(j, k)), tol * third_scale)
            << where << ", third " << j << k;
      }
    }
  }
}

using D = const df3_two_variable&;

}  // namespace

TEST(Df3TwoVariable, SeedHoldsItsValueWithEveryPartialZero) {
  const init_df3_two_variable u(2.5);
  EXPECT_EQ(value(u), 2.5);
  for (int n = 1; n < 10; ++n) EXPECT_EQ(u.component(n), 0.0) << n;
}

TEST(Df3TwoVariable, PolynomialHasItsExactPartials) {
  // x^2 y: x 2xy, y x^2; xx 2y, xy 2x, yy 0; xxy 2, the rest 0.
  const df3_two_variable h = seeded([](D x, D y) { return x * x * y; }, 3.0, 5.0);
  const double expected[] = {45.0, 30.0, 9.0, 10.0, 6.0, 0.0, 0.0, 2.0, 0.0, 0.0};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(h.component(n), expected[n]) << n;
}

TEST(Df3TwoVariable, EveryOperationCarriesItsPartialsToThirdOrder) {
  struct Case {
    const char* name;
    two_variable_function f;
  };
  const Case cases[] = {
      {"product and sums", [](D x, D y) { return x * y + x - y * 2.0; }},
      {"quotient", [](D x, D y) { return (x - y) / (x + 2.0); }},
      {"constants on either side", [](D x, D y) { return 3.0 - x * 0.5 + (1.5 + y) * (2.0 * x) - y / 4.0; }},
      {"constant over a variable", [](D x, D y) { return 2.0 / (x * y) + (-x); }},
      {"exp and log", [](D x, D y) { return exp(x * y) / (1.0 + log(y)); }},
      {"log of a product", [](D x, D y) { return log(x * x * y) * exp(-y); }},
      {"compound assignments",
       [](D x, D y) {
         df3_two_variable h = x * y;
         h += exp(x);
         h -= y / x;
         h *= -1.5;
         return h;
       }},
  };
  for (const Case& c : cases) {
    for (const auto& [x, y] : {std::pair{0.7, 1.3}, std::pair{2.5, 0.4}, std::pair{-1.2, 3.0}}) {
      if (std::string(c.name).find("log") != std::string::npos && x < 0) continue;
      expect_partials_agree(c.name, c.f, x, y);
    }
  }
}

TEST(Df3TwoVariable, IncompleteGammaCarriesItsPartialsToThirdOrder) {
  // (x, a) by the series (x < a + 1) and by the continued fraction, at integer
  // shapes, where the fraction's value is exact before its derivatives in a
  // have settled, and at the smallest and larger shapes.
  const std::pair<double, double> points[] = {
      {0.01, 0.05}, {0.3, 0.05}, {2.0, 0.05}, {0.4, 0.3}, {2.6, 0.3},   {0.6, 1.0},  {2.6, 1.0},
      {8.0, 1.0},   {1.1, 2.0},  {4.5, 2.0},  {3.3, 2.5}, {7.0, 2.5},   {9.9, 10.0}, {14.3, 10.0},
      {45.9, 50.0}, {66.3, 50.0}, {180.9, 200.0}, {230.0, 200.0}, {245.0, 250.0}, {262.0, 250.0},
  };
  const two_variable_function p = [](D x, D a) { return cumd_gamma(x, a); };
  for (const auto& [x, a] : points) {
    testing::internal::CaptureStderr();
    expect_partials_agree("cumd_gamma", p, x, a);
    // The series and the fraction converge, partials and all.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << x << ", " << a;
    const df3_two_variable h = seeded(p, x, a);
    // It runs until its partials settle too, so it adds a few terms to the
    // double form's, each below 1e-9 of the sum.
    EXPECT_NEAR(value(h), cumd_gamma(x, a), 5e-9 * cumd_gamma(x, a)) << x << ", " << a;
    // dP/dx is the density x^(a-1) e^-x / Gamma(a), up to the series' error.
    const double density = std::exp((a - 1) * std::log(x) - x - std::lgamma(a));
    EXPECT_NEAR(h.first(0), density, 1e-9 * density) << x << ", " << a;
  }
}

TEST(Df3TwoVariable, SineAndLogGammaCarryTheirPartialsToThirdOrder) {
  expect_partials_agree("sin", [](D x, D y) { return sin(x * y); }, 0.7, 1.3);
  // Both sides of the reflection at 0.5.
  for (const auto& [x, y] : {std::pair{0.3, 0.8}, std::pair{1.7, 2.1}}) {
    expect_partials_agree("gammln", [](D x, D y) { return gammln(x * y); }, x, y);
  }
}

TEST(Df3TwoVariable, IncompleteBetaCarriesItsPartialsToThirdOrder) {
  // (a, b, x) on both branches of the fraction, with integer shapes, where
  // the fraction's value is exact before its partials have settled.
  const double points[][3] = {{2.5, 1.5, 0.3}, {1.8, 3.0, 0.35}, {2.5, 1.0, 0.5}, {3.0, 2.5, 0.8}, {0.7, 2.0, 0.2}};
  for (const auto& p : points) {
    const double x = p[2];
    const two_variable_function f = [x](D a, D b) { return betai(a, b, x); };
    expect_partials_agree("betai", f, p[0], p[1]);
    EXPECT_NEAR(value(seeded(f, p[0], p[1])), betai(p[0], p[1], x, 100), 2e-9) << p[0] << ", " << p[1];
  }
}
