// Results started by the record that computes them: the arithmetic
// operators' results write no "AZ", and their records' readers hand a reused
// block's earlier life its parts back as "AZ" would. Each computation is
// recorded twice, once by the operators and once by the tape's writers after
// a result started with "AZ" (the same arithmetic in the same order), and
// every part after every pass must agree bit for bit. A tape that keeps its
// freed blocks aside until its next recording gives the same parts without
// saving any earlier life.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "three_passes.hpp"

namespace {

double cube(double a) { return a * a * a; }
double cube_d1(double a) { return 3.0 * a * a; }
double cube_d2(double a) { return 6.0 * a; }
double cube_d3(double) { return 6.0; }
df1b2function1 cube_object(cube, cube_d1, cube_d2, cube_d3, "cube");

int nvar() { return df1b2variable::nvar; }

// The operators as a model calls them.
struct operators {
  static df1b2variable sum(const df1b2variable& x, const df1b2variable& y) { return x + y; }
  static df1b2variable difference(const df1b2variable& x, const df1b2variable& y) { return x - y; }
  static df1b2variable constant_sum(double c, const df1b2variable& x) { return c + x; }
  static df1b2variable product(const df1b2variable& x, const df1b2variable& y) { return x * y; }
  static df1b2variable constant_product(double c, const df1b2variable& x) { return c * x; }
  static df1b2variable product_constant(const df1b2variable& x, double c) { return x * c; }
  static df1b2variable object(const df1b2variable& x) { return cube_object(x); }
  static df1b2variable values(const df1b2variable& x) { return exp(x); }
};

// The same results, each started by "AZ" and recorded by the tape's writers.
struct started_results {
  static df1b2variable sum(const df1b2variable& x, const df1b2variable& y) {
    df1b2variable z;
    *z.u = *x.u + 1 * *y.u;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i] + 1 * y.u_dot[i];
    f1b2gradlist->write_pass1_sum(&x, &y, &z);
    return z;
  }
  static df1b2variable difference(const df1b2variable& x, const df1b2variable& y) {
    df1b2variable z;
    *z.u = *x.u + -1 * *y.u;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i] + -1 * y.u_dot[i];
    f1b2gradlist->write_pass1_minus(&x, &y, &z);
    return z;
  }
  static df1b2variable constant_sum(double c, const df1b2variable& x) {
    df1b2variable z;
    *z.u = c + *x.u;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i];
    f1b2gradlist->write_pass1_sum(c, &x, &z);
    return z;
  }
  static df1b2variable product(const df1b2variable& x, const df1b2variable& y) {
    df1b2variable z;
    *z.u = *x.u * *y.u;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = *y.u * x.u_dot[i] + *x.u * y.u_dot[i];
    f1b2gradlist->write_pass1_prod(&x, &y, &z);
    return z;
  }
  static df1b2variable constant_product(double c, const df1b2variable& x) {
    df1b2variable z = scaled(c, x);
    f1b2gradlist->write_pass1_prod(c, &x, &z);
    return z;
  }
  static df1b2variable product_constant(const df1b2variable& x, double c) {
    df1b2variable z = scaled(c, x);
    f1b2gradlist->write_pass1_prod(&x, c, &z);
    return z;
  }
  static df1b2variable object(const df1b2variable& x) {
    df1b2variable z;
    *z.u = cube(*x.u);
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = cube_d1(*x.u) * x.u_dot[i];
    f1b2gradlist->write_pass1(&x, &z, &cube_object);
    return z;
  }
  static df1b2variable values(const df1b2variable& x) {
    const double e = std::exp(*x.u);
    df1b2variable z;
    *z.u = e;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = e * x.u_dot[i];
    f1b2gradlist->write_pass1(&x, &z, e, e, e);
    return z;
  }

 private:
  static df1b2variable scaled(double c, const df1b2variable& x) {
    df1b2variable z;
    *z.u = c * *x.u;
    for (int i = 0; i < nvar(); ++i) z.u_dot[i] = c * x.u_dot[i];
    return z;
  }
};

// Intermediates whose lives end give their blocks to later results of every
// kind, on a tape made to reuse its freed blocks at once; t, the block taken
// first, had tilde values of its own in pass 2, being an operand of
// nonlinear records. On a tape that keeps its freed blocks aside, the same
// results take blocks without an earlier life on it.
template <class Ops, bool reuse = true>
df1b2variable reused_blocks(const init_df1b2vector& x) {
  f1b2gradlist->blocks_reused = reuse;
  df1b2variable f;
  const double* t_block;
  {
    const df1b2variable t = Ops::product(x(1), x(2));
    t_block = t.ptr;
    f = Ops::sum(Ops::values(t), Ops::object(t));
  }
  const df1b2variable s = Ops::constant_product(0.5, x(1));
  EXPECT_EQ(s.ptr == t_block, reuse);
  const df1b2variable q = Ops::product(s, Ops::values(s));
  const df1b2variable r = Ops::constant_sum(2.0, Ops::product_constant(Ops::object(q), 3.0));
  EXPECT_EQ(f1b2gradlist->blocks_reused, reuse);
  return Ops::difference(f, Ops::product(r, x(3)));
}

