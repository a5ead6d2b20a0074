// The regularised lower incomplete gamma function against its closed forms,
// the choice between series and continued fraction, the two argument orders,
// and the messages of arguments outside its domain and of shapes beyond the
// reach of 100 terms.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Both expansions stop at a relative change of 1e-9; log Gamma(a) adds about
// 2e-10.
const double convergence = 1e-9;

std::string stderr_of(void (*f)()) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Gammp, OneShapeIsTheExponentialDistribution) {
  // P(1, x) = 1 - e^-x, on both sides of x = a + 1 = 2, where the series gives
  // way to the continued fraction.
  for (double x : {1e-6, 0.01, 0.4, 1.0, 1.9, 2.0, 2.5, 8.0, 20.0, 40.0}) {
    const double exact = -std::expm1(-x);
    EXPECT_NEAR(gammp(1.0, x), exact, convergence * exact) << x;
    EXPECT_EQ(cumd_gamma(x, 1.0), gammp(1.0, x)) << x;
  }
}

TEST(Gammp, MatchesKnownValues) {
  struct Case {
    double a, x, p;
  };
  // Computed independently to 17 digits; on both sides of x = a + 1.
  const Case cases[] = {
      {0.05, 0.0001, 0.64812693926266901}, {0.05, 0.5, 0.97131737124416398}, {0.05, 1.2, 0.99162194131705252},
      {0.05, 6.0, 0.99997964023244885},    {0.5, 0.01, 0.11246291601828489}, {0.5, 1.4, 0.90573569315878969},
      {0.5, 30.0, 0.99999999999999051},    {2.0, 0.001, 4.996667916333403e-7}, {2.0, 2.5, 0.71270250481635422},
      {2.0, 8.0, 0.99698083634887739},     {3.0, 0.01, 1.6542165280748769e-7}, {3.0, 3.9, 0.74687489737021611},
      {3.0, 4.1, 0.7761860186992143},      {3.0, 20.0, 0.99999954448504944}, {7.5, 4.0, 0.076217296684532429},
      {7.5, 8.4, 0.66903962774029168},     {7.5, 8.6, 0.69295031430942649},  {7.5, 15.0, 0.9880785040618403},
      {40.0, 30.0, 0.046253037645842036},  {40.0, 45.0, 0.79161817996740721}, {250.0, 230.0, 0.10043419856707392},
      {250.0, 251.0, 0.53356650989801732}, {250.0, 280.0, 0.96764518071791456},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(gammp(c.a, c.x), c.p, 2 * convergence * c.p) << c.a << " " << c.x;
    EXPECT_EQ(cumd_gamma(c.x, c.a), gammp(c.a, c.x)) << c.a << " " << c.x;
  }
}

TEST(Gammp, SeriesBelowAPlusOneAndContinuedFractionFromThere) {
  for (double a : {0.05, 0.7, 3.0, 60.0}) {
    double s = 0, f = 0, lg_s = 0, lg_f = 0;
    gser(s, a, a + 0.5, lg_s);
    EXPECT_EQ(gammp(a, a + 0.5), s) << a;
    gcf(f, a, a + 1.0, lg_f);
    EXPECT_EQ(gammp(a, a + 1.0), 1.0 - f) << a;
    EXPECT_EQ(lg_s, gammln(a));
    EXPECT_EQ(lg_f, gammln(a));
    // Either expansion holds on the other's side, to their tolerance.
    gser(s, a, a + 1.0, lg_s);
    EXPECT_NEAR(s, 1.0 - f, convergence) << a;
  }
}

TEST(Gammp, ArgumentsOutsideTheDomainAreReportedAndTheComputationGoesOn) {
  // x = 0 is the series' own limit, silently.
  EXPECT_EQ(stderr_of([] { EXPECT_EQ(gammp(2.0, 0.0), 0.0); }), "");
  EXPECT_EQ(stderr_of([] { EXPECT_EQ(gammp(2.0, -1.0), 0.0); }),
            "Invalid arguments in routine gammp\nx less than 0 in routine gser\n");
  EXPECT_EQ(stderr_of([] {
              double r = 1, lg = 0;
              gser(r, 2.0, -1.0, lg);
              EXPECT_EQ(r, 0.0);
            }),
            "x less than 0 in routine gser\n");
  EXPECT_EQ(stderr_of([] { EXPECT_TRUE(std::isnan(gammp(-1.0, 2.0))); }),
            "Invalid arguments in routine gammp\n");
  EXPECT_EQ(stderr_of([] { gammp(0.0, 2.0); }).substr(0, 35), "Invalid arguments in routine gammp\n");
  // NaN: neither expansion converges, and the result says so.
  EXPECT_EQ(stderr_of([] { EXPECT_TRUE(std::isnan(gammp(2.0, std::nan("")))); }),
            "a too large, ITMAX too small in gcf\n");
  EXPECT_EQ(stderr_of([] { EXPECT_TRUE(std::isnan(gammp(std::nan(""), 2.0))); }),
            "a too large, ITMAX too small in gcf\n");
}

TEST(Gammp, ShapesBeyondTheReachOfItsTermsAreReported) {
  // Up to a = 250 both expansions converge everywhere; near x = a the series
  // needs about sqrt(41 a) terms, so at a = 1000 it stops short.
  EXPECT_EQ(stderr_of([] {
              for (double x : {200.0, 240.0, 250.5, 251.0, 260.0, 300.0}) gammp(250.0, x);
            }),
            "");
  EXPECT_EQ(stderr_of([] { gammp(1000.0, 1000.0); }), "a too large, ITMAX too small in routine gser\n");
  // The fraction reaches further, to some thousands.
  EXPECT_EQ(stderr_of([] {
              double r = 0, lg = 0;
              gcf(r, 1e4, 1e4 + 1.0, lg);
            }),
            "a too large, ITMAX too small in gcf\n");
}
