// Recorded assignment and compound assignment of scalar variables.
#include "variables/prevariable.hpp"

#include <istream>
#include <ostream>

#include "arith/scalar_arithmetic.hpp"
#include "engine/default_evaluations.hpp"
#include "engine/gradient_stack.hpp"

namespace {
inline grad_stack* stack() { return gradient_structure::GRAD_STACK1; }
}  // namespace

void prevariable::initialize() { *this = 0.0; }

// t := y; dt/dy = 1
prevariable& prevariable::operator=(const prevariable& y) {
  v->x = y.v->x;
  stack()->set_gradient_stack1(default_evaluation1, &v->x, &y.v->x);
  return *this;
}

// t := a; the old value reaches nothing
prevariable& prevariable::operator=(double a) {
  v->x = a;
  stack()->set_gradient_stack0(df_eq_pvdoub, &v->x);
  return *this;
}

// t += y; the adjoint of t passes through and also reaches y
void prevariable::operator+=(const prevariable& y) {
  v->x += y.v->x;
  stack()->set_gradient_stack1(df_plus_eq_pvpv, &v->x, &y.v->x);
}

// t -= y; the adjoint of t passes through, y receives its negative
void prevariable::operator-=(const prevariable& y) {
  v->x -= y.v->x;
  stack()->set_gradient_stack(df_minus_eq_pvpv, &v->x, &y.v->x, 0.0, nullptr, 0.0);
}

// t := t*a; dt/dt_old = a
void prevariable::operator*=(double a) {
  stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, a, nullptr, 0.0);
  v->x *= a;
}

// t := t*u; dt/dt_old = u, dt/du = t_old
void prevariable::operator*=(const prevariable& y) {
  double t = v->x;
  double u = y.v->x;
  stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, u, &y.v->x, t);
  v->x *= u;
}

// t := t*(1/a); dt/dt_old = 1/a
void prevariable::operator/=(double a) {
  double r = 1.0 / a;
  v->x *= r;
  stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, r, nullptr, 0.0);
}

// t := t*r, r = 1/y; dt/dt_old = r, dt/dy = -t*r
void prevariable::operator/=(const prevariable& y) {
  double r = 1.0 / y.v->x;
  v->x *= r;
  double q = v->x;
  stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, r, &y.v->x, -q * r);
}

// A constant has no operands: its adjoint is simply cleared.
dvariable::dvariable(double a) : dvariable() {
  v->x = a;
  stack()->set_gradient_stack0(default_evaluation0, &v->x);
}

dvariable::dvariable(const prevariable& y) : dvariable() {
  v->x = y.v->x;
  stack()->set_gradient_stack(default_evaluation1, &v->x, &y.v->x, 0.0, nullptr, 0.0);
}

dvariable inv(const prevariable& x) { return dvariable(1.0 / x); }

dvariable nograd_assign(double a) {
  dvariable t;
  t.v->x = a;
  return t;
}

std::ostream& operator<<(std::ostream& s, const prevariable& x) { return s << x.v->x; }

std::istream& operator>>(std::istream& s, const prevariable& x) {
  double d;
  s >> d;
  const_cast<prevariable&>(x) = d;
  return s;
}
