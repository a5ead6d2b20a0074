// The three-pass harness: one pool and one main tape per run, the passes in
// the order the Laplace calculator runs them, and the parts read back.
#include "three_passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "df1b2/init_df1b2variable.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/replay_passes.hpp"

namespace {

// The vector owns its n values, so a result read from a variable outlives that variable and its
// pool.
std::vector<double> copy(const double* p, int n) { return std::vector<double>(p, p + n); }

// Overwrites the leading entries of the part. An independent without a row in seeds, such as all
// of them when seeds is empty, keeps what pass 1 left there. The row must be no longer than nvar,
// as its own length sets how far the loop writes.
void seed(double* part, const std::vector<std::vector<double>>& seeds, std::size_t i) {
  if (i >= seeds.size()) return;
  for (std::size_t k = 0; k < seeds[i].size(); ++k) part[k] = seeds[i][k];
}

void run_pass(int pass) {
  df1b2variable::passnumber = pass;
  df1b2_gradcalc1();
}

}  // namespace

// The order matters: the old sizes and pool pointer are saved before they are replaced, nvar is
// set before the block size, and the tape sizes before the tape is created.
df1b2_test_calculation::df1b2_test_calculation(int n, const df1b2_tape_sizes& sizes)
    : saved_sizes_(main_tape_sizes()) {
  df1b2variable::save_adpool_pointer();
  df1b2variable::pool = &pool;
  df1b2variable::nvar = n;
  df1b2variable::set_blocksize();
  set_main_tape_sizes(sizes);
  create_main_tape();
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::passnumber = 0;
}

// The body runs before the member pool is destroyed, so the tape is deleted and the caller's pool
// made current again while this pool still exists.
df1b2_test_calculation::~df1b2_test_calculation() {
  delete_main_tape();
  set_main_tape_sizes(saved_sizes_);
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::passnumber = 0;
  df1b2variable::restore_adpool_pointer();
  // Separable calls made in the calculation register its pool in the pool
  // table when they switch pools: it must not be found there once it is gone.
  for (int k = 0; k < df1b2variable::adpool_counter; ++k) {
    if (df1b2variable::adpool_vector[k] == &pool) {
      // The slot is blanked rather than closed up, so the other pools keep their indices and
      // adpool_counter stays valid.
      df1b2variable::adpool_vector[k] = nullptr;
      df1b2variable::nvar_vector[k] = 0;
    }
  }
}

// The pool kept is spared because its owner may not be this table, as with the pool member of a
// df1b2_test_calculation.
void empty_pool_table(adpool& kept) {
  // The blocks a tape keeps aside go back before their pools go.
  if (f1b2gradlist != nullptr) f1b2gradlist->freed.give_back();
  for (int k = 0; k < df1b2variable::adpool_counter; ++k) {
    adpool* p = df1b2variable::adpool_vector[k];
    // A slot blanked by ~df1b2_test_calculation holds null, which delete ignores.
    if (p != &kept) delete p;
    df1b2variable::adpool_vector[k] = nullptr;
    df1b2variable::nvar_vector[k] = 0;
  }
  df1b2variable::adpool_counter = 0;
  kept.adpool_vector_flag = 0;
}

// The lengths come from the current nvar, so v must belong to a calculation with that nvar.
df1b2_parts parts_of(const df1b2variable& v) {
  const int n = df1b2variable::nvar;
  df1b2_parts p;
  p.u = *v.u;
  p.u_dot = copy(v.u_dot, n);
  p.u_bar = copy(v.u_bar, n);
  p.u_dot_bar = copy(v.u_dot_bar, n);
  p.u_tilde = *v.u_tilde;
  p.u_dot_tilde = copy(v.u_dot_tilde, n);
  p.u_bar_tilde = copy(v.u_bar_tilde, n);
  p.u_dot_bar_tilde = copy(v.u_dot_bar_tilde, n);
  return p;
}

three_pass_result run_three_passes(const std::vector<double>& x0, const df1b2_function& f,
                                   const three_pass_seeds& seeds, const df1b2_tape_sizes& sizes) {
  const int n = static_cast<int>(x0.size());
  df1b2_test_calculation calculation(n, sizes);
  three_pass_result r;
  {
    // This inner scope destroys x and value before calculation's destructor deletes the tape and
    // the pool they live in.
    init_df1b2vector x;
    x.allocate(1, n);
    // x counts from 1 and x0 from 0: x(1) takes x0[0].
    for (int i = 1; i <= n; ++i) x(i) = x0[static_cast<std::size_t>(i - 1)];
    const df1b2variable value = f(x);
    // Read as soon as f returns, so that nothing done for the passes can enter the count.
    r.records = f1b2gradlist->ncount;

    set_dependent_variable(value);
    // Recording stays off through the passes and the reading of the parts; the destructor of
    // calculation turns it on again.
    df1b2_gradlist::set_no_derivatives();
    run_pass(1);
    for (int i = 1; i <= n; ++i) {
      seed(x(i).u_bar_tilde, seeds.bar_tilde, static_cast<std::size_t>(i - 1));
      seed(x(i).u_dot_bar_tilde, seeds.dot_bar_tilde, static_cast<std::size_t>(i - 1));
    }
    run_pass(2);
    *value.u_tilde += seeds.tilde;
    // Added, not assigned, so whatever pass 2 left in the function's tilde parts is kept.
    for (std::size_t k = 0; k < seeds.dot_tilde.size(); ++k) value.u_dot_tilde[k] += seeds.dot_tilde[k];
    run_pass(3);

    const df1b2_gradlist& t = *f1b2gradlist;
    r.lists_spilled = t.list.written_flag + t.nlist.written_flag + t.list2.written_flag + t.nlist2.written_flag +
                      t.list3.written_flag + t.nlist3.written_flag;
    // The parts are copied out while x, value and nvar are still those of this run.
    r.f = parts_of(value);
    for (int i = 1; i <= n; ++i) r.x.push_back(parts_of(x(i)));
    clear_tape(*f1b2gradlist);
  }
  return r;
}

