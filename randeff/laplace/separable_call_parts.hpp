// The parts of one recorded separable call that every pass over it reads:
// its local parameters split into random and fixed effects, the first
// replay pass and the emptying of its tape, and its gradient, Hessian block
// and cross block after pass 1 (as containers, or by rows into room the
// caller keeps), and the derivative of a weighted sum of its Hessian block
// by its fixed effects (see separable_passes.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "df1b2/df1b2variable.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "laplace/funnel_init_var.hpp"
#include "linalg/linear_solve.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/replay_passes.hpp"

namespace separable_call_parts {

// 1/2 log 2 pi.
inline constexpr double half_log_two_pi = 0.9189385332046724;

// A call's local parameters of one kind, as rows of plist numbered from 1.
struct local_rows {
  std::vector<int> rows;
  int operator()(int a) const { return rows[static_cast<std::size_t>(a - 1)]; }
};

// The call's local parameters split into random (global number above nf)
// and fixed ones (1..nf), as rows of plist.
struct call_split {
  local_rows r;  // 1..m
  local_rows s;  // 1..p
  int m = 0;
  int p = 0;
};

// The current call's split. Its passes read it one call at a time, so one
// split serves every call, its lists keeping their room.
inline const call_split& split_call(int nf) {
  static call_split c;
  const int n = funnel_init_var::num_active_parameters;
  // A call whose arguments are all constants in this pass (a call of fixed
  // effects alone in a Newton pass) has no parameter list.
  const imatrix* const plist = n > 0 ? funnel_init_var::plist : nullptr;
  c.r.rows.clear();
  c.s.rows.clear();
  for (int k = 1; k <= n; ++k) {
    const int g = (*plist)(k, 1);
    if (g > nf) c.r.rows.push_back(k);
    if (g > 0 && g <= nf) c.s.rows.push_back(k);
  }
  c.m = static_cast<int>(c.r.rows.size());
  c.p = static_cast<int>(c.s.rows.size());
  return c;
}

inline int global_of(int k) { return (*funnel_init_var::plist)(k, 1); }
// The part of a parameter's direction in each variable's parts; the fixed
// effects of a block-diagonal Hessian's call are leaves and have none.
inline int slot_of(int k) { return (*funnel_init_var::plist)(k, 2) - 1; }
inline init_df1b2variable& local_of(int k) { return (*funnel_init_var::py)(k); }

inline void run_pass(int pass) {
  df1b2variable::passnumber = pass;
  df1b2_gradcalc1();
}

// Pass 1 over the call's tape.
inline void first_pass(const df1b2variable& f) {
  set_dependent_variable(f);
  df1b2_gradlist::set_no_derivatives();
  run_pass(1);
}

// Pass 1 alone, for a Hessian block and gradient: what passes 2 and 3 would
// need of it is not saved.
inline void hessian_pass(const df1b2variable& f) {
  if (f1b2gradlist != nullptr) f1b2gradlist->bars_kept_for_pass2 = 0;
  first_pass(f);
}

// Step T: the tape emptied for the next call.
inline void empty_tape() {
  if (f1b2gradlist != nullptr) clear_tape(*f1b2gradlist);
  df1b2variable::passnumber = 0;
}

inline double hessian_entry(const call_split& c, int a, int b) {
  return local_of(c.r(a)).u_bar[slot_of(c.r(b))];
}

inline dmatrix hessian_block(const call_split& c) {
  dmatrix H(1, c.m, 1, c.m);
  for (int a = 1; a <= c.m; ++a) {
    for (int b = 1; b <= c.m; ++b) H(a, b) = hessian_entry(c, a, b);
  }
  return H;
}

// The same block by rows into H (m x m).
inline void hessian_block(const call_split& c, double* H) {
  for (int a = 1; a <= c.m; ++a) {
    for (int b = 1; b <= c.m; ++b) *H++ = hessian_entry(c, a, b);
  }
}

// D(a, b) = d2f / du_a dx_b: x_b's u_bar in u_a's direction, whether x_b
// has a direction of its own or not.
inline double cross_derivative(const call_split& c, int a, int b) {
  return local_of(c.s(b)).u_bar[slot_of(c.r(a))];
}

inline dmatrix cross_block(const call_split& c) {
  dmatrix D(1, c.m, 1, c.p);
  for (int a = 1; a <= c.m; ++a) {
    for (int b = 1; b <= c.p; ++b) D(a, b) = cross_derivative(c, a, b);
  }
  return D;
}

// The same block by rows into D (m x p).
inline void cross_block(const call_split& c, double* D) {
  for (int a = 1; a <= c.m; ++a) {
    for (int b = 1; b <= c.p; ++b) *D++ = cross_derivative(c, a, b);
  }
}

// g_u from f's first derivatives in the random effects' directions.
inline double random_derivative(const df1b2variable& f, const call_split& c, int a) {
  return f.u_dot[slot_of(c.r(a))];
}

// g_x from the reverse sweep of pass 1, which leaves df/dx_b in the leaf's
// u_dot_bar (f's u_dot_bar is seeded 1 in every direction; there is always
// at least one).
inline double fixed_derivative(const call_split& c, int b) { return local_of(c.s(b)).u_dot_bar[0]; }

// Passes 2 and 3 with the bar-tilde parts seeded with S(a, b) (a, b from 1):
// they leave the partial of sum_ab S(a, b) H(a, b) by each local parameter
// in its u_tilde, read by seeded_partial.
template <class Seeds>
void seeded_passes(const call_split& c, const Seeds& S) {
  for (int a = 1; a <= c.m; ++a) {
    for (int b = 1; b <= c.m; ++b) local_of(c.r(a)).u_bar_tilde[slot_of(c.r(b))] = S(a, b);
  }
  run_pass(2);
  run_pass(3);
}

inline double seeded_partial(int k) { return *local_of(k).u_tilde; }

// The derivative by the call's fixed effects s(1..p) of sum_ab S(a, b) H(a, b),
// the mode's dependence on them included: d uhat / dx = -H^-1 D.
inline dvector seeded_block_gradient(const call_split& c, const dmatrix& S, const dmatrix& H,
                              const dmatrix& D) {
  seeded_passes(c, [&S](int a, int b) { return S(a, b); });
  dvector gu(1, c.m);
  dvector gx(1, c.p);
  for (int a = 1; a <= c.m; ++a) gu(a) = seeded_partial(c.r(a));
  for (int b = 1; b <= c.p; ++b) gx(b) = seeded_partial(c.s(b));
  if (c.p > 0) gx -= solve(H, gu) * D;
  return gx;
}

}  // namespace separable_call_parts
