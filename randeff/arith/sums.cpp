// Sums and differences of df1b2variables and the sum of a constant and a
// variable, with their "TU" records. The partials are constants (+1, -1),
// so no pass needs a value of the operands and none saves a block.
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "tape/main_tape.hpp"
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

template <int pass, int s>
void replay_sum() {
  if constexpr (pass == 1) {
    const auto [x, y, z] = sum_record.read_backward();
    for (int i = 0; i < nvar(); ++i) x.u_bar[i] += z.u_bar[i];
    for (int i = 0; i < nvar(); ++i) y.u_bar[i] += s * z.u_bar[i];
    for (int i = 0; i < nvar(); ++i) x.u_dot_bar[i] += z.u_dot_bar[i];
    for (int i = 0; i < nvar(); ++i) y.u_dot_bar[i] += s * z.u_dot_bar[i];
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar[i] = 0.0;
      z.u_dot_bar[i] = 0.0;
    }
  } else if constexpr (pass == 2) {
    const auto [x, y, z] = sum_record.read_forward();
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar_tilde[i] = x.u_bar_tilde[i] + s * y.u_bar_tilde[i];
      z.u_dot_bar_tilde[i] = x.u_dot_bar_tilde[i] + s * y.u_dot_bar_tilde[i];
    }
  } else {
    const auto [x, y, z] = sum_record.read_backward();
    *x.u_tilde += *z.u_tilde;
    *y.u_tilde += s * *z.u_tilde;
    for (int i = 0; i < nvar(); ++i) {
      x.u_dot_tilde[i] += z.u_dot_tilde[i];
      y.u_dot_tilde[i] += s * z.u_dot_tilde[i];
    }
    *z.u_tilde = 0.0;
    for (int i = 0; i < nvar(); ++i) z.u_dot_tilde[i] = 0.0;
  }
}

void ad_read_pass2_sum() { replay_pass(replay_sum<1, 1>, replay_sum<2, 1>, replay_sum<3, 1>); }
void ad_read_pass2_minus() { replay_pass(replay_sum<1, -1>, replay_sum<2, -1>, replay_sum<3, -1>); }

template <int pass>
void replay_constant_sum() {
  if constexpr (pass == 1) {
    const auto [x, z] = constant_sum_record.read_backward();
    for (int i = 0; i < nvar(); ++i) {
      x.u_bar[i] += z.u_bar[i];
      x.u_dot_bar[i] += z.u_dot_bar[i];
      z.u_bar[i] = 0.0;
      z.u_dot_bar[i] = 0.0;
    }
  } else if constexpr (pass == 2) {
    const auto [x, z] = constant_sum_record.read_forward();
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar_tilde[i] = x.u_bar_tilde[i];
      z.u_dot_bar_tilde[i] = x.u_dot_bar_tilde[i];
    }
  } else {
    const auto [x, z] = constant_sum_record.read_backward();
    *x.u_tilde += *z.u_tilde;
    for (int i = 0; i < nvar(); ++i) x.u_dot_tilde[i] += z.u_dot_tilde[i];
    *z.u_tilde = 0.0;
    for (int i = 0; i < nvar(); ++i) z.u_dot_tilde[i] = 0.0;
  }
}

void ad_read_pass2_sumc() {
  replay_pass(replay_constant_sum<1>, replay_constant_sum<2>, replay_constant_sum<3>);
}

// z.u = x.u + s y.u, z.u_dot = x.u_dot + s y.u_dot.
template <int s>
df1b2variable combine(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z;
  *z.u = *x.u + s * *y.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i] + s * y.u_dot[i];
  return z;
}

}  // namespace

int df1b2_gradlist::write_pass1_sum(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz) {
  sum_record.write(*this, ad_read_pass2_sum, *px, *py, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_minus(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz) {
  sum_record.write(*this, ad_read_pass2_minus, *px, *py, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_sum(double, const df1b2variable* px, df1b2variable* pz) {
  constant_sum_record.write(*this, ad_read_pass2_sumc, *px, *pz);
  return 0;
}

df1b2variable operator+(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z = combine<1>(x, y);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_sum(&x, &y, &z);
  return z;
}

df1b2variable operator-(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z = combine<-1>(x, y);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_minus(&x, &y, &z);
  return z;
}

df1b2variable operator+(double c, const df1b2variable& x) {
  df1b2variable z;
  *z.u = c + *x.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = x.u_dot[i];
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_sum(c, &x, &z);
  return z;
}

df1b2variable operator+(const df1b2variable& x, double c) { return c + x; }
