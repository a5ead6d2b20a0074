// Differentiable scalars. A prevariable is a bare handle to a slot of the slot
// pool (results of arithmetic are handles into the ring of temporaries); a
// dvariable owns its slot for its lifetime. Assignments and compound
// assignments record their derivative entries; comparisons record nothing.
#pragma once

#include <iosfwd>

#include "engine/default_evaluations.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/slot_pool.hpp"

// Empty tag that selects constructors which take storage without recording.
class kkludge_object {
 public:
  char u = 0;
};

class prevariable {
 public:
  double_and_int* v;

  prevariable() = default;
  prevariable(double_and_int* p) : v(p) {}
  prevariable(const prevariable&) = default;

  double* xadr() const { return &v->x; }
  double& xval() const { return v->x; }
  double_and_int*& get_v() { return v; }
  double_and_int* get_v() const { return v; }

  void initialize() { *this = 0.0; }

  // Assignments and compound assignments record one entry each; they run in
  // every objective's inner loops, so they are inline.
  // t := y; dt/dy = 1
  prevariable& operator=(const prevariable& y) {
    v->x = y.v->x;
    stack()->set_gradient_stack1(default_evaluation1, &v->x, &y.v->x);
    return *this;
  }
  // t := a; the old value reaches nothing
  prevariable& operator=(double a) {
    v->x = a;
    stack()->set_gradient_stack0(df_eq_pvdoub, &v->x);
    return *this;
  }
  // t += y; the adjoint of t passes through and also reaches y
  void operator+=(const prevariable& y) {
    v->x += y.v->x;
    stack()->set_gradient_stack1(df_plus_eq_pvpv, &v->x, &y.v->x);
  }
  // t -= y; the adjoint of t passes through, y receives its negative
  void operator-=(const prevariable& y) {
    v->x -= y.v->x;
    stack()->set_gradient_stack1(df_minus_eq_pvpv, &v->x, &y.v->x);
  }
  // t := t + a; nothing is recorded (the adjoint passes through unchanged)
  void operator+=(double a) { v->x += a; }
  void operator-=(double a) { v->x -= a; }
  // t := t*a; dt/dt_old = a
  void operator*=(double a) {
    stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, a, nullptr, 0.0);
    v->x *= a;
  }
  // t := t*u; dt/dt_old = u, dt/du = t_old
  void operator*=(const prevariable& y) {
    const double t = v->x, u = y.v->x;
    stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, u, &y.v->x, t);
    v->x *= u;
  }
  // t := t*(1/a); dt/dt_old = 1/a
  void operator/=(double a) {
    const double r = 1.0 / a;
    v->x *= r;
    stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, r, nullptr, 0.0);
  }
  // t := t*r, r = 1/y; dt/dt_old = r, dt/dy = -t*r
  void operator/=(const prevariable& y) {
    const double r = 1.0 / y.v->x;
    v->x *= r;
    const double q = v->x;
    stack()->set_gradient_stack(default_evaluation, &v->x, &v->x, r, &y.v->x, -q * r);
  }

  int operator==(const prevariable& y) const { return v->x == y.v->x; }
  int operator!=(const prevariable& y) const { return v->x != y.v->x; }
  int operator<(const prevariable& y) const { return v->x < y.v->x; }
  int operator<=(const prevariable& y) const { return v->x <= y.v->x; }
  int operator>(const prevariable& y) const { return v->x > y.v->x; }
  int operator>=(const prevariable& y) const { return v->x >= y.v->x; }
  int operator==(double d) const { return v->x == d; }
  int operator!=(double d) const { return v->x != d; }
  int operator<(double d) const { return v->x < d; }
  int operator<=(double d) const { return v->x <= d; }
  int operator>(double d) const { return v->x > d; }
  int operator>=(double d) const { return v->x >= d; }

 protected:
  static grad_stack* stack() { return gradient_structure::GRAD_STACK1; }
};

inline int operator==(double d, const prevariable& x) { return d == x.v->x; }
inline int operator!=(double d, const prevariable& x) { return d != x.v->x; }
inline int operator<(double d, const prevariable& x) { return d < x.v->x; }
inline int operator<=(double d, const prevariable& x) { return d <= x.v->x; }
inline int operator>(double d, const prevariable& x) { return d > x.v->x; }
inline int operator>=(double d, const prevariable& x) { return d >= x.v->x; }

// The value of a variable; reading or writing it records nothing.
inline double& value(const prevariable& x) { return x.v->x; }
inline double* address(const prevariable& x) { return &x.v->x; }

// Model code keeps intermediates in dvariables, so construction and
// destruction are inline: a slot from the pool's free chain, one entry, and
// the slot back on the chain.
class dvariable : public prevariable {
 public:
  dvariable() : prevariable(&gradnew()->di) {}
  explicit dvariable(kkludge_object) : dvariable() {}
  // A constant has no operands: its adjoint is simply cleared.
  dvariable(double a) : dvariable() {
    v->x = a;
    stack()->set_gradient_stack0(default_evaluation0, &v->x);
  }
  dvariable(const int& n) : dvariable(static_cast<double>(n)) {}
  // t := y; dt/dy = 1
  dvariable(const prevariable& y) : dvariable() {
    v->x = y.v->x;
    stack()->set_gradient_stack1(default_evaluation1, &v->x, &y.v->x);
  }
  dvariable(const dvariable& y) : dvariable(static_cast<const prevariable&>(y)) {}
  ~dvariable() { gradfree(reinterpret_cast<dlink*>(v)); }

  dvariable& operator=(const prevariable& y) {
    prevariable::operator=(y);
    return *this;
  }
  dvariable& operator=(const dvariable& y) {
    prevariable::operator=(y);
    return *this;
  }
  dvariable& operator=(double a) {
    prevariable::operator=(a);
    return *this;
  }
};

// 1/x as a new variable, recorded as a quotient.
dvariable inv(const prevariable& x);
// A new variable holding a; nothing is recorded.
dvariable nograd_assign(double a);

std::ostream& operator<<(std::ostream& s, const prevariable& x);
// Reads a double and assigns it (the assignment records a clearing entry).
std::istream& operator>>(std::istream& s, const prevariable& x);
