// The three passes of a record z = f(v_1, ..., v_K), K = 1, 2 or 3, whose
// first, second and third partials at the recorded point are known: from
// the record itself (explicit partials) or from a function object the
// reader calls. Every such record's readers restore their fields and hand
// them here, so one set of loops serves them all. The operands' first
// derivatives are those saved in the record; operands may be one variable
// twice (each role then adds its share), the result never is an operand.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "tape/saved_blocks.hpp"
#include "tape/tape_record.hpp"

namespace df1b2_recording {

// f_a, f_ab and f_abc, symmetric in their indices.
template <int K>
struct symmetric_partials {
  double d1[K];
  double d2[K][K];
  double d3[K][K][K];
};

// The partials from p[0..) in record order: the K first partials, then the
// second for a <= b and the third for a <= b <= c, both lexicographically
// (for two operands f_x, f_y, f_xx, f_xy, f_yy, f_xxx, f_xxy, f_xyy, f_yyy).
template <int K, class Doubles>
symmetric_partials<K> unpack_partials(const Doubles& p) {
  symmetric_partials<K> f;
  int n = 0;
  for (int a = 0; a < K; ++a) f.d1[a] = p[n++];
  for (int a = 0; a < K; ++a) {
    for (int b = a; b < K; ++b) f.d2[a][b] = f.d2[b][a] = p[n++];
  }
  for (int a = 0; a < K; ++a) {
    for (int b = a; b < K; ++b) {
      for (int c = b; c < K; ++c) {
        const double d = p[n++];
        f.d3[a][b][c] = f.d3[a][c][b] = f.d3[b][a][c] = d;
        f.d3[b][c][a] = f.d3[c][a][b] = f.d3[c][b][a] = d;
      }
    }
  }
  return f;
}

// The parts of the operands as the record holds them.
template <int K>
struct recorded_operands {
  df1b2_header v[K];
  saved_doubles dot[K];  // u_dot at recording time
};

// Pass 1: z's bar parts saved as block id, then passed to the operands:
// v_a.u_bar += f_a z.u_bar + sum_b f_ab v_b.u_dot z.u_dot_bar,
// v_a.u_dot_bar += f_a z.u_dot_bar; z's bar parts cleared.
template <int K>
[[gnu::always_inline]] inline void partials_pass1(const recorded_operands<K>& x, const df1b2_header& z,
                                                  const symmetric_partials<K>& f, const char* id) {
  save_bars(id, z);
  const int n = df1b2variable::nvar;
  for (int j = 0; j < n; ++j) {
    const double zb = z.u_bar[j];
    const double zdb = z.u_dot_bar[j];
    double dot[K];
    for (int b = 0; b < K; ++b) dot[b] = x.dot[b][j];
    for (int a = 0; a < K; ++a) {
      double s = 0.0;
      for (int b = 0; b < K; ++b) s += f.d2[a][b] * dot[b];
      x.v[a].u_bar[j] += f.d1[a] * zb + s * zdb;
      x.v[a].u_dot_bar[j] += f.d1[a] * zdb;
    }
    z.u_bar[j] = 0.0;
    z.u_dot_bar[j] = 0.0;
  }
}

// Pass 2, with Zb, Zdb z's bar parts saved by pass 1 (block id):
// z.u_bar_tilde = sum_a f_a v_a.u_bar_tilde,
// z.u_dot_bar_tilde = sum_a f_a v_a.u_dot_bar_tilde + sum_ab f_ab v_b.u_dot v_a.u_bar_tilde,
// v_a.u_tilde += sum_j [sum_b f_ab (Zb v_b.u_bar_tilde + Zdb v_b.u_dot_bar_tilde)
//                       + sum_bc f_abc v_c.u_dot Zdb v_b.u_bar_tilde],
// v_a.u_dot_tilde += sum_b f_ab Zdb v_b.u_bar_tilde.
template <int K>
[[gnu::always_inline]] inline void partials_pass2(const recorded_operands<K>& x, const df1b2_header& z,
                                                  const symmetric_partials<K>& f, const char* id) {
  const saved_bars saved = pop_bars(id);
  const int n = df1b2variable::nvar;
  double tilde[K] = {};
  for (int j = 0; j < n; ++j) {
    const double zb = saved.u_bar[j];
    const double zdb = saved.u_dot_bar[j];
    double dot[K];
    double bt[K];
    double dbt[K];
    for (int a = 0; a < K; ++a) {
      dot[a] = x.dot[a][j];
      bt[a] = x.v[a].u_bar_tilde[j];
      dbt[a] = x.v[a].u_dot_bar_tilde[j];
    }
    double z_bt = 0.0;
    double z_dbt = 0.0;
    for (int a = 0; a < K; ++a) {
      z_bt += f.d1[a] * bt[a];
      z_dbt += f.d1[a] * dbt[a];
      double second = 0.0;  // sum_b f_ab (Zb bt_b + Zdb dbt_b)
      double dot_tilde = 0.0;
      double third = 0.0;
      for (int b = 0; b < K; ++b) {
        z_dbt += f.d2[a][b] * dot[b] * bt[a];
        second += f.d2[a][b] * (zb * bt[b] + zdb * dbt[b]);
        dot_tilde += f.d2[a][b] * bt[b];
        double s = 0.0;
        for (int c = 0; c < K; ++c) s += f.d3[a][b][c] * dot[c];
        third += s * bt[b];
      }
      tilde[a] += second + zdb * third;
      x.v[a].u_dot_tilde[j] += zdb * dot_tilde;
    }
    z.u_bar_tilde[j] = z_bt;
    z.u_dot_bar_tilde[j] = z_dbt;
  }
  for (int a = 0; a < K; ++a) *x.v[a].u_tilde += tilde[a];
}

// Pass 3: v_a.u_tilde += f_a z.u_tilde + sum_j sum_b f_ab v_b.u_dot z.u_dot_tilde,
// v_a.u_dot_tilde += f_a z.u_dot_tilde; z's tilde parts cleared.
template <int K>
[[gnu::always_inline]] inline void partials_pass3(const recorded_operands<K>& x, const df1b2_header& z,
                                                  const symmetric_partials<K>& f) {
  const int n = df1b2variable::nvar;
  double tilde[K];
  for (int a = 0; a < K; ++a) tilde[a] = f.d1[a] * *z.u_tilde;
  for (int j = 0; j < n; ++j) {
    const double zdt = z.u_dot_tilde[j];
    double dot[K];
    for (int b = 0; b < K; ++b) dot[b] = x.dot[b][j];
    for (int a = 0; a < K; ++a) {
      double s = 0.0;
      for (int b = 0; b < K; ++b) s += f.d2[a][b] * dot[b];
      tilde[a] += s * zdt;
      x.v[a].u_dot_tilde[j] += f.d1[a] * zdt;
    }
    z.u_dot_tilde[j] = 0.0;
  }
  *z.u_tilde = 0.0;
  for (int a = 0; a < K; ++a) *x.v[a].u_tilde += tilde[a];
}

// Pass `pass` of a record with partials f whose pass 1 saves block id.
// The passes are inlined into each reader: as calls, the operands and the
// partials went through memory to them, which cost a pass more than its
// arithmetic for the few derivatives (nvar) of a separable call.
template <int pass, int K>
[[gnu::always_inline]] inline void partials_pass(const recorded_operands<K>& x, const df1b2_header& z,
                                                 const symmetric_partials<K>& f, const char* id) {
  if constexpr (pass == 1) {
    partials_pass1(x, z, f, id);
  } else if constexpr (pass == 2) {
    partials_pass2(x, z, f, id);
  } else {
    partials_pass3(x, z, f);
  }
}

}  // namespace df1b2_recording
