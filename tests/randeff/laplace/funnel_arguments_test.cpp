// Vector and matrix arguments of a separable call against the same call
// written with scalar arguments: the same table of global numbers and local
// slots, the same independents, and the same value and first derivatives of
// a function of the arguments. Constants (sources standing for no parameter
// element) take no independents and carry no derivatives. With a calculator
// of a block-diagonal Hessian the call's fixed effects are leaves without
// directions, and pass 1 still gives every block the Laplace passes read.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <randeff.hpp>

#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "laplace/funnel_init_containers.hpp"
#include "laplace/separable_call_parts.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "three_passes.hpp"

namespace {

struct source_element {
  double value;
  int number;  // ind_index of the source element
};

// What allocate_all left: plist rows, the independents' values, and a
// function's value and first derivatives.
struct call_view {
  std::vector<int> numbers;
  std::vector<int> slots;
  std::vector<double> independents;
  double f = 0.0;
  std::vector<double> f_dot;
};

call_view view_of(const df1b2variable& f) {
  call_view c;
  const int n = funnel_init_var::num_vars;
  for (int k = 1; k <= n; ++k) {
    c.numbers.push_back((*funnel_init_var::plist)(k, 1));
    c.slots.push_back((*funnel_init_var::plist)(k, 2));
    c.independents.push_back(*(*funnel_init_var::py)(k).u);
  }
  c.f = *f.u;
  c.f_dot.assign(f.u_dot, f.u_dot + n);
  return c;
}

void fill(df1b2vector& v, const std::vector<source_element>& e) {
  v.allocate(1, static_cast<int>(e.size()));
  for (int i = 1; i <= v.indexmax(); ++i) {
    v(i) = e[i - 1].value;
    v(i).ind_index = e[i - 1].number;
  }
}

// sum_k c_k g(a_k) with g = exp for the first half and square after, over
// the arguments in order: every argument's derivative differs.
template <class Args>
df1b2variable weighted(const Args& args) {
  df1b2variable f = 0.0;
  const int n = static_cast<int>(args.size());
  for (int k = 0; k < n; ++k) {
    const df1b2variable& a = *args[k];
    f += (k < n / 2 ? exp(a) : a * a) * (k + 1.0);
  }
  return f;
}

// The same call with one scalar argument per element.
call_view scalar_call(const std::vector<source_element>& e) {
  std::vector<funnel_init_df1b2variable*> locals;
  for (const auto& x : e) locals.push_back(new funnel_init_df1b2variable(x.value, x.number > 0 ? x.number : 0));
  funnel_init_var::allocate_all();
  std::vector<const df1b2variable*> args(locals.begin(), locals.end());
  call_view c;
  {
    const df1b2variable f = weighted(args);
    c = view_of(f);
  }
  for (auto* p : locals) delete p;
  funnel_init_var::end_call();
  return c;
}

void expect_same_call(const call_view& a, const call_view& b) {
  EXPECT_EQ(a.numbers, b.numbers);
  EXPECT_EQ(a.slots, b.slots);
  EXPECT_EQ(a.independents, b.independents);
  EXPECT_DOUBLE_EQ(a.f, b.f);
  ASSERT_EQ(a.f_dot.size(), b.f_dot.size());
  for (std::size_t k = 0; k < a.f_dot.size(); ++k) EXPECT_DOUBLE_EQ(a.f_dot[k], b.f_dot[k]) << k;
}

TEST(FunnelArguments, VectorArgumentsAreTheirElementsAsScalars) {
  df1b2_test_calculation calculation(1);
  const std::vector<source_element> u = {{0.3, 4}, {-1.2, 2}, {0.7, 9}};
  const std::vector<source_element> c = {{2.0, -1}, {0.5, -1}};  // a constant vector
  df1b2vector su;
  df1b2vector sc;
  fill(su, u);
  fill(sc, c);
  call_view by_vectors;
  {
    funnel_init_df1b2vector fu(su);
    funnel_init_df1b2vector fc(sc);
    funnel_init_var::allocate_all();
    EXPECT_EQ(funnel_init_var::num_vars, 3);
    EXPECT_EQ(funnel_init_var::num_inactive_vars, 1);
    std::vector<const df1b2variable*> args = {&fu(1), &fu(2), &fu(3), &fc(1), &fc(2)};
    {
      const df1b2variable f = weighted(args);
      by_vectors = view_of(f);
    }
    // The constants hold their values and no derivatives.
    EXPECT_EQ(*fc(2).u, 0.5);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fc(1).u_dot[k], 0.0);
    funnel_init_var::end_call();
  }
  std::vector<source_element> all = u;
  all.insert(all.end(), c.begin(), c.end());
  expect_same_call(by_vectors, scalar_call(all));
  EXPECT_EQ(by_vectors.numbers, (std::vector<int>{4, 2, 9}));
  // d/du_1 of exp(u_1) * 1.
  EXPECT_DOUBLE_EQ(by_vectors.f_dot[0], std::exp(0.3));
}

