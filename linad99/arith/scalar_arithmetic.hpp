// Arithmetic of scalar variables. Each operator computes its value into a ring
// temporary and pushes one gradient-stack entry for a general derivative
// routine; the comment above each gives the value and its partial derivatives.
// Quotients multiply by a reciprocal, reused exactly for the multipliers.
#pragma once

#include "engine/default_evaluations.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/return_arrays.hpp"

namespace scalar_record {
inline grad_stack* stack() { return gradient_structure::GRAD_STACK1; }
}  // namespace scalar_record

// z = x + y; dz/dx = 1, dz/dy = 1
inline prevariable& operator+(const prevariable& x, const prevariable& y) {
  prevariable& t = next_return_temporary();
  t.v->x = x.v->x + y.v->x;
  scalar_record::stack()->set_gradient_stack4(default_evaluation4, &t.v->x, &x.v->x, &y.v->x);
  return t;
}

// z = x - y; dz/dx = 1, dz/dy = -1
inline prevariable& operator-(const prevariable& x, const prevariable& y) {
  prevariable& t = next_return_temporary();
  t.v->x = x.v->x - y.v->x;
  scalar_record::stack()->set_gradient_stack4(default_evaluation4m, &t.v->x, &x.v->x, &y.v->x);
  return t;
}

// z = x*y; dz/dx = y, dz/dy = x
inline prevariable& operator*(const prevariable& x, const prevariable& y) {
  prevariable& t = next_return_temporary();
  const double xv = x.v->x, yv = y.v->x;
  t.v->x = xv * yv;
  scalar_record::stack()->set_gradient_stack(default_evaluation3, &t.v->x, &x.v->x, yv, &y.v->x,
                                             xv);
  return t;
}

// z = x*r, r = 1/y; dz/dx = r, dz/dy = -z*r
inline prevariable& operator/(const prevariable& x, const prevariable& y) {
  prevariable& t = next_return_temporary();
  const double r = 1.0 / y.v->x;
  const double z = r * x.v->x;
  t.v->x = z;
  scalar_record::stack()->set_gradient_stack(default_evaluation3, &t.v->x, &x.v->x, r, &y.v->x,
                                             -z * r);
  return t;
}

// z = -x; dz/dx = -1
inline prevariable& operator-(const prevariable& x) {
  prevariable& t = next_return_temporary();
  t.v->x = -x.v->x;
  scalar_record::stack()->set_gradient_stack1(default_evaluation1m, &t.v->x, &x.v->x);
  return t;
}

// z = d + x; dz/dx = 1
inline prevariable& operator+(double d, const prevariable& x) {
  prevariable& t = next_return_temporary();
  t.v->x = d + x.v->x;
  scalar_record::stack()->set_gradient_stack1(default_evaluation1, &t.v->x, &x.v->x);
  return t;
}
inline prevariable& operator+(const prevariable& x, double d) { return d + x; }

// z = x - d; dz/dx = 1
inline prevariable& operator-(const prevariable& x, double d) {
  prevariable& t = next_return_temporary();
  t.v->x = x.v->x - d;
  scalar_record::stack()->set_gradient_stack1(default_evaluation1, &t.v->x, &x.v->x);
  return t;
}

// z = d - x; dz/dx = -1
inline prevariable& operator-(double d, const prevariable& x) {
  prevariable& t = next_return_temporary();
  t.v->x = d - x.v->x;
  scalar_record::stack()->set_gradient_stack1(default_evaluation1m, &t.v->x, &x.v->x);
  return t;
}

// z = d*x; dz/dx = d
inline prevariable& operator*(double d, const prevariable& x) {
  prevariable& t = next_return_temporary();
  t.v->x = d * x.v->x;
  scalar_record::stack()->set_gradient_stack2(default_evaluation2, &t.v->x, &x.v->x, d);
  return t;
}
inline prevariable& operator*(const prevariable& x, double d) { return d * x; }

// z = x*(1/d); dz/dx = 1/d
inline prevariable& operator/(const prevariable& x, double d) {
  prevariable& t = next_return_temporary();
  const double r = 1.0 / d;
  t.v->x = x.v->x * r;
  scalar_record::stack()->set_gradient_stack(default_evaluation, &t.v->x, &x.v->x, r, nullptr,
                                             0.0);
  return t;
}

// z = d*r, r = 1/x; dz/dx = -z*r
inline prevariable& operator/(double d, const prevariable& x) {
  prevariable& t = next_return_temporary();
  const double r = 1.0 / x.v->x;
  const double z = d * r;
  t.v->x = z;
  scalar_record::stack()->set_gradient_stack(default_evaluation, &t.v->x, &x.v->x, -z * r, nullptr,
                                             0.0);
  return t;
}
