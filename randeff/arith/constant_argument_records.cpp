// Binary functions of one df1b2variable and one constant, applied through a
// df1b2function2c object: "BY" records of z = f(x, c) and z = f(c, y) that
// hold c and the object's address; the readers evaluate the partials in the
// variable argument at the recorded point, in f's own argument order. Both
// save z's bar parts in pass 1 ("FW") and follow the one-operand pass rules
// of partial_derivative_passes.hpp.
#include "arith/function_objects.hpp"
#include "arith/partial_derivative_passes.hpp"
#include "tape/main_tape.hpp"

using namespace df1b2_recording;

namespace {

// z = f(x, c)
// dz/dx = d1(x, c), d2z/dx2 = d11(x, c), d3z/dx3 = d111(x, c)
constexpr tape_record variable_first_record{"BY", header, number, header, address<df1b2function2c>, number,
                                            derivatives};
// x, c, z, the object, x.u, x.u_dot

// z = f(c, y)
// dz/dy = d1(c, y), d2z/dy2 = d11(c, y), d3z/dy3 = d111(c, y)
constexpr tape_record constant_first_record{"BY", number, header, header, address<df1b2function2c>, number,
                                            derivatives};
// c, y, z, the object, y.u, y.u_dot

// The partials at (a, b), in f's own order.
symmetric_partials<1> partials_at(const df1b2function2c* pf, double a, double b) {
  const double p[3] = {pf->d1(a, b), pf->d11(a, b), pf->d111(a, b)};
  return unpack_partials<1>(p);
}

template <int pass>
void replay_variable_first() {
  const auto [x, c, z, pf, xu, xd] = read_record<pass>(variable_first_record);
  partials_pass<pass>(recorded_operands<1>{{x}, {xd}}, z, partials_at(pf, xu, c), "FW");
}
void ad_read_pass2c() {
  replay_pass(replay_variable_first<1>, replay_variable_first<2>, replay_variable_first<3>);
}

template <int pass>
void replay_constant_first() {
  const auto [c, y, z, pf, yu, yd] = read_record<pass>(constant_first_record);
  partials_pass<pass>(recorded_operands<1>{{y}, {yd}}, z, partials_at(pf, c, yu), "FW");
}
void ad_read_pass2c1() {
  replay_pass(replay_constant_first<1>, replay_constant_first<2>, replay_constant_first<3>);
}

// z.u = f(a, b) and z.u_dot = d1(a, b) v.u_dot for the variable operand v.
df1b2variable apply(const df1b2function2c& g, double a, double b, const df1b2variable& v) {
  df1b2variable z;
  const double slope = g.d1(a, b);
  *z.u = g.f(a, b);
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = slope * v.u_dot[j];
  return z;
}

}  // namespace

int df1b2_gradlist::write_pass1c(const df1b2variable* px, double c, df1b2variable* pz, df1b2function2c* pf) {
  variable_first_record.write(*this, ad_read_pass2c, *px, c, *pz, pf, *px->u, px->u_dot);
  return 0;
}

int df1b2_gradlist::write_pass1c(double c, const df1b2variable* py, df1b2variable* pz, df1b2function2c* pf) {
  constant_first_record.write(*this, ad_read_pass2c1, c, *py, *pz, pf, *py->u, py->u_dot);
  return 0;
}

df1b2function2c::df1b2function2c(function f, function d1, function d11, function d111, const adstring& name)
    : f(f), d1(d1), d11(d11), d111(d111), name(name) {}

df1b2variable df1b2function2c::operator()(const df1b2variable& x, double c) {
  df1b2variable z = apply(*this, *x.u, c, x);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1c(&x, c, &z, this);
  return z;
}

df1b2variable df1b2function2c::operator()(double c, const df1b2variable& y) {
  df1b2variable z = apply(*this, c, *y.u, y);
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1c(c, &y, &z, this);
  return z;
}