void expect_same_parts(const df1b2_parts& a, const df1b2_parts& b) {
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.u_dot, b.u_dot);
  EXPECT_EQ(a.u_bar, b.u_bar);
  EXPECT_EQ(a.u_dot_bar, b.u_dot_bar);
  EXPECT_EQ(a.u_tilde, b.u_tilde);
  EXPECT_EQ(a.u_dot_tilde, b.u_dot_tilde);
  EXPECT_EQ(a.u_bar_tilde, b.u_bar_tilde);
  EXPECT_EQ(a.u_dot_bar_tilde, b.u_dot_bar_tilde);
}

void expect_same_result(const three_pass_result& a, const three_pass_result& b) {
  expect_same_parts(a.f, b.f);
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    SCOPED_TRACE(i);
    expect_same_parts(a.x[i], b.x[i]);
  }
}

// Every part the passes read is seeded, so a part left uncleared or a saved
// block put back in the wrong place shows.
const three_pass_seeds all_parts_seeded{{{0.5, -0.25, 1.0}, {0.0, 2.0, -1.0}, {1.5, 0.5, 0.25}},
                                        {{0.1, 0.2, 0.3}, {-0.4, 0.5, 0.6}, {0.7, -0.8, 0.9}},
                                        0.75,
                                        {0.2, -0.3, 0.4}};

}  // namespace

TEST(ResultStart, OperatorsResultsInReusedBlocksGetEveryPassOfTheirStartedForm) {
  const std::vector<double> x0{0.3, -0.7, 1.1};
  const three_pass_seeds& seeds = all_parts_seeded;
  for (const df1b2_tape_sizes& sizes : {default_main_tape_sizes(), spilling_tape_sizes(300)}) {
    const three_pass_result fused = run_three_passes(x0, reused_blocks<operators>, seeds, sizes);
    const three_pass_result started = run_three_passes(x0, reused_blocks<started_results>, seeds, sizes);
    // One start fewer for each of the 12 operations.
    EXPECT_EQ(fused.records, started.records - 12);
    expect_same_result(fused, started);
    EXPECT_NE(fused.x[0].u_tilde, 0.0);
  }
}

// On a tape that keeps its freed blocks aside no result start saves an
// earlier life, and every part after the passes is what the same
// calculation gives where every start saves one.
TEST(ResultStart, ResultsInBlocksKeptAsideNeedNoEarlierLife) {
  const std::vector<double> x0{0.3, -0.7, 1.1};
  for (const df1b2_tape_sizes& sizes : {default_main_tape_sizes(), spilling_tape_sizes(300)}) {
    const three_pass_result reused = run_three_passes(x0, reused_blocks<operators>, all_parts_seeded, sizes);
    for (const df1b2_function& kept_aside : {df1b2_function(reused_blocks<operators, false>),
                                             df1b2_function(reused_blocks<started_results, false>)}) {
      expect_same_result(run_three_passes(x0, kept_aside, all_parts_seeded, sizes), reused);
    }
  }
}

namespace {

// f = x1 x2 + sum_k c (x3 exp(x1 x2)), each term's intermediates freed at
// once: past the budget of kept blocks the recording reuses them, and from
// then on its starts save earlier lives again.
df1b2variable long_recording(const init_df1b2vector& x, bool reuse, int& reused_at_end) {
  f1b2gradlist->blocks_reused = reuse;
  const int terms = static_cast<int>(freed_blocks::budget_bytes / df1b2variable::pool->size) / 3 + 100;
  df1b2variable f = x(1) * x(2);
  for (int k = 0; k < terms; ++k) f = f + 1e-4 * (x(3) * exp(x(1) * x(2)));
  EXPECT_LE(f1b2gradlist->freed.bytes(), freed_blocks::budget_bytes);
  reused_at_end = f1b2gradlist->blocks_reused;
  return f;
}

}  // namespace

TEST(ResultStart, ARecordingPastTheBudgetOfKeptBlocksReusesThemAndSavesAgain) {
  const std::vector<double> x0{0.3, -0.7, 1.1};
  int reused = 0;
  const three_pass_result kept = run_three_passes(
      x0, [&](const init_df1b2vector& x) { return long_recording(x, false, reused); }, all_parts_seeded);
  EXPECT_EQ(reused, 1);
  const three_pass_result at_once = run_three_passes(
      x0, [&](const init_df1b2vector& x) { return long_recording(x, true, reused); }, all_parts_seeded);
  expect_same_result(kept, at_once);
  EXPECT_NE(kept.x[0].u_tilde, 0.0);
}
