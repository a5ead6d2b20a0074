// Sums and differences of df1b2variables and the sum of a constant and a
// variable, with their "TU" records. The partials are constants (+1, -1),
// so no pass needs a value of the operands and none saves a block. The
// operators' results are started by their records (tape/result_start.hpp);
// the tape's writers serve results that "AZ" started.
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "tape/main_tape.hpp"
#include "tape/result_start.hpp"
#include "tape/tape_record.hpp"

using namespace df1b2_recording;

namespace {

// z = x + s y, s = +1 or -1
// dz/dx = 1, dz/dy = s
constexpr tape_record sum_record{"TU", header, header, header};  // x, y, z
// z = c + x
// dz/dx = 1
constexpr tape_record constant_sum_record{"TU", header, header};  // x, z

int nvar() { return df1b2variable::nvar; }

template <int pass, int s, bool starts>
void replay_sum() {
  const auto [x, y, z] = read_record<pass>(sum_record);
  before_result_pass<starts, pass>(z);
  // Each part is a run of its own, so one loop takes element i of every run
  // in the order separate loops would (x and y may be one variable).
  if constexpr (pass == 1) {
    for (int i = 0; i < nvar(); ++i) {
      x.u_bar[i] += z.u_bar[i];
      y.u_bar[i] += s * z.u_bar[i];
      x.u_dot_bar[i] += z.u_dot_bar[i];
      y.u_dot_bar[i] += s * z.u_dot_bar[i];
      z.u_bar[i] = 0.0;
      z.u_dot_bar[i] = 0.0;
    }
  } else if constexpr (pass == 2) {
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar_tilde[i] = x.u_bar_tilde[i] + s * y.u_bar_tilde[i];
      z.u_dot_bar_tilde[i] = x.u_dot_bar_tilde[i] + s * y.u_dot_bar_tilde[i];
    }
  } else {
    *x.u_tilde += *z.u_tilde;
    *y.u_tilde += s * *z.u_tilde;
    *z.u_tilde = 0.0;
    for (int i = 0; i < nvar(); ++i) {
      x.u_dot_tilde[i] += z.u_dot_tilde[i];
      y.u_dot_tilde[i] += s * z.u_dot_tilde[i];
      z.u_dot_tilde[i] = 0.0;
    }
  }
  after_result_pass<starts, pass>(z);
}

// Readers of z = x + s y; with starts, the record also starts z.
template <int s, bool starts>
void ad_read_sum() {
  replay_pass(replay_sum<1, s, starts>, replay_sum<2, s, starts>, replay_sum<3, s, starts>);
}

template <int pass, bool starts>
void replay_constant_sum() {
  const auto [x, z] = read_record<pass>(constant_sum_record);
  before_result_pass<starts, pass>(z);
  if constexpr (pass == 1) {
    for (int i = 0; i < nvar(); ++i) {
      x.u_bar[i] += z.u_bar[i];
      x.u_dot_bar[i] += z.u_dot_bar[i];
      z.u_bar[i] = 0.0;
      z.u_dot_bar[i] = 0.0;
    }
  } else if constexpr (pass == 2) {
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar_tilde[i] = x.u_bar_tilde[i];
      z.u_dot_bar_tilde[i] = x.u_dot_bar_tilde[i];
    }
  } else {
    *x.u_tilde += *z.u_tilde;
    *z.u_tilde = 0.0;
    for (int i = 0; i < nvar(); ++i) {
      x.u_dot_tilde[i] += z.u_dot_tilde[i];
      z.u_dot_tilde[i] = 0.0;
    }
  }
  after_result_pass<starts, pass>(z);
}

template <bool starts>
void ad_read_constant_sum() {
  replay_pass(replay_constant_sum<1, starts>, replay_constant_sum<2, starts>, replay_constant_sum<3, starts>);
}

// z.u = x.u + s y.u, z.u_dot = x.u_dot + s y.u_dot.
// Recorded unless derivatives are off, the record starting z.
template <int s>
df1b2variable combine(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z{started_by_its_record{}};
  *z.u = *x.u + s * *y.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i] + s * y.u_dot[i];
  if (!df1b2_gradlist::no_derivatives) sum_record.write(recording_tape(), ad_read_sum<s, true>, x, y, z);
  return z;
}

}  // namespace

int df1b2_gradlist::write_pass1_sum(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz) {
  sum_record.write(*this, ad_read_sum<1, false>, *px, *py, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_minus(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz) {
  sum_record.write(*this, ad_read_sum<-1, false>, *px, *py, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_sum(double, const df1b2variable* px, df1b2variable* pz) {
  constant_sum_record.write(*this, ad_read_constant_sum<false>, *px, *pz);
  return 0;
}

df1b2variable operator+(const df1b2variable& x, const df1b2variable& y) { return combine<1>(x, y); }

df1b2variable operator-(const df1b2variable& x, const df1b2variable& y) { return combine<-1>(x, y); }

df1b2variable operator+(double c, const df1b2variable& x) {
  df1b2variable z{started_by_its_record{}};
  *z.u = c + *x.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i];
  if (!df1b2_gradlist::no_derivatives) constant_sum_record.write(recording_tape(), ad_read_constant_sum<true>, x, z);
  return z;
}

df1b2variable operator+(const df1b2variable& x, double c) { return c + x; }
