// The local tester and its record.
//
// Record "DL", header copies of x, y and the result z, the values x.u, y.u,
// z.u, the main nvar n and the local count m, the first derivatives of x, y
// and z (n doubles each), "EL".
#include "local/local_tester.hpp"

#include <cstring>

#include "arith/elementary_functions.hpp"
#include "arith/partial_derivative_passes.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "engine/unit_pool.hpp"
#include "tape/main_tape.hpp"
#include "tape/replay_passes.hpp"
#include "tape/tape_record.hpp"

using namespace df1b2_recording;

namespace {

// The record's closing identifier, checked where a reader meets it.
struct end_identifier_item {
  using restored = int;
  static int bytes(int) { return 2; }
  static char* put(char* p, int) {
    std::memcpy(p, "EL", 2);
    return p + 2;
  }
  static restored take(test_smartlist& list) {
    checkidentiferstring("EL", list);
    return 0;
  }
};
constexpr end_identifier_item end_identifier{};

// z = (2.5 + (x + 2 y))^2
// dz/dx = 2 t, dz/dy = 4 t with t = 2.5 + x + 2 y
constexpr tape_record local_tester_record{"DL", header, header, header, number, number, number, integer,
                                          integer, derivatives, derivatives, derivatives, end_identifier};

template <class T>
df1b2variable tester_function(const T& x, const T& y) {
  return square(2.5 + (x + 2.0 * y));
}

// The local function's partials at (xu, yu), from local calculations on the
// local tape: pass 1 gives the first and second, and passes 2 and 3 seeded
// with one Hessian entry each give that entry's derivatives. The replay
// state of the main calculation (tape, pool, pass, recording) is kept.
symmetric_partials<2> local_partials(double xu, double yu) {
  const int pass = df1b2variable::passnumber;
  const int recording_was_off = df1b2_gradlist::no_derivatives;
  df1b2_gradlist* main = f1b2gradlist;
  df1b2variable::save_adpool_pointer();
  df1b2_gradlist& tape = local_tape();
  f1b2gradlist = &tape;
  // A pool of its own: the main replay still reads blocks that its variables
  // gave back to their pool, so those must not be handed out again here.
  static adpool replay_pool;
  df1b2variable::pool = &replay_pool;
  df1b2variable::nvar = 2;
  df1b2variable::set_blocksize();

  symmetric_partials<2> f{};
  // The Hessian entry seeded in each run: (0,0), (0,1), (1,1).
  const int seeds[3][2] = {{0, 0}, {0, 1}, {1, 1}};
  for (const auto& s : seeds) {
    clear_tape(tape);
    // The independents carry no record of their start.
    df1b2_gradlist::set_no_derivatives();
    local_init_pass1_df1b2variable lx(xu, nullptr);
    local_init_pass1_df1b2variable ly(yu, nullptr);
    lx.allocate();
    ly.allocate();
    local_init_pass1_var::set_dot_all();
    df1b2_gradlist::set_yes_derivatives();
    const df1b2variable r = tester_function(static_cast<const df1b2variable&>(lx),
                                            static_cast<const df1b2variable&>(ly));
    set_dependent_variable(r);
    df1b2_gradlist::set_no_derivatives();
    df1b2variable::passnumber = 1;
    df1b2_gradcalc1();
    df1b2variable* v[2] = {&lx, &ly};
    for (int a = 0; a < 2; ++a) {
      f.d1[a] = r.u_dot[a];
      for (int b = 0; b < 2; ++b) f.d2[a][b] = v[a]->u_bar[b];
    }
    v[s[0]]->u_bar_tilde[s[1]] = 1.0;
    df1b2variable::passnumber = 2;
    df1b2_gradcalc1();
    df1b2variable::passnumber = 3;
    df1b2_gradcalc1();
    for (int c = 0; c < 2; ++c) {
      const double t = *v[c]->u_tilde;
      const int i = s[0];
      const int j = s[1];
      f.d3[i][j][c] = f.d3[i][c][j] = f.d3[j][i][c] = t;
      f.d3[j][c][i] = f.d3[c][i][j] = f.d3[c][j][i] = t;
    }
    local_init_pass1_var::num_vars = 0;
  }
  clear_tape(tape);

  df1b2variable::restore_adpool_pointer();
  f1b2gradlist = main;
  df1b2variable::passnumber = pass;
  df1b2_gradlist::no_derivatives = recording_was_off;
  return f;
}

template <int pass>
void read_local_tester() {
  const auto [x, y, z, xu, yu, zu, n, m, xdot, ydot, zdot, end] = read_record<pass>(local_tester_record);
  static_cast<void>(zu);
  static_cast<void>(n);
  static_cast<void>(m);
  static_cast<void>(zdot);
  static_cast<void>(end);
  const recorded_operands<2> operands{{x, y}, {xdot, ydot}};
  const symmetric_partials<2> f = local_partials(xu, yu);
  if constexpr (pass == 1) partials_pass1(operands, z, f, "LX");
  if constexpr (pass == 2) partials_pass2(operands, z, f, "LX");
  if constexpr (pass == 3) partials_pass3(operands, z, f);
}

void ad_read_xxx() { replay_pass(read_local_tester<1>, read_local_tester<2>, read_local_tester<3>); }

}  // namespace

df1b2variable plocal_tester(int, const df1b2variable& x, const df1b2variable& y) {
  df1b2variable r;
  r = tester_function(x, y);
  return r;
}

df1b2variable local_tester(int, local_init_df1b2variable x, local_init_df1b2variable y) {
  local_dep_df1b2variable d;
  df1b2_gradlist::set_no_derivatives();
  x.add_to_list();
  y.add_to_list();
  local_init_var::allocate_all();
  local_dep_var::allocate_all();
  const int m = local_init_var::num_active_parameters;
  d = tester_function(static_cast<const df1b2variable&>(x), static_cast<const df1b2variable&>(y));
  local_init_var::end_local_calculations();
  if (!df1b2_gradlist::no_derivatives) {
    const df1b2variable& xm = *x.main_variable;
    const df1b2variable& ym = *y.main_variable;
    const df1b2variable& z = *d.p;
    local_tester_record.write(recording_tape(), ad_read_xxx, xm, ym, z, *xm.u, *ym.u, *z.u,
                              df1b2variable::nvar, m, xm.u_dot, ym.u_dot, z.u_dot, 0);
  }
  return *d.p;
}