df1b2_tape_sizes spilling_tape_sizes(unsigned int record_bytes) {
  // A byte list's data area is its size less 8 bytes; the saved blocks of 3
  // independents take 2 + 16 * 3 (bar parts) and 10 + 8 * 3 (tilde values)
  // bytes; the entry lists hold one entry in memory.
  const unsigned int guard = 8;
  // With record_bytes 530 the first size is 538 bytes, and the two saved-block sizes are 50 + 8 =
  // 58 and 34 + 8 = 42.
  return df1b2_tape_sizes{record_bytes + guard, 2 * sizeof(fixed_list_entry), 50 + guard, sizeof(int), 34 + guard,
                          sizeof(int)};
}

namespace {

using matrix = std::vector<std::vector<double>>;

constexpr double second_order_tolerance = 1e-10;
// Looser because u_tilde is checked against a difference quotient: with a step of 1e-4 the
// truncation error is of order 1e-8, and rounding in Hessian entries near 1 adds about 1e-16 /
// 2e-4 = 5e-13.
constexpr double third_order_tolerance = 1e-6;
// The step of the central differences of the Hessian: their error, about
// h^2 times the fifth derivatives, stays far below the third-order tolerance.
constexpr double hessian_step = 1e-4;
// Large enough for a record of three operands with nvar 3 ("U8", 522 bytes).
constexpr unsigned int spilling_record_bytes = 530;

double largest_magnitude(const std::vector<double>& v) {
  double m = 0.0;
  for (double d : v) m = std::max(m, std::fabs(d));
  return m;
}

// |actual - expected| within tol relative to the larger of |expected| and
// scale (the size of the quantity's other entries), and of 1.
void expect_close(double actual, double expected, double scale, double tol, const std::string& what) {
  // With tolerance 1e-10, an expected 0 beside entries up to 200 may be off by 2e-8; if all are
  // below 1 the bound is an absolute 1e-10.
  const double bound = tol * std::max({std::fabs(expected), scale, 1.0});
  EXPECT_NEAR(actual, expected, bound) << what;
}

void expect_close(const std::vector<double>& actual, const std::vector<double>& expected, double tol,
                  const std::string& what) {
  // A length mismatch ends this function before any element is read; the caller goes on to its
  // next comparison.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  const double scale = largest_magnitude(expected);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    expect_close(actual[k], expected[k], scale, tol, what + " [" + std::to_string(k) + "]");
  }
}

// The seeds of every second-order check and the parts they must give.
struct seeded_expectation {
  three_pass_seeds seeds;
  std::vector<double> f_bar_tilde;
  std::vector<double> f_dot_bar_tilde;
  std::vector<double> u_tilde;
  matrix u_dot_tilde;
};

