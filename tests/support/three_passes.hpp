// Test harness of the second-order tape: records a function of a few
// independent variables on df1b2variables, runs the three replay passes and
// returns every part of the independent variables and of the function, so a
// test of a recorded operation is one row of a table of hand-computed parts.
//
//   // f(x1, x2) = x1 + x2, by z = x1; z += x2
//   const three_pass_result r = run_three_passes({1.5, -2.0}, [](const init_df1b2vector& x) {
//     df1b2variable z;
//     z = x(1);
//     z += x(2);
//     return z;
//   });
//   r.f.u_dot          // the gradient, (1, 1)
//   r.x[0].u_bar       // row 1 of the Hessian (x[i - 1] is independent i)
//   r.x[0].u_dot_bar   // df/dx1 in every slot
//   r.f.u_bar_tilde    // the derivative of f along the bar-tilde seeds
//   r.x[0].u_tilde     // d/dx1 of sum_ab seed_a[b] d2f/dx_a dx_b
//
// Each run has a pool and a main tape of its own and leaves the library's
// state as it found it. Seeds of the bar-tilde parts go in between passes 1
// and 2, as the Laplace calculator seeds them; tilde seeds of the function
// go in between passes 2 and 3, so that tests of linear records see pass 3
// carry tilde values back (a real calculation leaves them 0). With
// spilling_tape_sizes() every list of the tape goes to its file after a few
// records, so each pass reads its lists back from disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/unit_pool.hpp"
#include "randeff.hpp"

// The parts of one variable after the passes; vectors have nvar entries.
struct df1b2_parts {
  double u = 0.0;
  std::vector<double> u_dot;
  std::vector<double> u_bar;
  std::vector<double> u_dot_bar;
  double u_tilde = 0.0;
  std::vector<double> u_dot_tilde;
  std::vector<double> u_bar_tilde;
  std::vector<double> u_dot_bar_tilde;
};

struct three_pass_seeds {
  // bar_tilde[i][k]: u_bar_tilde[k] of independent i + 1 before pass 2 (empty: all 0).
  std::vector<std::vector<double>> bar_tilde;
  // dot_bar_tilde[i][k]: u_dot_bar_tilde[k] of independent i + 1 before pass 2.
  std::vector<std::vector<double>> dot_bar_tilde;
  // Added to the function's u_tilde and u_dot_tilde[k] before pass 3.
  double tilde = 0.0;
  std::vector<double> dot_tilde;
};

struct three_pass_result {
  df1b2_parts f;               // the function
  std::vector<df1b2_parts> x;  // x[i]: independent i + 1
  int records = 0;             // records the function wrote
  int lists_spilled = 0;       // lists of the tape (of six) that went to their files
};

using df1b2_function = std::function<df1b2variable(const init_df1b2vector& x)>;

// Records f at x0 (nvar = x0.size(), independents 1..nvar) on a main tape of
// the given buffer sizes and runs the three passes.
three_pass_result run_three_passes(const std::vector<double>& x0, const df1b2_function& f,
                                   const three_pass_seeds& seeds = {},
                                   const df1b2_tape_sizes& sizes = default_main_tape_sizes());

// Buffers of one or two records or saved blocks each, for functions of up to
// 3 independent variables whose largest record has at most record_bytes
// bytes: recording and every pass then go through the files.
df1b2_tape_sizes spilling_tape_sizes(unsigned int record_bytes = 140);

// The value, gradient and Hessian of a function of doubles, as a formula gives them.
struct second_order_values {
  double value = 0.0;
  std::vector<double> gradient;
  std::vector<std::vector<double>> hessian;
};
using analytic_function = std::function<second_order_values(const std::vector<double>& x)>;

// The one second-order check of recorded df1b2 operations: records f at x0
// (2 or 3 independents) and runs the three passes, with the main tape sizes
// and again with every list spilling to its file, and expects
//   - the value, the gradient (f.u_dot, and u_dot_bar of every independent)
//     and the Hessian rows of pass 1 (u_bar of every independent) to agree
//     with the formula's to 1e-10 relative;
//   - the parts of passes 2 and 3 to be those of the reverse sweep of the
//     passes that the seeds define, with bar-tilde seeds S = v w' (direction
//     v, slot weights w), dot-bar-tilde seeds D and function tilde seeds t
//     and dt: for independent i,
//       u_tilde      = sum_k (dH/dv)_ik w_k + (H D 1)_i + t g_i + (H dt)_i,
//       u_dot_tilde  = (H S)_i. + g_i dt,
//     and f's u_bar_tilde = g' S, u_dot_bar_tilde = diag(H S) + g' D, where
//     dH/dv, the third derivatives along v, is the central difference of the
//     formula's Hessian along v; u_tilde agrees to 1e-6 relative, the others
//     to 1e-10.
void expect_second_order_agrees(const std::string& name, const df1b2_function& f, const std::vector<double>& x0,
                                const analytic_function& expected);

// The parts of v as they are now.
df1b2_parts parts_of(const df1b2variable& v);

// Empties the pool table, deleting each pool in it but kept (which stays,
// unregistered), once the current tape has given back the blocks it keeps.
void empty_pool_table(adpool& kept);

// A calculation of its own for a test's scope: a pool for nvar n (current,
// not in the pool table), a new main tape of the given sizes, recording on,
// pass number 0. The pool, nvar, the tape sizes and the recording switch
// are put back and the tape deleted when it ends; variables made in it must
// be gone by then.
class df1b2_test_calculation {
 public:
  explicit df1b2_test_calculation(int n, const df1b2_tape_sizes& sizes = default_main_tape_sizes());
  ~df1b2_test_calculation();
  df1b2_test_calculation(const df1b2_test_calculation&) = delete;
  df1b2_test_calculation& operator=(const df1b2_test_calculation&) = delete;

  adpool pool;

 private:
  df1b2_tape_sizes saved_sizes_;
};
