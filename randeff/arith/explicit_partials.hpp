// The forward step of a function of df1b2variables whose partials its
// caller computes: the result's value and first derivatives, and the record
// of the partials for the replay passes ("HU" for one argument, "UZ" for
// two, "U8" for three) unless derivatives are off. The scalar functions of the library are
// written on these.
#pragma once

#include "df1b2/df1b2variable.hpp"

// z = f(x) with value f(x.u), z.u_dot = d1 x.u_dot; d1, d2, d3 the first
// three derivatives at x.u.
df1b2variable unary_result(const df1b2variable& x, double value, double d1, double d2, double d3);

// The nine partials of f(x, y) in the order f_x, f_y, f_xx, f_xy, f_yy,
// f_xxx, f_xxy, f_xyy, f_yyy.
struct binary_partials {
  double p[9];
};

// z = f(x, y) with value f(x.u, y.u), z.u_dot = f_x x.u_dot + f_y y.u_dot.
df1b2variable binary_result(const df1b2variable& x, const df1b2variable& y, double value, const binary_partials& f);

// The nineteen partials of f(x, y, w): f_x, f_y, f_w, then the second and
// the third partials with their indices in lexicographic order (f_xx, f_xy,
// f_xw, f_yy, f_yw, f_ww, f_xxx, f_xxy, ..., f_www).
struct ternary_partials {
  double p[19];
};

// z = f(x, y, w) with value f(x.u, y.u, w.u), z.u_dot = f_x x.u_dot + f_y y.u_dot + f_w w.u_dot.
df1b2variable ternary_result(const df1b2variable& x, const df1b2variable& y, const df1b2variable& w, double value,
                             const ternary_partials& f);
