// The fills with Poisson, negative-binomial, Cauchy and multinomial deviates:
// the draws they take, in element order, the multinomial fill's categories
// and their proportions, and the variable forms storing constants.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gradient_check.hpp"
#include "sample_checks.hpp"

// Two generators with one seed produce the same stream, so single draws from twin predict each
// fill from rng. Neither is reseeded between fills: a fill that took one draw too many or too few
// would also upset every comparison after it.
TEST(DistributionFills, FillsTakeOneDeviatePerElementInOrder) {
  random_number_generator rng(77);
  random_number_generator twin(77);
  // Starting at -1 shows that a fill follows the vector's own bounds.
  dvector v(-1, 3);
  v.fill_randpoisson(4.0, rng);
  for (int i = -1; i <= 3; ++i) EXPECT_EQ(v(i), randpoisson(4.0, twin)) << i;
  v.fill_randnegbinomial(4.0, 3.0, rng);
  for (int i = -1; i <= 3; ++i) EXPECT_EQ(v(i), randnegbinomial(4.0, 3.0, twin)) << i;
  v.fill_randcau(rng);
  for (int i = -1; i <= 3; ++i) EXPECT_EQ(v(i), randcau(twin)) << i;

  dmatrix m(1, 2, 0, 2);
  m.fill_randcau(rng);
  for (int i = 1; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(m(i, j), randcau(twin));
  // The expected order is slice, then row, then column, with the last index running fastest.
  d3_array a(1, 2, 1, 2, 1, 2);
  a.fill_randcau(rng);
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(a(k, i, j), randcau(twin));
}

TEST(DistributionFills, MultinomialCategoriesFollowTheCumulativeShares) {
  // p = (1, 1, 2): category 1 up to 0.25, 2 up to 0.5, 3 above.
  dvector p(1, 3);
  // The weights sum to 4, not 1, so the fill has to scale them: 1/4 = 0.25, then 2/4 = 0.5.
  p(1) = 1, p(2) = 1, p(3) = 2;
  random_number_generator rng(61);
  random_number_generator twin(61);
  dvector categories(0, 199);
  categories.fill_multinomial(rng, p);
  dvector u(0, 199);
  // Each category uses one uniform, so u(j) is the number behind categories(j). For example, u =
  // 0.3 exceeds 0.25 but not 0.5 and gives category 2.
  u.fill_randu(twin);
  for (int j = 0; j <= 199; ++j) {
    const double expected = u(j) <= 0.25 ? 1 : u(j) <= 0.5 ? 2 : 3;
    EXPECT_EQ(categories(j), expected) << u(j);
  }

  // Over its own index range, p = (2, 5, 3) on 4..6: the share of each
  // category over 10^5 draws is within four standard errors.
  dvector shares(4, 6);
  shares(4) = 2, shares(5) = 5, shares(6) = 3;
  ivector drawn(1, 100000);
  drawn.fill_multinomial(rng, shares);
  for (int g = 4; g <= 6; ++g) {
    const double q = shares(g) / 10.0;
    std::vector<double> is_g;
    // The comparison is stored as 0 or 1, making the mean the share q and the variance q (1 - q);
    // for category 5 these are 0.5 and 0.25.
    for (int j = 1; j <= 100000; ++j) is_g.push_back(drawn(j) == g);
    expect_moments("category " + std::to_string(g), is_g, q, q * (1 - q));
  }
}

TEST(DistributionFills, MultinomialFormsAgree) {
  dvector p(0, 3);
  p(0) = 0.5, p(1) = 0.1, p(2) = 0.1, p(3) = 0.3;
  // The integer-seed forms use a generator of their own seeded with the
  // integer, so every call gives the same vector.
  dvector d(1, 50), again(1, 50), from_rng(1, 50);
  d.fill_multinomial(123, p);
  again.fill_multinomial(123, p);
  random_number_generator rng(123);
  from_rng.fill_multinomial(rng, p);
  ivector i(1, 50), i_rng(1, 50);
  lvector l(1, 50), l_rng(1, 50);
  i.fill_multinomial(123, p);
  l.fill_multinomial(123, p);
  // Each fill advances its generator, so every form needs a fresh one. Sharing one would hand the
  // second fill later draws, and the vectors would differ.
  random_number_generator rng_i(123), rng_l(123), rng_v(123);
  i_rng.fill_multinomial(rng_i, p);
  l_rng.fill_multinomial(rng_l, p);
  gradient_structure engine;
  dvar_vector v(1, 50);
  v.fill_multinomial(rng_v, p);
  for (int j = 1; j <= 50; ++j) {
    EXPECT_EQ(again(j), d(j));
    EXPECT_EQ(from_rng(j), d(j));
    EXPECT_EQ(i(j), d(j));
    EXPECT_EQ(l(j), d(j));
    EXPECT_EQ(i_rng(j), d(j));
    EXPECT_EQ(l_rng(j), d(j));
    EXPECT_EQ(value(v(j)), d(j));
  }
}

TEST(DistributionFills, VariableFillsMakeTheirElementsConstants) {
  gradient_structure engine;
  dvector p(1, 2);
  p(1) = 1, p(2) = 3;
  using V = const dvar_vector&;
  const std::pair<const char*, recorded_function> cases[] = {
      {"poisson", [](V x) {
         dvar_vector v(1, 3);
         // The elements first depend on x(1), so the fill has something to cut. If those links
         // survived, the sum of three elements would have slope 6 instead of 0.
         v = 2.0 * x(1);
         // A new generator with the same seed is made on each evaluation, so the function returns
         // the same sum at shifted points. One that carried on between calls would turn the
         // differences into noise.
         v.fill_randpoisson(3.0, random_number_generator(8));
         return sum(v);
       }},
      {"negative binomial", [](V x) {
         dvar_vector v(1, 3);
         v = 2.0 * x(1);
         v.fill_randnegbinomial(3.0, 2.0, random_number_generator(8));
         return sum(v);
       }},
      {"multinomial", [&p](V x) {
         dvar_vector v(1, 3);
         v = 2.0 * x(1);
         v.fill_multinomial(random_number_generator(8), p);
         return sum(v);
       }},
  };
  // The expected slope is 0 for all three fills, although x(1) was used to set the elements
  // beforehand.
  for (const auto& [name, f] : cases) expect_gradient_agrees(name, f, make_point(1, {0.4}), {0.0});

  random_number_generator rng(8), twin(8);
  dvar_vector v(1, 3);
  v.fill_randnegbinomial(3.0, 2.0, rng);
  // The variable form takes the same draws as the scalar function, one per element in order.
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(value(v(j)), randnegbinomial(3.0, 2.0, twin));
}
