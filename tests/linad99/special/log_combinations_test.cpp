// Log binomial coefficients: known values, every mix of constant and variable
// arguments giving the same coefficient, vector forms against the scalar
// ones, the bound test of the two-vector forms, and the recorded slopes.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

// The offset k counts from the lower bound, so one lambda serves points based at 0 and at 2.
prevariable at(V v, int k) { return v(v.indexmin() + k); }

// The series of the constants errs by about 2e-10 per term.
const double series_error = 1e-9;

dvector constants(int lb, std::initializer_list<double> values) { return make_point(lb, values); }

// A constant vector of two elements over v's bounds.
dvector beside(V v, double first, double second) {
  // Taking v's bounds lets the result pass the bound test of the two-vector forms. Only the two
  // end elements are assigned, so v must have exactly two.
  dvector c(v.indexmin(), v.indexmax());
  c(c.indexmin()) = first;
  c(c.indexmax()) = second;
  return c;
}

}  // namespace

TEST(LogComb, KnownValuesOfTheConstantForm) {
  EXPECT_NEAR(log_comb(5.0, 2.0), std::log(10.0), series_error);
  EXPECT_NEAR(log_comb(30.0, 12.0), std::log(86493225.0), series_error);
  // Real arguments: Gamma(4.5)/(Gamma(2.5) Gamma(3)) = 3.5 * 2.5 / 2.
  EXPECT_NEAR(log_comb(3.5, 1.5), std::log(4.375), series_error);
  // Choosing none or all of n gives the coefficient 1 and the logarithm 0. The tolerance is needed
  // because the series leaves a small remainder instead of cancelling to an exact 0.
  for (double n : {0.0, 1.0, 7.0, 19.5}) {
    EXPECT_NEAR(log_comb(n, 0.0), 0.0, series_error) << n;
    EXPECT_NEAR(log_comb(n, n), 0.0, series_error) << n;
  }
}

TEST(LogComb, EveryMixOfConstantsAndVariablesGivesTheSameCoefficient) {
  // The engine must exist before the first dvariable, because it sets up the storage and the
  // gradient stack that variables use.
  gradient_structure engine;
  struct Case {
    double n, k;
  };
  // The pairs cover integers, real arguments, k one below n (coefficient 40) and both arguments
  // below 1.
  for (const Case& c : {Case{5.0, 2.0}, Case{12.5, 3.25}, Case{40.0, 39.0}, Case{0.3, 0.1}}) {
    const double expected = log_comb(c.n, c.k);
    dvariable n = c.n;
    dvariable k = c.k;
    EXPECT_NEAR(value(log_comb(n, c.k)), expected, series_error) << c.n << " " << c.k;
    EXPECT_NEAR(value(log_comb(c.n, k)), expected, series_error) << c.n << " " << c.k;
    EXPECT_NEAR(value(log_comb(n, k)), expected, series_error) << c.n << " " << c.k;
  }
}

TEST(LogComb, VectorFormsHoldTheScalarFormsOverTheVectorsBounds) {
  gradient_structure engine;
  const dvector n = constants(2, {6.0, 9.5, 20.0});
  const dvector k = constants(2, {1.0, 4.5, 7.0});
  dvar_vector vn(n);
  dvar_vector vk(k);
  dvariable scalar = 25.0;
  const dvector cc = log_comb(n, k);
  const dvector sc = log_comb(25.0, k);
  // The order matters to the loops below: entries 0 to 2 pair the scalar 25 with the vector k,
  // entries 3 to 5 take n from a vector.
  const dvar_vector forms[] = {log_comb(scalar, k), log_comb(25.0, vk), log_comb(scalar, vk),
                               log_comb(vn, k),     log_comb(n, vk),    log_comb(vn, vk)};
  for (const dvar_vector& z : forms) {
    ASSERT_EQ(z.indexmin(), 2);
    ASSERT_EQ(z.indexmax(), 4);
  }
  ASSERT_EQ(cc.indexmin(), 2);
  ASSERT_EQ(sc.indexmax(), 4);
  for (int i = 2; i <= 4; ++i) {
    // The constant forms must match exactly. The variable forms further down get a tolerance,
    // since some of them mix constant and variable arguments. At i = 2 the pair is (6, 1), giving
    // log 6, while the scalar forms use (25, 1), giving log 25.
    EXPECT_EQ(cc(i), log_comb(n(i), k(i))) << i;
    EXPECT_EQ(sc(i), log_comb(25.0, k(i))) << i;
    const double with_scalar = value(log_comb(scalar, vk(i)));
    const double pairwise = value(log_comb(vn(i), vk(i)));
    for (int f = 0; f < 3; ++f) EXPECT_NEAR(value(forms[f](i)), with_scalar, series_error) << f << " " << i;
    for (int f = 3; f < 6; ++f) EXPECT_NEAR(value(forms[f](i)), pairwise, series_error) << f << " " << i;
  }
}

