// The reciprocal, the unrecorded assignment and the stream input and output
// of scalar variables; construction and the recorded assignments are inline
// in the header.
#include "variables/prevariable.hpp"

#include <istream>
#include <ostream>

#include "arith/scalar_arithmetic.hpp"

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
