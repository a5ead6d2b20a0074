// Records of z = f(x) for one df1b2variable x: "CX" holds the address of a
// function object whose derivatives the readers evaluate at x.u in each
// pass, "HU" holds f', f'' and f''' as the caller computed them. Both save z's
// bar parts in pass 1 ("DU" and "JE") and follow the pass rules of
// partial_derivative_passes.hpp. The results made here are started by
// their records (tape/result_start.hpp); the tape's writers serve results
// that "AZ" started.
#include "arith/explicit_partials.hpp"
#include "arith/function_objects.hpp"
#include "arith/partial_derivative_passes.hpp"
#include "tape/main_tape.hpp"
#include "tape/result_start.hpp"

using namespace df1b2_recording;

namespace {

// z = f(x), f and its derivatives evaluated by the object at x.u
// dz/dx = f'(x), d2z/dx2 = f''(x), d3z/dx3 = f'''(x)
constexpr tape_record object_record{"CX", header, header, address<df1b2function1>, number, derivatives};
// x, z, the object, x.u, x.u_dot

// z = f(x), derivatives as recorded
// dz/dx = a, d2z/dx2 = b, d3z/dx3 = c
constexpr tape_record values_record{"HU", header, header, numbers<3>, number, derivatives};
// x, z, (a, b, c), x.u, x.u_dot

template <int pass, bool starts>
void replay_object_record() {
  const auto [x, z, pf, xu, xd] = read_record<pass>(object_record);
  // Only pass 2 uses the third derivative.
  const double p[3] = {pf->df(xu), pf->d2f(xu), pass == 2 ? pf->d3f(xu) : 0.0};
  before_result_pass<starts, pass>(z);
  partials_pass<pass>(recorded_operands<1>{{x}, {xd}}, z, unpack_partials<1>(p), "DU");
  after_result_pass<starts, pass>(z);
}
// With starts, the record also starts z.
template <bool starts>
void ad_read_object() {
  replay_pass(replay_object_record<1, starts>, replay_object_record<2, starts>, replay_object_record<3, starts>);
}
// The reader of write_pass1x: the same passes under an entry of its own.
void ad_read_pass1x() {
  replay_pass(replay_object_record<1, false>, replay_object_record<2, false>, replay_object_record<3, false>);
}

template <int pass, bool starts>
void replay_values_record() {
  const auto [x, z, p, xu, xd] = read_record<pass>(values_record);
  before_result_pass<starts, pass>(z);
  partials_pass<pass>(recorded_operands<1>{{x}, {xd}}, z, unpack_partials<1>(p), "JE");
  after_result_pass<starts, pass>(z);
}
template <bool starts>
void ad_read_values() {
  replay_pass(replay_values_record<1, starts>, replay_values_record<2, starts>, replay_values_record<3, starts>);
}

// The records of z = f(x) with the reader the writer chose: the tape's
// writers record results that "AZ" started, the operators results their
// records start.
void write_object(df1b2_gradlist& t, void (*reader)(), const df1b2variable& x, const df1b2variable& z,
                  df1b2function1* pf) {
  object_record.write(t, reader, x, z, pf, *x.u, x.u_dot);
}
void write_values(df1b2_gradlist& t, void (*reader)(), const df1b2variable& x, const df1b2variable& z,
                  double d1, double d2, double d3) {
  const double p[3] = {d1, d2, d3};
  values_record.write(t, reader, x, z, p, *x.u, x.u_dot);
}

}  // namespace

int df1b2_gradlist::write_pass1(const df1b2variable* px, df1b2variable* pz, df1b2function1* pf) {
  write_object(*this, ad_read_object<false>, *px, *pz, pf);
  return 0;
}

int df1b2_gradlist::write_pass1x(const df1b2variable* px, df1b2variable* pz, df1b2function1* pf) {
  write_object(*this, ad_read_pass1x, *px, *pz, pf);
  return 0;
}

int df1b2_gradlist::write_pass1(const df1b2variable* px, df1b2variable* pz, double df, double d2f, double d3f) {
  write_values(*this, ad_read_values<false>, *px, *pz, df, d2f, d3f);
  return 0;
}

df1b2function1::df1b2function1(function f, function df, function d2f, function d3f, const adstring& name)
    : f(f), df(df), d2f(d2f), d3f(d3f), funname(name) {}

df1b2variable df1b2function1::operator()(const df1b2variable& x) {
  df1b2variable z{started_by_its_record{}};
  const double a = df(*x.u);
  *z.u = f(*x.u);
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = a * x.u_dot[j];
  if (!df1b2_gradlist::no_derivatives) write_object(recording_tape(), ad_read_object<true>, x, z, this);
  return z;
}

df1b2variable unary_result(const df1b2variable& x, double value, double d1, double d2, double d3) {
  df1b2variable z{started_by_its_record{}};
  *z.u = value;
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = d1 * x.u_dot[j];
  if (!df1b2_gradlist::no_derivatives) write_values(recording_tape(), ad_read_values<true>, x, z, d1, d2, d3);
  return z;
}
