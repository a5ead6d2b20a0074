// Products of df1b2variables, products by constants on either side, the
// quotient by a constant and the absolute value, with their "DL" records.
// The product record keeps both operands' values and first derivatives,
// which its passes need; the constant records keep the operand's too,
// though their passes use only c. Every pass 1 saves z's bar parts ("QK").
// The operators' results are started by their records
// (tape/result_start.hpp); the tape's writers serve results that "AZ"
// started.
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "tape/main_tape.hpp"
#include "tape/result_start.hpp"
#include "tape/saved_blocks.hpp"
#include "tape/tape_record.hpp"

using namespace df1b2_recording;

namespace {

// z = x y
// dz/dx = y, dz/dy = x, d2z/dxdy = 1
constexpr tape_record product_record{"DL", header, header, header, number, number, derivatives, derivatives};
// x, y, z, x.u, y.u, x.u_dot, y.u_dot

// z = c x and z = x c
// dz/dx = c
constexpr tape_record constant_first_record{"DL", number, header, header, number, derivatives};  // c, x, z, x.u, x.u_dot
constexpr tape_record constant_second_record{"DL", header, number, header, number, derivatives};  // x, c, z, ...

int nvar() { return df1b2variable::nvar; }

void read_pass2_1_prod() {
  const auto [x, y, z, xu, yu, xd, yd] = product_record.read_backward();
  save_bars("QK", z);
  for (int i = 0; i < nvar(); ++i) {
    const double zb = z.u_bar[i];
    const double zdb = z.u_dot_bar[i];
    x.u_bar[i] += yu * zb + yd[i] * zdb;
    y.u_bar[i] += xu * zb + xd[i] * zdb;
    x.u_dot_bar[i] += yu * zdb;
    y.u_dot_bar[i] += xu * zdb;
    z.u_bar[i] = 0.0;
    z.u_dot_bar[i] = 0.0;
  }
}

template <bool starts>
void read_pass2_2_prod() {
  const auto [x, y, z, xu, yu, xd, yd] = product_record.read_forward();
  before_result_pass<starts, 2>(z);
  const saved_bars saved = pop_bars("QK");
  double x_tilde = 0.0;
  double y_tilde = 0.0;
  for (int i = 0; i < nvar(); ++i) {
    const double zb = saved.u_bar[i];
    const double zdb = saved.u_dot_bar[i];
    const double xbt = x.u_bar_tilde[i];
    const double xdbt = x.u_dot_bar_tilde[i];
    const double ybt = y.u_bar_tilde[i];
    const double ydbt = y.u_dot_bar_tilde[i];
    z.u_bar_tilde[i] = yu * xbt + xu * ybt;
    z.u_dot_bar_tilde[i] = yu * xdbt + xu * ydbt + yd[i] * xbt + xd[i] * ybt;
    y_tilde += zb * xbt + zdb * xdbt;
    x_tilde += zb * ybt + zdb * ydbt;
    y.u_dot_tilde[i] += zdb * xbt;
    x.u_dot_tilde[i] += zdb * ybt;
  }
  *x.u_tilde += x_tilde;
  *y.u_tilde += y_tilde;
}

template <bool starts>
void read_pass2_3_prod() {
  const auto [x, y, z, xu, yu, xd, yd] = product_record.read_backward();
  const double zt = *z.u_tilde;
  double x_tilde = yu * zt;
  double y_tilde = xu * zt;
  for (int i = 0; i < nvar(); ++i) {
    const double zdt = z.u_dot_tilde[i];
    y_tilde += xd[i] * zdt;
    x_tilde += yd[i] * zdt;
    x.u_dot_tilde[i] += yu * zdt;
    y.u_dot_tilde[i] += xu * zdt;
    z.u_dot_tilde[i] = 0.0;
  }
  *z.u_tilde = 0.0;
  *x.u_tilde += x_tilde;
  *y.u_tilde += y_tilde;
  after_result_pass<starts, 3>(z);
}

// Readers of z = x y; with starts, the record also starts z.
template <bool starts>
void ad_read_product() {
  replay_pass(read_pass2_1_prod, read_pass2_2_prod<starts>, read_pass2_3_prod<starts>);
}

// The passes of z = c x for either placement of c in the record. Inlined
// into both readers, so the headers are not stored to be passed.
template <int pass, bool starts>
[[gnu::always_inline]] inline void replay_constant_product(double c, const df1b2_header& x,
                                                           const df1b2_header& z) {
  before_result_pass<starts, pass>(z);
  if constexpr (pass == 1) {
    save_bars("QK", z);
    for (int i = 0; i < nvar(); ++i) {
      x.u_bar[i] += c * z.u_bar[i];
      x.u_dot_bar[i] += c * z.u_dot_bar[i];
      z.u_bar[i] = 0.0;
      z.u_dot_bar[i] = 0.0;
    }
  } else if constexpr (pass == 2) {
    pop_bars("QK");
    for (int i = 0; i < nvar(); ++i) {
      z.u_bar_tilde[i] = c * x.u_bar_tilde[i];
      z.u_dot_bar_tilde[i] = c * x.u_dot_bar_tilde[i];
    }
  } else {
    *x.u_tilde += c * *z.u_tilde;
    for (int i = 0; i < nvar(); ++i) {
      x.u_dot_tilde[i] += c * z.u_dot_tilde[i];
      z.u_dot_tilde[i] = 0.0;
    }
    *z.u_tilde = 0.0;
  }
  after_result_pass<starts, pass>(z);
}

template <int pass, bool starts>
void replay_constant_first() {
  const auto [c, x, z, xu, xd] = read_record<pass>(constant_first_record);
  replay_constant_product<pass, starts>(c, x, z);
}
template <bool starts>
void ad_read_constant_first() {
  replay_pass(replay_constant_first<1, starts>, replay_constant_first<2, starts>, replay_constant_first<3, starts>);
}

template <int pass, bool starts>
void replay_constant_second() {
  const auto [x, c, z, xu, xd] = read_record<pass>(constant_second_record);
  replay_constant_product<pass, starts>(c, x, z);
}
template <bool starts>
void ad_read_constant_second() {
  replay_pass(replay_constant_second<1, starts>, replay_constant_second<2, starts>,
              replay_constant_second<3, starts>);
}

// The records of z = x y, c x and x c with the reader the writer chose: the
// tape's writers record results that "AZ" started, the operators results
// their records start.
void write_product(df1b2_gradlist& t, void (*reader)(), const df1b2variable& x, const df1b2variable& y,
                   const df1b2variable& z) {
  product_record.write(t, reader, x, y, z, *x.u, *y.u, x.u_dot, y.u_dot);
}
void write_constant_first(df1b2_gradlist& t, void (*reader)(), double c, const df1b2variable& x,
                          const df1b2variable& z) {
  constant_first_record.write(t, reader, c, x, z, *x.u, x.u_dot);
}
void write_constant_second(df1b2_gradlist& t, void (*reader)(), const df1b2variable& x, double c,
                           const df1b2variable& z) {
  constant_second_record.write(t, reader, x, c, z, *x.u, x.u_dot);
}

// z.u = c x.u, z.u_dot = c x.u_dot, z to be started by its record.
df1b2variable scaled(double c, const df1b2variable& x) {
  df1b2variable z{started_by_its_record{}};
  *z.u = c * *x.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = c * x.u_dot[i];
  return z;
}

}  // namespace

