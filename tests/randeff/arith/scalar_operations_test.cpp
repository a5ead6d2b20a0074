// The scalar operations of the second-order type (sums, products, constant
// forms, elementary functions, function objects, explicit-partial records),
// each on a function of two or three independents combining it with others:
// value, gradient and Hessian against the formula, third derivatives along a
// direction against central differences of the formula's Hessian.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arith/explicit_partials.hpp"
#include "three_passes.hpp"

namespace {

using point = std::vector<double>;
using matrix = std::vector<std::vector<double>>;

// The symmetric 3 x 3 matrix of the upper triangle given.
matrix symmetric(double h00, double h01, double h02, double h11, double h12, double h22) {
  // The six arguments run row by row along the upper triangle: 00, 01, 02, 11, 12, 22. The entries
  // below the diagonal are copied from them, so a formula cannot disagree with itself across the
  // diagonal.
  return {{h00, h01, h02}, {h01, h11, h12}, {h02, h12, h22}};
}

// u^3 and its derivatives, as a function object.
double cube_value(double u) { return u * u * u; }
double cube_d1(double u) { return 3.0 * u * u; }
double cube_d2(double u) { return 6.0 * u; }
// The argument is ignored but stays in the signature so that the function has the same type as the
// other three handed to cube_object.
double cube_d3(double) { return 6.0; }
// The arguments go in order of derivative: value, first, second, third. Two cases below use this
// one object, so both readers are checked against the same cube.
df1b2function1 cube_object(cube_value, cube_d1, cube_d2, cube_d3, "cube");

// The cube written with write_pass1x: the object's record under the second reader.
df1b2variable cube_by_second_reader(const df1b2variable& x) {
  // Value and first derivatives are filled in by hand before the record is appended. The argument
  // in the case below is x + w = 0.4 + 0.9 = 1.3.
  df1b2variable z;
  *z.u = cube_value(*x.u);
  // Chain rule, slot by slot. At 1.3 the factor is 3 * 1.69 = 5.07, so the slots of x and w
  // receive 5.07 and the slot of y stays 0.
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = cube_d1(*x.u) * x.u_dot[j];
  // The address of cube_object is passed, not a temporary's; the object has static storage and so
  // outlives the passes that run after this function returns.
  f1b2gradlist->write_pass1x(&x, &z, &cube_object);
  return z;
}

// a^b with its partials in the base a, and in the exponent b.
double power(double a, double b) { return std::pow(a, b); }
// Differentiating in the base brings down one more factor, b, then b - 1, then b - 2, and lowers
// the exponent by one.
double power_a(double a, double b) { return b * std::pow(a, b - 1.0); }
double power_aa(double a, double b) { return b * (b - 1.0) * std::pow(a, b - 2.0); }
double power_aaa(double a, double b) { return b * (b - 1.0) * (b - 2.0) * std::pow(a, b - 3.0); }
// Differentiating in the exponent multiplies by log(a) again for the next order, so these three
// need a > 0. The case below uses a = 3.
double power_b(double a, double b) { return std::pow(a, b) * std::log(a); }
double power_bb(double a, double b) { return power_b(a, b) * std::log(a); }
double power_bbb(double a, double b) { return power_bb(a, b) * std::log(a); }
// The two objects wrap the same value function and differ in which argument their partials follow:
// here the first is the variable and the second the constant.
df1b2function2c power_in_base(power, power_a, power_aa, power_aaa, "power in the base");
// Here the constant comes first and the variable second, as in power_in_exponent(3.0, x + w).
// Swapping the partials of the two objects would leave values right and derivatives wrong.
df1b2function2c power_in_exponent(power, power_b, power_bb, power_bbb, "power in the exponent");

// F(p, q) = p^2 q with its nine partials ("UZ").
df1b2variable p2q(const df1b2variable& p, const df1b2variable& q) {
  // Values are copied out first, as the partials are plain doubles evaluated at the current point.
  // In the case below a = 0.6 - 0.9 = -0.3 and b = 0.6 * 1.4 = 0.84, giving the value 0.09 * 0.84
  // = 0.0756.
  const double a = *p.u;
  const double b = *q.u;
  // The partials go in the order p, q, pp, pq, qq, ppp, ppq, pqq, qqq. For p^2 q the one nonzero
  // third partial is ppq = 2, in the seventh place; a shifted entry would still compile.
  return binary_result(p, q, a * a * b, {{2 * a * b, a * a, 2 * b, 2 * a, 0, 0, 2, 0, 0}});
}

// G(p, q, r) = p q^2 r + p^3 with its nineteen partials ("U8").
df1b2variable g3(const df1b2variable& p, const df1b2variable& q, const df1b2variable& r) {
  const double a = *p.u;
  const double b = *q.u;
  const double c = *r.u;
  df1b2variable z;
  *z.u = a * b * b * c + a * a * a;
  // First partials in p, q and r. They are used twice, for the slots of z.u_dot and again in the
  // record, and the two uses must agree.
  const double ga = b * b * c + 3 * a * a;
  const double gb = 2 * a * b * c;
  const double gc = a * b * b;
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = ga * p.u_dot[j] + gb * q.u_dot[j] + gc * r.u_dot[j];
  // After the three first partials come the six second ones, pp, pq, pr, qq, qr, rr, then the ten
  // third ones, ppp, ppq, ppr, pqq, pqr, prr, qqq, qqr, qrr, rrr. The nonzero thirds of p q^2 r +
  // p^3 are ppp = 6, pqq = 2r, pqr = 2q and qqr = 2p.
  f1b2gradlist->write_pass1(&p, &q, &r, &z, ga, gb, gc, 6 * a, 2 * b * c, b * b, 2 * a * c, 2 * a * b, 0, 6, 0, 0,
                            2 * c, 2 * b, 0, 0, 2 * a, 0, 0);
  return z;
}

// (x + w)^3 y
second_order_values cube_of_sum_times_y(const point& p) {
  // Since x and w enter through their sum alone, their gradient entries are equal and so are the
  // xx, xw and ww entries. The function is linear in y, hence the 0 at yy. At the point used,
  // 1.3^3 * -1.2 = -2.6364.
  const double s = p[0] + p[2], y = p[1];
  return second_order_values{s * s * s * y,
                             {3 * s * s * y, s * s * s, 3 * s * s * y},
                             symmetric(6 * s * y, 3 * s * s, 6 * s * y, 0, 3 * s * s, 6 * s * y)};
}

// phi(x y) for two independents, from phi and its first two derivatives at x y.
second_order_values of_product(const point& p, double phi, double d1, double d2) {
  // The mixed entry has an extra d1 because the derivative of x y in x is y, which itself depends
  // on y. The result is 2 x 2, so this helper fits cases with exactly two independents.
  const double x = p[0], y = p[1];
  return second_order_values{phi, {d1 * y, d1 * x}, {{d2 * y * y, d1 + d2 * x * y}, {d1 + d2 * x * y, d2 * x * x}}};
}

// One function written twice: f records it with the second-order type, expected gives it in closed
// form. The length of x0 sets the number of independents, and the gradient and Hessian of expected
// must have that size.
struct second_order_case {
  const char* name;
  point x0;
  df1b2_function f;
  analytic_function expected;
};

// Operations are nested or multiplied together so that their arguments are themselves computed
// values and adjoints must pass through several records.
const std::vector<second_order_case> cases{
    {"sums, differences and constant sums: (x + y)(x - y) + (2.5 + x)(w + 1.5)",
     {0.7, -1.3, 0.4},
     [](const init_df1b2vector& v) { return (v(1) + v(2)) * (v(1) - v(2)) + (2.5 + v(1)) * (v(3) + 1.5); },
     [](const point& p) {
       // The first product collapses to x^2 - y^2, so the xy entry is 0 although both factors hold
       // x and y: the contributions from the two factors have to cancel.
       const double x = p[0], y = p[1], w = p[2];
       return second_order_values{x * x - y * y + (2.5 + x) * (w + 1.5),
                                  {2 * x + w + 1.5, -2 * y, x + 2.5},
                                  symmetric(2, 0, 1, -2, 0, 0)};
     }},
    {"products by constants, quotient by a constant, negation: (3x)(0.5y)(x/4) + (-w)x",
     {0.9, -1.4, 0.6},
     [](const init_df1b2vector& v) { return ((3.0 * v(1)) * (v(2) * 0.5)) * (v(1) / 4.0) + (-v(3)) * v(1); },
     [](const point& p) {
       // The constants multiply to 3 * 0.5 / 4 = 0.375. A constant lost in one of the forms
       // therefore shows in the value as well as in the derivatives.
       const double x = p[0], y = p[1], w = p[2];
       return second_order_values{0.375 * x * x * y - w * x,
                                  {0.75 * x * y - w, 0.375 * x * x, -x},
                                  symmetric(0.75 * y, 0.75 * x, -1, 0, 0, 0)};
     }},
    {"one variable in both roles: x x y + (y + y) x + (w - w) x",
     {1.1, 0.7, -0.5},
     [](const init_df1b2vector& v) { return v(1) * v(1) * v(2) + (v(2) + v(2)) * v(1) + (v(3) - v(3)) * v(1); },
     [](const point& p) {
       // The term (w - w) x vanishes, so the formula omits w, and the zeros in w's row check that
       // the two opposite contributions to the same variable cancel.
       const double x = p[0], y = p[1];
       return second_order_values{x * x * y + 2 * x * y,
                                  {2 * x * y + 2 * y, x * x + 2 * x, 0},
                                  symmetric(2 * y, 2 * x + 2, 0, 0, 0, 0)};
     }},
    {"fabs of a negative and of a positive value: |x - y| y + |x| x",
     {0.8, 1.7},
     [](const init_df1b2vector& v) { return fabs(v(1) - v(2)) * v(2) + fabs(v(1)) * v(1); },
     [](const point& p) {
       // The signs are fixed by the starting point: x - y = -0.9, so |x - y| is y - x, and x = 0.8
       // is positive. Another x0 must keep x < y and x > 0, and stay well away from the kinks
       // because the formula's Hessian is differenced around it.
       const double x = p[0], y = p[1];
       return second_order_values{(y - x) * y + x * x, {2 * x - y, 2 * y - x}, {{2, -1}, {-1, 2}}};
     }},
    {"sqrt (function object): sqrt(x y + w) x",
     {1.2, 0.9, 0.5},
     [](const init_df1b2vector& v) { return sqrt(v(1) * v(2) + v(3)) * v(1); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double u = x * y + w;
       const double s = std::sqrt(u);
       // The Hessian entries are brought to this common factor. For xx, 1.5 y/s - (w + 1.5 x y)
       // y/(2 u s) becomes k y (4w + 3 x y).
       const double k = 0.25 / (u * s);  // -f''(u) of sqrt
       return second_order_values{x * s,
                                  {(w + 1.5 * x * y) / s, 0.5 * x * x / s, 0.5 * x / s},
                                  symmetric(k * y * (4 * w + 3 * x * y), k * x * (4 * w + 3 * x * y),
                                            k * (2 * w + x * y), -k * x * x * x, -k * x * x, -k * x)};
     }},
    {"exp and log: exp(log(y) x) + log(x w)",
     {1.3, 2.1, 0.6},
     [](const init_df1b2vector& v) { return exp(log(v(2)) * v(1)) + log(v(1) * v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       // exp(log(y) x) is y^x, so the formula can use std::pow. log(x w) splits into log x + log
       // w, which is why the xw and yw entries are 0. The point must keep y and x w positive.
       const double e = std::pow(y, x);
       const double l = std::log(y);
       return second_order_values{e + std::log(x * w),
                                  {e * l + 1 / x, x * e / y, 1 / w},
                                  symmetric(e * l * l - 1 / (x * x), e / y * (x * l + 1), 0, x * (x - 1) * e / (y * y),
                                            0, -1 / (w * w))};
     }},
    {"square: (x - 2y)^2 exp(w)",
     {0.5, -0.3, 0.2},
     [](const init_df1b2vector& v) { return square(v(1) - 2.0 * v(2)) * exp(v(3)); },
     [](const point& p) {
       // The inner derivatives 1 and -2 scale the second derivatives of d^2: 2, then 2 * -2 = -4,
       // then 2 * 4 = 8.
       const double d = p[0] - 2 * p[1];
       const double e = std::exp(p[2]);
       return second_order_values{d * d * e,
                                  {2 * d * e, -4 * d * e, d * d * e},
                                  symmetric(2 * e, -4 * e, 2 * d * e, 8 * e, -4 * d * e, d * d * e)};
     }},
    {"mfexp inside its bounds: mfexp(x y) w",
     {1.1, 0.8, 0.6},
     [](const init_df1b2vector& v) { return mfexp(v(1) * v(2)) * v(3); },
     [](const point& p) {
       // Here x y = 0.88, far inside the bounds of +-60, so the guarded exponential equals the
       // plain one. The continuation outside them has its own test at the end.
       const double x = p[0], y = p[1], w = p[2];
       const double e = std::exp(x * y);
       return second_order_values{e * w,
                                  {y * e * w, x * e * w, e},
                                  symmetric(y * y * e * w, (1 + x * y) * e * w, y * e, x * x * e * w, x * e, 0)};
     }},
    {"cube (function object, first reader): (x + w)^3 y",
     {0.4, -1.2, 0.9},
     [](const init_df1b2vector& v) { return cube_object(v(1) + v(3)) * v(2); },
     cube_of_sum_times_y},
    {"cube (function object, second reader): (x + w)^3 y",
     {0.4, -1.2, 0.9},
     [](const init_df1b2vector& v) { return cube_by_second_reader(v(1) + v(3)) * v(2); },
     cube_of_sum_times_y},
    {"power function object: (x w)^(y + w)",
     {1.3, 0.7, 0.8},
     [](const init_df1b2vector& v) { return ADf1b2_pow(v(1) * v(3), v(2) + v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double a = y + w;
       const double z = std::pow(x * w, a);
       const double l = std::log(x * w);
       // w sits in both the base and the exponent, so its derivative has two parts, l and a/w. As
       // dm/dw = l + 2, the ww entry reduces to z (m^2 + w - y)/w^2.
       const double m = w * l + a;  // w dz/dw / z
       return second_order_values{z,
                                  {a * z / x, z * l, m * z / w},
                                  symmetric(a * (a - 1) * z / (x * x), z / x * (a * l + 1), z / (x * w) * (w + a * m),
                                            z * l * l, z / w * (l * m + 1), z * (w + m * m - y) / (w * w))};
     }},
    {"two explicit partials: F(x + y, x w), F(p, q) = p^2 q",
     {0.6, -0.9, 1.4},
     [](const init_df1b2vector& v) { return p2q(v(1) + v(2), v(1) * v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       // p is x + y and q is x w, so x reaches the result through both arguments: 2 s x w + s^2 w
       // = w s (3x + y).
       const double s = x + y;
       return second_order_values{s * s * x * w,
                                  {w * s * (3 * x + y), 2 * s * x * w, s * s * x},
                                  symmetric(2 * w * (3 * x + 2 * y), 2 * w * (2 * x + y), s * (3 * x + y), 2 * x * w,
                                            2 * s * x, 0)};
     }},
    {"three explicit partials: G(x y, y + w, w x), G(p, q, r) = p q^2 r + p^3",
     {0.6, -0.8, 1.1},
     [](const init_df1b2vector& v) { return g3(v(1) * v(2), v(2) + v(3), v(3) * v(1)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double q = y + w;
       const double x2 = x * x;
       const double xy2 = x * y * y;
       // This sum appears both in the y derivative and in the xx entry. At the point used the
       // value is 0.36 * -0.8 * (0.384 + 0.099) = -0.139104, the same as G at p = -0.48, q = 0.3,
       // r = 0.66.
       const double t = w * q * q + 3 * xy2;
       return second_order_values{x2 * y * (xy2 + w * q * q),
                                  {x * y * (3 * xy2 + 2 * w * q * q), x2 * (2 * q * w * y + t), q * (3 * w + y) * x2 * y},
                                  symmetric(2 * y * t, x * (9 * xy2 + 4 * q * w * y + 2 * w * q * q),
                                            2 * x * y * q * (3 * w + y), 2 * x2 * (2 * w * q + 3 * x * y + w * y),
                                            x2 * (3 * w * w + 3 * y * y + 8 * w * y), 2 * y * x2 * (3 * w + 2 * y))};
     }},
    {"binary functions with a constant argument: (x y)^2.5 + 3^(x + w)",
     {1.2, 0.8, -0.3},
     [](const init_df1b2vector& v) { return power_in_base(v(1) * v(2), 2.5) + power_in_exponent(3.0, v(1) + v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       // The power 2.5 gives 2.5 * 1.5 = 3.75 on the diagonal but 2.5 * 2.5 = 6.25 in the mixed
       // entry, as x and y each bring down the full exponent. x y = 0.96 must stay positive.
       const double b = std::pow(x * y, 2.5);
       const double l = std::log(3.0);
       const double e = std::pow(3.0, x + w);
       return second_order_values{b + e,
                                  {2.5 * b / x + e * l, 2.5 * b / y, e * l},
                                  symmetric(3.75 * b / (x * x) + e * l * l, 6.25 * b / (x * y), e * l * l,
                                            3.75 * b / (y * y), 0, e * l * l)};
     }},
    {"the example objective: x y + sin(x)/y + pow(x, 2.5) + 3x + exp(log(y))",
     {1.4, 0.8},
     [](const init_df1b2vector& v) {
       // exp(log(y)) is just y: it adds 1 to the y gradient and nothing to the Hessian, so the
       // second derivatives of the two records must cancel.
       return v(1) * v(2) + sin(v(1)) / v(2) + pow(v(1), 2.5) + 3.0 * v(1) + exp(log(v(2)));
     },
     [](const point& p) {
       const double x = p[0], y = p[1];
       const double s = std::sin(x), c = std::cos(x);
       return second_order_values{x * y + s / y + std::pow(x, 2.5) + 3 * x + y,
                                  {y + c / y + 2.5 * std::pow(x, 1.5) + 3, x - s / (y * y) + 1},
                                  {{-s / y + 3.75 * std::sqrt(x), 1 - c / (y * y)},
                                   {1 - c / (y * y), 2 * s / (y * y * y)}}};
     }},
    {"sine and cosine: sin(x y) + cos(x - w)",
     {0.9, -0.6, 0.3},
     [](const init_df1b2vector& v) { return sin(v(1) * v(2)) + cos(v(1) - v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double s = std::sin(x * y), c = std::cos(x * y);
       // Differentiating cos(x - w) in w brings a second minus sign, so the w gradient is +sd
       // while the x gradient holds -sd. Likewise xw is +cd and xx and ww hold -cd.
       const double sd = std::sin(x - w), cd = std::cos(x - w);
       return second_order_values{s + cd,
                                  {y * c - sd, x * c, sd},
                                  symmetric(-y * y * s - cd, c - x * y * s, cd, -x * x * s, 0, -cd)};
     }},
    {"arcsine: asin(x y)",
     {0.6, 0.9},
     [](const init_df1b2vector& v) { return asin(v(1) * v(2)); },
     [](const point& p) {
       const double u = p[0] * p[1];
       // With u = 0.54 the argument lies inside (-1, 1), where asin has finite derivatives: the
       // first is sqrt(a) and the second u a^1.5.
       const double a = 1 / (1 - u * u);
       return of_product(p, std::asin(u), std::sqrt(a), u * a * std::sqrt(a));
     }},
    {"powers with a constant exponent or base: pow(x, 2.5) y + pow(1.5, y w)",
     {1.3, 0.7, -0.4},
     [](const init_df1b2vector& v) { return pow(v(1), 2.5) * v(2) + pow(1.5, v(2) * v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double l = std::log(1.5);
       // The exponent y w is a product, so the yw entry has the additional term e l beside e l^2 y
       // w. x is absent from this term, which leaves 0 at xw.
       const double e = std::pow(1.5, y * w);
       return second_order_values{std::pow(x, 2.5) * y + e,
                                  {2.5 * std::pow(x, 1.5) * y, std::pow(x, 2.5) + e * l * w, e * l * y},
                                  symmetric(3.75 * std::sqrt(x) * y, 2.5 * std::pow(x, 1.5), 0, e * l * l * w * w,
                                            e * l * l * y * w + e * l, e * l * l * y * y)};
     }},
    {"quotients: sin(x)/y + 3/(x + w)",
     {0.8, 1.6, 0.5},
     [](const init_df1b2vector& v) { return sin(v(1)) / v(2) + 3.0 / (v(1) + v(3)); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double s = std::sin(x), c = std::cos(x);
       // x and w enter the second quotient as a sum, so 6 r^3 stands in the xx, xw and ww entries
       // alike.
       const double r = 1 / (x + w);
       return second_order_values{s / y + 3 * r,
                                  {c / y - 3 * r * r, -s / (y * y), -3 * r * r},
                                  symmetric(-s / y + 6 * r * r * r, -c / (y * y), 6 * r * r * r, 2 * s / (y * y * y), 0,
                                            6 * r * r * r)};
     }},
    {"power of two variables: pow(x, y) w",
     {1.7, 0.6, -0.8},
     [](const init_df1b2vector& v) { return pow(v(1), v(2)) * v(3); },
     [](const point& p) {
       const double x = p[0], y = p[1], w = p[2];
       const double z = std::pow(x, y);
       const double l = std::log(x);
       // This is x^(y - 1), the factor common to the x derivatives. x must be positive for the
       // logarithm and for the fractional power.
       const double p1 = z / x;
       return second_order_values{z * w,
                                  {y * p1 * w, z * l * w, z},
                                  symmetric(y * (y - 1) * p1 / x * w, p1 * (y * l + 1) * w, y * p1, z * l * l * w,
                                            z * l, 0)};
     }},
    {"floors below eps: posfun(x y, 1, pen) + 10 pen + posfun(x y, 1)",
     {0.5, 0.8},
     [](const init_df1b2vector& v) {
       // pen goes in as 0 and comes back holding the penalty, which is then part of the function.
       // The factor 10 makes it large enough to matter: it contributes 0.1 (u - 1)^2 here.
       df1b2variable pen(0.0);
       const df1b2variable r = posfun(v(1) * v(2), 1.0, pen);
       return r + 10.0 * pen + posfun(v(1) * v(2), 1.0);
     },
     [](const point& p) {
       const double u = p[0] * p[1];
       const double q = 2 - u;  // eps = 1
       // Both forms of posfun, with and without a penalty, give 1/q, hence the 2/q. With u = 0.4,
       // q = 1.6 and the result is 1.25 + 0.1 * 0.36 = 1.286.
       return of_product(p, 2 / q + 0.1 * (u - 1) * (u - 1), 2 / (q * q) + 0.2 * (u - 1), 4 / (q * q * q) + 0.2);
     }},
    {"flatter floor below eps: posfun2(x y, 1, pen) + 10 pen",
     {0.5, 0.8},
     [](const init_df1b2vector& v) {
       df1b2variable pen(0.0);
       const df1b2variable r = posfun2(v(1) * v(2), 1.0, pen);
       return r + 10.0 * pen;
     },
     [](const point& p) {
       const double t = 1 - p[0] * p[1];  // (eps - u)/eps, eps = 1, dt/du = -1
       // At the joint, t = 0, the value 1/d is 1, its slope in u is 1 and its second derivative 0,
       // as for u itself. At this point t = 0.6, d = 2.176 and the total is about 0.4596 + 0.0216
       // = 0.4812.
       const double d = 1 + t + t * t + t * t * t;
       const double d1 = 1 + 2 * t + 3 * t * t;
       const double d2 = 2 + 6 * t;
       const double phi_t = -d1 / (d * d) + 0.3 * t * t;
       const double phi_tt = -(d2 / (d * d) - 2 * d1 * d1 / (d * d * d)) + 0.6 * t;
       // The derivatives above are in t. Because dt/du = -1, the first changes sign on the way to
       // u and the second does not.
       return of_product(p, 1 / d + 0.1 * t * t * t, -phi_t, phi_tt);
     }},
    {"slope of the floor below eps: dfposfun(x y, 2)",
     {0.5, 0.8},
     [](const init_df1b2vector& v) { return dfposfun(v(1) * v(2), 2.0); },
     [](const point& p) {
       // Here eps is 2, so u/eps is not u and a missing division would show. q = 2 - 0.4/2 = 1.8,
       // and since dq/du = -1/2, the derivatives of 1/q^2 are 1/q^3 and 1.5/q^4.
       const double q = 2 - p[0] * p[1] / 2;
       return of_product(p, 1 / (q * q), 1 / (q * q * q), 1.5 / (q * q * q * q));
     }},
};

}  // namespace

TEST(ScalarOperations, PassesGiveTheHessianAndThirdDerivativesOfTheFormula) {
  // The name goes along with the functions so that a failure can be tied to its case.
  for (const second_order_case& c : cases) expect_second_order_agrees(c.name, c.f, c.x0, c.expected);
}

// Beyond +-60 the guarded exponential is e^60 (2 - 1/(1 + t)), t = x - 60, and
// e^-60 (1/2 + 1/(2 (1 + 2s))), s = -x - 60; its derivatives in u = x y:
// above e^60/(1 + t)^2 and -2 e^60/(1 + t)^3, below e^-60/(1 + 2s)^2 and
// 4 e^-60/(1 + 2s)^3.
TEST(ScalarOperations, GuardedExponentialContinuesBeyondItsBounds) {
  const df1b2_function f = [](const init_df1b2vector& v) { return mfexp(v(1) * v(2)); };
  // x y = 75 gives t = 15: value e^60 (2 - 1/16), slope e^60/256. The point is well past the joint
  // on purpose, since the second derivative jumps there from e^60 to -2 e^60 and differences
  // across it would be meaningless.
  expect_second_order_agrees("above", f, {7.5, 10.0}, [&](const point& p) {
    const double t = p[0] * p[1] - 60.0;
    const double e = std::exp(60.0);
    return of_product(p, e * (2 - 1 / (1 + t)), e / ((1 + t) * (1 + t)), -2 * e / std::pow(1 + t, 3));
  });
  // x y = -75 gives s = 15 and 1 + 2s = 31, so the value is e^-60 * 16/31 and the slope e^-60/961.
  // s falls as u grows, which is why the slope is positive.
  expect_second_order_agrees("below", f, {-7.5, 10.0}, [&](const point& p) {
    const double s = -p[0] * p[1] - 60.0;
    const double e = std::exp(-60.0);
    return of_product(p, e * (0.5 + 0.5 / (1 + 2 * s)), e / ((1 + 2 * s) * (1 + 2 * s)),
                      4 * e / std::pow(1 + 2 * s, 3));
  });
}
