// Construction of owning scalar variables and their stream input and output;
// the recorded assignments are inline in the header.
#include "variables/prevariable.hpp"

#include <istream>
#include <ostream>

#include "arith/scalar_arithmetic.hpp"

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

// A failed read leaves the variable and the record untouched.
std::istream& operator>>(std::istream& s, const prevariable& x) {
  double d = 0.0;
  if (s >> d) const_cast<prevariable&>(x) = d;
  return s;
}