// Evaluates the closed forms given in the header from the formula alone, without the tape. The
// constant tables have three entries, so x0 may have at most three.
seeded_expectation expectation_at(const std::vector<double>& x0, const analytic_function& expected) {
  const std::size_t n = x0.size();
  const std::vector<double> v_all{0.7, -0.4, 0.9};
  const std::vector<double> w_all{1.0, -0.5, 0.25};
  const matrix d_all{{0.3, -0.2, 0.1}, {0.0, 0.6, -0.4}, {0.5, 0.0, 0.2}};
  const std::vector<double> dt_all{0.2, -0.3, 0.4};
  const double t = 0.35;

  const second_order_values at = expected(x0);
  std::vector<double> plus = x0;
  std::vector<double> minus = x0;
  for (std::size_t a = 0; a < n; ++a) {
    // All coordinates move together along v, so two Hessians give the whole directional derivative
    // dH/dv.
    plus[a] += hessian_step * v_all[a];
    minus[a] -= hessian_step * v_all[a];
  }
  const matrix h_plus = expected(plus).hessian;
  const matrix h_minus = expected(minus).hessian;
  const std::vector<double>& g = at.gradient;
  const matrix& h = at.hessian;

  seeded_expectation e;
  e.seeds.tilde = t;
  e.seeds.dot_tilde.assign(dt_all.begin(), dt_all.begin() + static_cast<std::ptrdiff_t>(n));
  e.f_bar_tilde.assign(n, 0.0);
  e.f_dot_bar_tilde.assign(n, 0.0);
  e.u_tilde.assign(n, 0.0);
  for (std::size_t a = 0; a < n; ++a) {
    std::vector<double> s(n);
    std::vector<double> d(n);
    for (std::size_t k = 0; k < n; ++k) {
      // A product of v and w lets the third-derivative sum over a and k shrink to dH/dv times w.
      // For n = 2 the rows are (0.7, -0.35) and (-0.4, 0.2).
      s[k] = v_all[a] * w_all[k];
      d[k] = d_all[a][k];
    }
    e.seeds.bar_tilde.push_back(s);
    e.seeds.dot_bar_tilde.push_back(d);
  }
  // Needs the seed rows of all independents, hence a second loop after the one that fills them.
  for (std::size_t i = 0; i < n; ++i) {
    double u_tilde = t * g[i];
    std::vector<double> dot_tilde(n);
    for (std::size_t k = 0; k < n; ++k) {
      const double dh = (h_plus[i][k] - h_minus[i][k]) / (2.0 * hessian_step);
      u_tilde += dh * w_all[k] + h[i][k] * e.seeds.dot_tilde[k];
      double hs = 0.0;
      for (std::size_t a = 0; a < n; ++a) {
        u_tilde += h[i][a] * e.seeds.dot_bar_tilde[a][k];
        // Builds entry (i, k) of H S.
        hs += h[i][a] * e.seeds.bar_tilde[a][k];
      }
      dot_tilde[k] = hs + g[i] * e.seeds.dot_tilde[k];
      e.f_bar_tilde[k] += g[i] * e.seeds.bar_tilde[i][k];
      // Summed over the outer i, h[k][i] * S[i][k] gives the diagonal entry k of H S: slot k pairs
      // with independent k, which works because there are as many slots as independents.
      e.f_dot_bar_tilde[k] += h[k][i] * e.seeds.bar_tilde[i][k] + g[i] * e.seeds.dot_bar_tilde[i][k];
    }
    e.u_tilde[i] = u_tilde;
    e.u_dot_tilde.push_back(dot_tilde);
  }
  return e;
}

void expect_parts_agree(const three_pass_result& r, const second_order_values& at, const seeded_expectation& e) {
  const std::size_t n = at.gradient.size();
  expect_close(r.f.u, at.value, 0.0, second_order_tolerance, "value");
  expect_close(r.f.u_dot, at.gradient, second_order_tolerance, "gradient (u_dot)");
  // Hessian entries are compared singly, so the scale is taken over the whole matrix; a zero entry
  // is then judged against the largest one.
  double hessian_scale = 0.0;
  for (const std::vector<double>& row : at.hessian) hessian_scale = std::max(hessian_scale, largest_magnitude(row));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string x = "x" + std::to_string(i + 1) + " ";
    for (std::size_t k = 0; k < n; ++k) {
      const std::string slot = " [" + std::to_string(k) + "]";
      expect_close(r.x[i].u_bar[k], at.hessian[i][k], hessian_scale, second_order_tolerance,
                   x + "Hessian (u_bar)" + slot);
      expect_close(r.x[i].u_dot_bar[k], at.gradient[i], largest_magnitude(at.gradient), second_order_tolerance,
                   x + "gradient (u_dot_bar)" + slot);
    }
    expect_close(r.x[i].u_dot_tilde, e.u_dot_tilde[i], second_order_tolerance, x + "u_dot_tilde");
  }
  expect_close(r.f.u_bar_tilde, e.f_bar_tilde, second_order_tolerance, "f u_bar_tilde");
  expect_close(r.f.u_dot_bar_tilde, e.f_dot_bar_tilde, second_order_tolerance, "f u_dot_bar_tilde");
  // Gathered into one vector so that the independents share a scale.
  std::vector<double> u_tilde;
  for (const df1b2_parts& p : r.x) u_tilde.push_back(p.u_tilde);
  expect_close(u_tilde, e.u_tilde, third_order_tolerance, "third derivatives (u_tilde)");
}

}  // namespace

void expect_second_order_agrees(const std::string& name, const df1b2_function& f, const std::vector<double>& x0,
                                const analytic_function& expected) {
  SCOPED_TRACE(name);
  const second_order_values at = expected(x0);
  const seeded_expectation e = expectation_at(x0, expected);
  {
    SCOPED_TRACE("main tape sizes");
    // Both runs use the same seeds and expectation, so a failure in the second alone points to the
    // lists' way through their files. The braces keep each trace to its own run.
    expect_parts_agree(run_three_passes(x0, f, e.seeds), at, e);
  }
  {
    SCOPED_TRACE("every list spilling");
    expect_parts_agree(run_three_passes(x0, f, e.seeds, spilling_tape_sizes(spilling_record_bytes)), at, e);
  }
}