TEST(FunnelArguments, RaggedMatrixArgumentKeepsItsShapeAndCountsEveryElement) {
  df1b2_test_calculation calculation(1);
  // Row 1 over 1..2, row 2 over 0..2, numbered row by row.
  const std::vector<source_element> e = {{0.1, 3}, {0.2, 5}, {-0.4, 6}, {0.8, 1}, {1.5, 2}};
  df1b2matrix m;
  {
    ivector lb(1, 2);
    ivector ub(1, 2);
    lb(1) = 1;
    ub(1) = 2;
    lb(2) = 0;
    ub(2) = 2;
    m.allocate(1, 2, index_type(lb), index_type(ub));
    int k = 0;
    for (int i = 1; i <= 2; ++i) {
      for (int j = lb(i); j <= ub(i); ++j, ++k) {
        m(i, j) = e[k].value;
        m(i, j).ind_index = e[k].number;
      }
    }
  }
  call_view by_matrix;
  {
    funnel_init_df1b2matrix fm(m);
    EXPECT_EQ(fm.nvar_calc(), 5);
    EXPECT_EQ(fm(1).indexmin(), 1);
    EXPECT_EQ(fm(2).indexmin(), 0);
    EXPECT_EQ(fm(2).indexmax(), 2);
    funnel_init_var::allocate_all();
    std::vector<const df1b2variable*> args = {&fm(1, 1), &fm(1, 2), &fm(2, 0), &fm(2, 1), &fm(2, 2)};
    {
      const df1b2variable f = weighted(args);
      by_matrix = view_of(f);
    }
    funnel_init_var::end_call();
  }
  expect_same_call(by_matrix, scalar_call(e));
}

TEST(FunnelArguments, ConstantMatrixArgumentTakesNoIndependents) {
  df1b2_test_calculation calculation(1);
  df1b2matrix m(1, 2, 1, 2);
  m = 1.5;  // every element an intermediate: ind_index -1
  funnel_init_df1b2variable x(0.25, 7);
  {
    funnel_init_df1b2matrix fm(m);
    funnel_init_var::allocate_all();
    EXPECT_EQ(funnel_init_var::num_vars, 1);
    EXPECT_EQ((*funnel_init_var::plist)(1, 1), 7);
    const df1b2variable f = x * fm(2, 1);
    EXPECT_DOUBLE_EQ(*f.u, 0.375);
    EXPECT_DOUBLE_EQ(f.u_dot[0], 1.5);
  }
  funnel_init_var::end_call();
}

// f = exp(x1 u) + x2 v^2 + c u with fixed effects x1, x2 (global numbers 1
// and 2), random effects u, v (3 and 4) and a constant c, against the
// formula. A block-diagonal Hessian's calls take directions for their random
// effects alone; a banded one's for every parameter; pass 1 gives the same
// blocks either way.
TEST(FunnelArguments, PassOneGivesEveryBlockWhetherFixedEffectsAreLeavesOrNot) {
  struct layout {
    int hesstype;
    int nvar;
    std::vector<int> directions;  // of x1, u, x2, v
  };
  for (const layout& l : {layout{2, 2, {0, 1, 0, 2}}, layout{3, 4, {1, 2, 3, 4}}}) {
    SCOPED_TRACE(l.hesstype);
    df1b2_test_calculation calculation(1);
    laplace_approximation_calculator calc{2, 2, 1, 4, nullptr};
    calc.hesstype = l.hesstype;
    funnel_init_var::lapprox = &calc;
    const double x1 = 0.4, u = 0.3, x2 = -0.7, v = 1.1, c = 2.0;
    {
      funnel_init_df1b2variable fx1(x1, 1), fu(u, 3), fx2(x2, 2), fv(v, 4), fc(c, 0);
      funnel_init_var::allocate_all();
      EXPECT_EQ(df1b2variable::nvar, l.nvar);
      for (int k = 1; k <= 4; ++k) EXPECT_EQ((*funnel_init_var::plist)(k, 2), l.directions[k - 1]) << k;
      for (int j = 0; j < l.nvar; ++j) EXPECT_EQ(fx2.u_dot[j], j + 1 == l.directions[2] ? 1.0 : 0.0) << j;
      {
        df1b2variable f = exp(fx1 * fu) + fx2 * fv * fv + fc * fu;
        separable_call_parts::first_pass(f);
        const separable_call_parts::call_split split = separable_call_parts::split_call(2);
        const dmatrix H = separable_call_parts::hessian_block(split);
        const dmatrix D = separable_call_parts::cross_block(split);
        const double e = std::exp(x1 * u);
        const double tol = 1e-13;
        EXPECT_NEAR(separable_call_parts::random_derivative(f, split, 1), x1 * e + c, tol);
        EXPECT_NEAR(separable_call_parts::random_derivative(f, split, 2), 2.0 * x2 * v, tol);
        EXPECT_NEAR(separable_call_parts::fixed_derivative(split, 1), u * e, tol);
        EXPECT_NEAR(separable_call_parts::fixed_derivative(split, 2), v * v, tol);
        EXPECT_NEAR(H(1, 1), x1 * x1 * e, tol);
        EXPECT_NEAR(H(1, 2), 0.0, tol);
        EXPECT_NEAR(H(2, 1), 0.0, tol);
        EXPECT_NEAR(H(2, 2), 2.0 * x2, tol);
        EXPECT_NEAR(D(1, 1), e * (1.0 + x1 * u), tol);
        EXPECT_NEAR(D(1, 2), 0.0, tol);
        EXPECT_NEAR(D(2, 1), 0.0, tol);
        EXPECT_NEAR(D(2, 2), 2.0 * v, tol);
        separable_call_parts::empty_tape();
      }
      funnel_init_var::end_call();
    }
    funnel_init_var::lapprox = nullptr;
  }
}

}  // namespace