TEST(LogComb, TwoVectorsWithDifferentBoundsEndTheRun) {
  gradient_structure engine;
  // All four overloads are expected to report this same text, although its signature names a
  // variable n and a constant r.
  const char* text =
      "Incompatible array bounds in function dvar_vector log_comb(BOR_CONST dvar_vector& n, BOR_CONST dvector& r)\n";
  const dvector n = constants(1, {5.0, 6.0, 7.0});
  const dvector lower = constants(0, {1.0, 2.0, 3.0});
  const dvector shorter = constants(1, {1.0, 2.0});
  // Against n's bounds 1 to 3, lower has the same size but runs from 0 to 2, and shorter agrees at
  // the lower bound but stops at 2. Equal size or an equal lower bound alone is therefore not
  // enough.
  for (const dvector& k : {lower, shorter}) {
    dvar_vector vn(n);
    dvar_vector vk(k);
    EXPECT_FATAL(log_comb(n, k), 1, text);
    EXPECT_FATAL(log_comb(vn, k), 1, text);
    EXPECT_FATAL(log_comb(n, vk), 1, text);
    EXPECT_FATAL(log_comb(vn, vk), 1, text);
  }
}

TEST(LogComb, RecordedSlopesAgreeWithDifferences) {
  gradient_structure engine;
  // d/dn = psi(n + 1) - psi(n - k + 1), d/dk = psi(n - k + 1) - psi(k + 1).
  struct ScalarCase {
    const char* name;
    recorded_function f;
  };
  const ScalarCase scalar_cases[] = {
      {"variable n", [](V v) { return log_comb(at(v, 0), 2.5); }},
      {"variable k", [](V v) { return log_comb(11.0, at(v, 1)); }},
      {"both variable", [](V v) { return log_comb(at(v, 0), at(v, 1)); }},
  };
  struct VectorCase {
    const char* name;
    recorded_vector_function f;
  };
  // At the point (7.25, 1.75) each element keeps k at or below n. With variable n and variable
  // vector k, the first element has n = k = 7.25 from one variable, so its two slopes cancel. In
  // the last case each variable also enters both arguments, as n = 21.75 with k = 7.25 and n =
  // 5.25 with k = 1.75, and its slope must sum both contributions.
  const VectorCase vector_cases[] = {
      {"variable n, constant vector k", [](V v) { return log_comb(at(v, 0), beside(v, 1.5, 3.0)); }},
      {"constant n, variable vector k", [](V v) { return log_comb(9.0, v); }},
      {"variable n, variable vector k", [](V v) { return log_comb(at(v, 0), v); }},
      {"variable vector n, constant vector k", [](V v) { return log_comb(v, beside(v, 1.5, 0.5)); }},
      {"constant vector n, variable vector k", [](V v) { return log_comb(beside(v, 12.0, 9.0), v); }},
      {"both vectors variable", [](V v) { return log_comb(v * 3.0, v); }},
  };
  // Neither bound is 1, so a form that assumed vectors starting at 1 would not pass.
  for (int lb : {0, 2}) {
    const dvector point = make_point(lb, {7.25, 1.75});
    for (const ScalarCase& c : scalar_cases) expect_gradient_agrees(c.name, c.f, point);
    for (const VectorCase& c : vector_cases) expect_gradient_agrees(c.name, c.f, point);
  }
}
