// Assignment and compound assignment of df1b2variables, and the records they
// append: "GV" (z = x), "JK" (z += x), "LC" (z -= x). Each record holds the
// header copies of x and z; only "GV" saves z's bar parts in pass 1 ("HT"),
// since it alone ends a life of z (the "YS" record before it saves z's
// tilde values). z += x and z -= x keep z alive, so their replay never
// clears a part of z.
#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"
#include "tape/main_tape.hpp"
#include "tape/saved_blocks.hpp"
#include "tape/tape_record.hpp"

using namespace df1b2_recording;

namespace {

// z = x
// dz/dx = 1
constexpr tape_record eq_record{"GV", header, header};  // x, z
// z += x, z -= x
// dz/dx = +1, -1
constexpr tape_record plus_eq_record{"JK", header, header};   // x, z
constexpr tape_record minus_eq_record{"LC", header, header};  // x, z

int nvar() { return df1b2variable::nvar; }

void read_pass1_eq_1() {
  const auto [x, z] = eq_record.read_backward();
  save_bars("HT", z);
  // One loop over the parts' elements: each part is a run of its own, so
  // element i of every run is taken in the order separate loops would.
  for (int i = 0; i < nvar(); ++i) {
    x.u_bar[i] += z.u_bar[i];
    x.u_dot_bar[i] += z.u_dot_bar[i];
    z.u_bar[i] = 0.0;
    z.u_dot_bar[i] = 0.0;
  }
}

void read_pass1_eq_2() {
  const auto [x, z] = eq_record.read_forward();
  pop_bars("HT");
  for (int i = 0; i < nvar(); ++i) {
    z.u_bar_tilde[i] = 0.0;
    z.u_dot_bar_tilde[i] = 0.0;
    z.u_bar_tilde[i] += x.u_bar_tilde[i];
    z.u_dot_bar_tilde[i] += x.u_dot_bar_tilde[i];
  }
}

void read_pass1_eq_3() {
  const auto [x, z] = eq_record.read_backward();
  *x.u_tilde += *z.u_tilde;
  *z.u_tilde = 0.0;
  for (int i = 0; i < nvar(); ++i) {
    x.u_dot_tilde[i] += z.u_dot_tilde[i];
    z.u_dot_tilde[i] = 0.0;
  }
}

void ad_read_pass1_eq() { replay_pass(read_pass1_eq_1, read_pass1_eq_2, read_pass1_eq_3); }

using compound_record = tape_record<tape_items::header_item, tape_items::header_item>;

// The passes of z += s x for s = +1 or -1.
template <int s>
void read_pass1_compound_1(const compound_record& record) {
  const auto [x, z] = record.read_backward();
  for (int i = 0; i < nvar(); ++i) {
    x.u_bar[i] += s * z.u_bar[i];
    x.u_dot_bar[i] += s * z.u_dot_bar[i];
  }
}

template <int s>
void read_pass1_compound_2(const compound_record& record) {
  const auto [x, z] = record.read_forward();
  for (int i = 0; i < nvar(); ++i) {
    z.u_bar_tilde[i] += s * x.u_bar_tilde[i];
    z.u_dot_bar_tilde[i] += s * x.u_dot_bar_tilde[i];
  }
}

template <int s>
void read_pass1_compound_3(const compound_record& record) {
  const auto [x, z] = record.read_backward();
  *x.u_tilde += s * *z.u_tilde;
  for (int i = 0; i < nvar(); ++i) x.u_dot_tilde[i] += s * z.u_dot_tilde[i];
}

void read_pass1_plus_eq_1() { read_pass1_compound_1<1>(plus_eq_record); }
void read_pass1_plus_eq_2() { read_pass1_compound_2<1>(plus_eq_record); }
void read_pass1_plus_eq_3() { read_pass1_compound_3<1>(plus_eq_record); }
void ad_read_pass1_plus_eq() { replay_pass(read_pass1_plus_eq_1, read_pass1_plus_eq_2, read_pass1_plus_eq_3); }

void read_pass1_minus_eq_1() { read_pass1_compound_1<-1>(minus_eq_record); }
void read_pass1_minus_eq_2() { read_pass1_compound_2<-1>(minus_eq_record); }
void read_pass1_minus_eq_3() { read_pass1_compound_3<-1>(minus_eq_record); }
void ad_read_pass1_minus_eq() { replay_pass(read_pass1_minus_eq_1, read_pass1_minus_eq_2, read_pass1_minus_eq_3); }

// z.u += s x.u and z.u_dot += s x.u_dot in place.
template <int s>
void add_into(df1b2variable& z, const df1b2variable& x) {
  *z.u += s * *x.u;
  for (int i = 0; i < nvar(); ++i) z.u_dot[i] += s * x.u_dot[i];
}

}  // namespace

int df1b2_gradlist::write_pass1_eq(const df1b2variable* x, df1b2variable* z) {
  eq_record.write(*this, ad_read_pass1_eq, *x, *z);
  return 0;
}

int df1b2_gradlist::write_pass1_pluseq(const df1b2variable* x, df1b2variable* z) {
  plus_eq_record.write(*this, ad_read_pass1_plus_eq, *x, *z);
  return 0;
}

int df1b2_gradlist::write_pass1_minuseq(const df1b2variable* x, df1b2variable* z) {
  minus_eq_record.write(*this, ad_read_pass1_minus_eq, *x, *z);
  return 0;
}

df1b2variable& df1b2variable::operator=(const df1b2variable& x) {
  // The same block (or both without one): nothing changes.
  if (ptr == x.ptr) return *this;
  if (ptr == nullptr) {
    // A variable made without a block takes a share of x's; its index word stays.
    share_block(x);
    return *this;
  }
  if (x.ptr == nullptr) {
    ad_fatal("df1b2variable::operator=: the source has no block\n", 1);
    return *this;
  }
  initialize();
  *u = *x.u;
  for (int i = 0; i < nvar; ++i) u_dot[i] += x.u_dot[i];
  if (df1b2_gradlist::no_derivatives) return *this;
  df1b2_gradlist& tape = recording_tape();
  tape.write_save_pass2_tilde_values(this);
  if (!df1b2_gradlist::no_derivatives) tape.write_pass1_eq(&x, this);
  return *this;
}

df1b2variable& df1b2variable::operator+=(const df1b2variable& x) {
  add_into<1>(*this, x);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_pluseq(&x, this);
  return *this;
}

df1b2variable& df1b2variable::operator-=(const df1b2variable& x) {
  add_into<-1>(*this, x);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_minuseq(&x, this);
  return *this;
}