int df1b2_gradlist::write_pass1_prod(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz) {
  write_product(*this, ad_read_product<false>, *px, *py, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_prod(double c, const df1b2variable* px, df1b2variable* pz) {
  write_constant_first(*this, ad_read_constant_first<false>, c, *px, *pz);
  return 0;
}

int df1b2_gradlist::write_pass1_prod(const df1b2variable* px, double c, df1b2variable* pz) {
  write_constant_second(*this, ad_read_constant_second<false>, *px, c, *pz);
  return 0;
}

df1b2variable operator*(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z{started_by_its_record{}};
  const double xu = *x.u;
  const double yu = *y.u;
  *z.u = xu * yu;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] = yu * x.u_dot[i] + xu * y.u_dot[i];
  if (!df1b2_gradlist::no_derivatives) write_product(recording_tape(), ad_read_product<true>, x, y, z);
  return z;
}

df1b2variable operator*(double c, const df1b2variable& x) {
  df1b2variable z = scaled(c, x);
  if (!df1b2_gradlist::no_derivatives) {
    write_constant_first(recording_tape(), ad_read_constant_first<true>, c, x, z);
  }
  return z;
}

df1b2variable operator*(const df1b2variable& x, double c) {
  df1b2variable z = scaled(c, x);
  if (!df1b2_gradlist::no_derivatives) {
    write_constant_second(recording_tape(), ad_read_constant_second<true>, x, c, z);
  }
  return z;
}

df1b2variable operator/(const df1b2variable& x, double c) { return x * (1.0 / c); }

df1b2variable fabs(const df1b2variable& x) {
  if (*x.u >= 0.0) return x;
  return -1.0 * x;
}

df1b2variable operator-(const df1b2variable& x) { return -1.0 * x; }

df1b2variable& df1b2variable::operator*=(const df1b2variable& x) { return *this = *this * x; }
