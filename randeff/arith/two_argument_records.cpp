// Records of z = f(x, y) and z = f(x, y, w) for df1b2variables: "BY" holds
// the address of a function object whose partials the readers evaluate at
// the recorded point, "UZ" the nine partials of two arguments and "U8" the
// nineteen of three, as the caller computed them. All save z's bar parts in
// pass 1 ("FW", "FW", "FX") and follow the pass rules of
// partial_derivative_passes.hpp.
#include "arith/explicit_partials.hpp"
#include "arith/function_objects.hpp"
#include "arith/partial_derivative_passes.hpp"
#include "tape/main_tape.hpp"

using namespace df1b2_recording;

namespace {

// z = f(x, y), f and its partials evaluated by the object at (x.u, y.u)
// partials f_1, f_2, f_11, f_12, f_22, f_111, f_112, f_122, f_222 of the object
constexpr tape_record object_record{"BY",   header, header,      header,
                                    address<df1b2function2>, number, number, derivatives, derivatives};
// x, y, z, the object, x.u, y.u, x.u_dot, y.u_dot

// z = f(x, y), partials as recorded
// f_x, f_y, f_xx, f_xy, f_yy, f_xxx, f_xxy, f_xyy, f_yyy
constexpr tape_record values2_record{"UZ",   header, header,      header,
                                     numbers<9>, number, number, derivatives, derivatives};
// x, y, z, partials, x.u, y.u, x.u_dot, y.u_dot

// z = f(x, y, w), partials as recorded
// f_x, f_y, f_w, then the second and third partials, indices in lexicographic order
constexpr tape_record values3_record{"U8",        header, header, header, header, numbers<19>, number,
                                     number,      number, derivatives,    derivatives,  derivatives};
// x, y, w, z, partials, x.u, y.u, w.u, x.u_dot, y.u_dot, w.u_dot

template <int pass>
void replay_object_record() {
  const auto [x, y, z, pf, xu, yu, xd, yd] = read_record<pass>(object_record);
  double p[9] = {pf->f1(xu, yu), pf->f2(xu, yu), pf->f11(xu, yu), pf->f12(xu, yu), pf->f22(xu, yu), 0, 0, 0, 0};
  if constexpr (pass == 2) {  // the only pass that uses the third partials
    p[5] = pf->f111(xu, yu);
    p[6] = pf->f112(xu, yu);
    p[7] = pf->f122(xu, yu);
    p[8] = pf->f222(xu, yu);
  }
  partials_pass<pass>(recorded_operands<2>{{x, y}, {xd, yd}}, z, unpack_partials<2>(p), "FW");
}
void ad_read_pass2() { replay_pass(replay_object_record<1>, replay_object_record<2>, replay_object_record<3>); }

template <int pass>
void replay_values2_record() {
  const auto [x, y, z, p, xu, yu, xd, yd] = read_record<pass>(values2_record);
  partials_pass<pass>(recorded_operands<2>{{x, y}, {xd, yd}}, z, unpack_partials<2>(p), "FW");
}
void ad_read_pass2_dvdv() {
  replay_pass(replay_values2_record<1>, replay_values2_record<2>, replay_values2_record<3>);
}

template <int pass>
void replay_values3_record() {
  const auto [x, y, w, z, p, xu, yu, wu, xd, yd, wd] = read_record<pass>(values3_record);
  partials_pass<pass>(recorded_operands<3>{{x, y, w}, {xd, yd, wd}}, z, unpack_partials<3>(p), "FX");
}
void ad_read_pass2_dvdvdv() {
  replay_pass(replay_values3_record<1>, replay_values3_record<2>, replay_values3_record<3>);
}

}  // namespace

int df1b2_gradlist::write_pass1(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz,
                                df1b2function2* pf) {
  object_record.write(*this, ad_read_pass2, *px, *py, *pz, pf, *px->u, *py->u, px->u_dot, py->u_dot);
  return 0;
}

int df1b2_gradlist::write_pass1(const df1b2variable* px, const df1b2variable* py, df1b2variable* pz, double fx,
                                double fy, double fxx, double fxy, double fyy, double fxxx, double fxxy,
                                double fxyy, double fyyy) {
  const double p[9] = {fx, fy, fxx, fxy, fyy, fxxx, fxxy, fxyy, fyyy};
  values2_record.write(*this, ad_read_pass2_dvdv, *px, *py, *pz, p, *px->u, *py->u, px->u_dot, py->u_dot);
  return 0;
}

int df1b2_gradlist::write_pass1(const df1b2variable* px, const df1b2variable* py, const df1b2variable* pw,
                                df1b2variable* pz, double fx, double fy, double fw, double fxx, double fxy,
                                double fxw, double fyy, double fyw, double fww, double fxxx, double fxxy,
                                double fxxw, double fxyy, double fxyw, double fxww, double fyyy, double fyyw,
                                double fyww, double fwww) {
  const double p[19] = {fx,   fy,   fw,   fxx,  fxy,  fxw,  fyy,  fyw,  fww, fxxx,
                        fxxy, fxxw, fxyy, fxyw, fxww, fyyy, fyyw, fyww, fwww};
  values3_record.write(*this, ad_read_pass2_dvdvdv, *px, *py, *pw, *pz, p, *px->u, *py->u, *pw->u, px->u_dot,
                       py->u_dot, pw->u_dot);
  return 0;
}

df1b2function2::df1b2function2(function f, function f1, function f2, function f11, function f12, function f22,
                               function f111, function f112, function f122, function f222, const adstring& name)
    : f(f),
      f1(f1),
      f2(f2),
      f11(f11),
      f12(f12),
      f22(f22),
      f111(f111),
      f112(f112),
      f122(f122),
      f222(f222),
      funname(name) {}

df1b2variable df1b2function2::operator()(const df1b2variable& x, const df1b2variable& y) {
  df1b2variable z;
  const double xu = *x.u;
  const double yu = *y.u;
  const double a = f1(xu, yu);
  const double b = f2(xu, yu);
  *z.u = f(xu, yu);
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = a * x.u_dot[j] + b * y.u_dot[j];
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1(&x, &y, &z, this);
  return z;
}

df1b2variable binary_result(const df1b2variable& x, const df1b2variable& y, double value, const binary_partials& f) {
  df1b2variable z;
  const double* p = f.p;
  *z.u = value;
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = p[0] * x.u_dot[j] + p[1] * y.u_dot[j];
  if (!df1b2_gradlist::no_derivatives) {
    recording_tape().write_pass1(&x, &y, &z, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  }
  return z;
}

df1b2variable ternary_result(const df1b2variable& x, const df1b2variable& y, const df1b2variable& w, double value,
                             const ternary_partials& f) {
  df1b2variable z;
  const double* p = f.p;
  *z.u = value;
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = p[0] * x.u_dot[j] + p[1] * y.u_dot[j] + p[2] * w.u_dot[j];
  if (!df1b2_gradlist::no_derivatives) {
    recording_tape().write_pass1(&x, &y, &w, &z, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                 p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18]);
  }
  return z;
}
