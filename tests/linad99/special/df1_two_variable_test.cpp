// The two-variable first-derivative type: every operation carries both
// partials by the chain rule, checked against central differences of the
// same expression in doubles; the seeding type hands out the two roles in
// order and takes them back when it dies.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fatal_expect.hpp"

namespace {

// One signature serves both number types, so the generic lambdas in the table can be written alike
// for each.
template <class T>
using binary = std::function<T(const T&, const T&)>;

// Both members must hold the same mathematical expression: plain supplies the expected value and
// the differences that dual is judged by. The name only labels failures.
struct Case {
  const char* name;
  binary<df1_two_variable> dual;
  binary<double> plain;
};

// Every operation the type offers, alone and in combination.
const Case cases[] = {
    {"u + v", [](auto& u, auto& v) { return u + v; }, [](auto& u, auto& v) { return u + v; }},
    {"u - v", [](auto& u, auto& v) { return u - v; }, [](auto& u, auto& v) { return u - v; }},
    {"u v", [](auto& u, auto& v) { return u * v; }, [](auto& u, auto& v) { return u * v; }},
    {"u / v", [](auto& u, auto& v) { return u / v; }, [](auto& u, auto& v) { return u / v; }},
    {"-u + 2.5 - v", [](auto& u, auto& v) { return -u + 2.5 - v; },
     [](auto& u, auto& v) { return -u + 2.5 - v; }},
    {"3 - u 4 + v - 1", [](auto& u, auto& v) { return 3.0 - u * 4.0 + v - 1.0; },
     [](auto& u, auto& v) { return 3.0 - u * 4.0 + v - 1.0; }},
    {"0.5 v + 2 / u", [](auto& u, auto& v) { return 0.5 * v + 2.0 / u; },
     [](auto& u, auto& v) { return 0.5 * v + 2.0 / u; }},
    {"exp(u v)", [](auto& u, auto& v) { return exp(u * v); },
     [](auto& u, auto& v) { return std::exp(u * v); }},
    {"log(u) sin(v)", [](auto& u, auto& v) { return log(u) * sin(v); },
     [](auto& u, auto& v) { return std::log(u) * std::sin(v); }},
    {"z = u; z += v; z *= u",
     [](auto& u, auto& v) {
       df1_two_variable z = u;
       z += v;
       // By now z is u + v, so the product is (u + v) u, with partials 2u + v and u.
       z *= u;
       return z;
     },
     [](auto& u, auto& v) { return (u + v) * u; }},
    {"z = 4 (a constant) times v",
     [](auto&, auto& v) {
       df1_two_variable z;
       // Assigning a double must leave both partials at zero. Then z *= v gives partials 0 and 4;
       // anything left over in them would be scaled by v and show up in the result.
       z = 4.0;
       z *= v;
       return z;
     },
     [](auto&, auto& v) { return 4.0 * v; }},
};

}  // namespace

TEST(Df1TwoVariable, EveryOperationCarriesBothPartials) {
  // The engine has to exist before a dvariable is created, so it comes first in each test here.
  gradient_structure engine;
  // With this step the truncation error is of order h^2 = 1e-12 and the rounding error of order
  // 1e-16 / 1e-6 = 1e-10, both well under the 1e-8 tolerance.
  const double u0 = 1.3, v0 = 0.7, h = 1e-6;
  for (const Case& c : cases) {
    dvariable u(u0), v(v0);
    // Construction order fixes the roles: su takes the first and sv the second. Both are declared
    // inside the loop so that each pass releases them; kept alive, they would make the next pass
    // fatal.
    const init_df1_two_variable su(u);
    const init_df1_two_variable sv(v);
    const df1_two_variable z = c.dual(su, sv);
    EXPECT_DOUBLE_EQ(z.value(), c.plain(u0, v0)) << c.name;
    const double du = (c.plain(u0 + h, v0) - c.plain(u0 - h, v0)) / (2 * h);
    const double dv = (c.plain(u0, v0 + h) - c.plain(u0, v0 - h)) / (2 * h);
    // The tolerance is relative for slopes above 1 in size and absolute below, so a slope near
    // zero doesn't demand impossible accuracy.
    EXPECT_NEAR(z.partial_first(), du, 1e-8 * std::fmax(1.0, std::fabs(du))) << c.name;
    EXPECT_NEAR(z.partial_second(), dv, 1e-8 * std::fmax(1.0, std::fabs(dv))) << c.name;
  }
}

TEST(InitDf1TwoVariable, SeedsTheFirstAndSecondRolesAndFreesThemWhenDestroyed) {
  gradient_structure engine;
  dvariable a(2.0), b(5.0);
  {
    const init_df1_two_variable first(a);
    const init_df1_two_variable second(b);
    EXPECT_EQ(first.value(), 2.0);
    EXPECT_EQ(first.partial_first(), 1.0);
    EXPECT_EQ(first.partial_second(), 0.0);
    EXPECT_EQ(second.value(), 5.0);
    EXPECT_EQ(second.partial_first(), 0.0);
    EXPECT_EQ(second.partial_second(), 1.0);
  }
  // Both roles are free again: the next one made is the first once more.
  const init_df1_two_variable again(b);
  // Earlier b held the second role. The role follows the order of construction among living
  // objects, not the variable wrapped.
  EXPECT_EQ(again.partial_first(), 1.0);
  EXPECT_EQ(again.partial_second(), 0.0);
}

TEST(InitDf1TwoVariableDeathTest, AThirdAliveAtOnceIsFatal) {
  gradient_structure engine;
  dvariable a(1.0);
  const init_df1_two_variable first(a);
  // Both objects wrap the same variable and still use up both roles, since living objects are
  // counted, not distinct variables.
  const init_df1_two_variable second(a);
  EXPECT_FATAL(init_df1_two_variable third(a), 1,
               "Error in init_df1_two_variable -- two independent variables are already in use\n");
}
