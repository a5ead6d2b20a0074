// A value with its first partial derivatives with respect to two independent
// variables, carried through arithmetic and elementary functions by the chain
// rule (forward mode with two tangents). The incomplete beta function uses it
// to get its partials in both shapes from one evaluation; nothing of it is
// recorded on the gradient stack.
#pragma once

#include <cmath>

#include "variables/prevariable.hpp"

class df1_two_variable {
 public:
  df1_two_variable() = default;
  df1_two_variable(double value, double d_first, double d_second)
      : u(value), u_first(d_first), u_second(d_second) {}

  // A constant: the value set, both partials 0.
  df1_two_variable& operator=(double a) {
    u = a;
    u_first = 0.0;
    u_second = 0.0;
    return *this;
  }

  double value() const { return u; }
  // The partial with respect to the first, and to the second, independent variable.
  double partial_first() const { return u_first; }
  double partial_second() const { return u_second; }

  // z = z + y; dz = dz + dy
  df1_two_variable& operator+=(const df1_two_variable& y) {
    u += y.u;
    u_first += y.u_first;
    u_second += y.u_second;
    return *this;
  }
  // z = z y; dz = y dz + z dy
  df1_two_variable& operator*=(const df1_two_variable& y) {
    u_first = y.u * u_first + u * y.u_first;
    u_second = y.u * u_second + u * y.u_second;
    u *= y.u;
    return *this;
  }

 private:
  double u = 0.0;
  double u_first = 0.0;
  double u_second = 0.0;
};

// Marks a variable's value as one of the two independent variables while it
// lives: the first made (while no other is alive) takes partials (1, 0), the
// second (0, 1); the destructor frees the role. Declare it as a named object
// (init_df1_two_variable a(x);): a copy into a plain df1_two_variable made
// from a temporary would free the role at once. A third one alive at the same
// time is a fatal error (status 1).
class init_df1_two_variable : public df1_two_variable {
 public:
  explicit init_df1_two_variable(const prevariable& x);
  ~init_df1_two_variable();
  init_df1_two_variable(const init_df1_two_variable&) = delete;
  init_df1_two_variable& operator=(const init_df1_two_variable&) = delete;

 private:
  int role;
};

// z = -x; dz = -dx
inline df1_two_variable operator-(const df1_two_variable& x) {
  return {-x.value(), -x.partial_first(), -x.partial_second()};
}

// z = x + y; dz = dx + dy
inline df1_two_variable operator+(const df1_two_variable& x, const df1_two_variable& y) {
  return {x.value() + y.value(), x.partial_first() + y.partial_first(),
          x.partial_second() + y.partial_second()};
}
// z = x + d; dz = dx
inline df1_two_variable operator+(const df1_two_variable& x, double d) {
  return {x.value() + d, x.partial_first(), x.partial_second()};
}
inline df1_two_variable operator+(double d, const df1_two_variable& x) { return x + d; }

// z = x - y; dz = dx - dy
inline df1_two_variable operator-(const df1_two_variable& x, const df1_two_variable& y) {
  return {x.value() - y.value(), x.partial_first() - y.partial_first(),
          x.partial_second() - y.partial_second()};
}
// z = x - d; dz = dx
inline df1_two_variable operator-(const df1_two_variable& x, double d) {
  return {x.value() - d, x.partial_first(), x.partial_second()};
}
// z = d - x; dz = -dx
inline df1_two_variable operator-(double d, const df1_two_variable& x) {
  return {d - x.value(), -x.partial_first(), -x.partial_second()};
}

// z = x y; dz = y dx + x dy
inline df1_two_variable operator*(const df1_two_variable& x, const df1_two_variable& y) {
  df1_two_variable z = x;
  z *= y;
  return z;
}
// z = x d; dz = d dx
inline df1_two_variable operator*(const df1_two_variable& x, double d) {
  return {x.value() * d, x.partial_first() * d, x.partial_second() * d};
}
inline df1_two_variable operator*(double d, const df1_two_variable& x) { return x * d; }

// z = x/y; dz = (dx - z dy)/y
inline df1_two_variable operator/(const df1_two_variable& x, const df1_two_variable& y) {
  const double r = 1.0 / y.value();
  const double z = x.value() * r;
  return {z, (x.partial_first() - z * y.partial_first()) * r,
          (x.partial_second() - z * y.partial_second()) * r};
}
// z = d/y; dz = -z dy/y
inline df1_two_variable operator/(double d, const df1_two_variable& y) {
  const double r = 1.0 / y.value();
  const double z = d * r;
  return {z, -z * y.partial_first() * r, -z * y.partial_second() * r};
}

// z = exp(x); dz = z dx
inline df1_two_variable exp(const df1_two_variable& x) {
  const double e = std::exp(x.value());
  return {e, e * x.partial_first(), e * x.partial_second()};
}
// z = log(x); dz = dx/x
inline df1_two_variable log(const df1_two_variable& x) {
  const double r = 1.0 / x.value();
  return {std::log(x.value()), x.partial_first() * r, x.partial_second() * r};
}
// z = sin(x); dz = cos(x) dx
inline df1_two_variable sin(const df1_two_variable& x) {
  const double c = std::cos(x.value());
  return {std::sin(x.value()), c * x.partial_first(), c * x.partial_second()};
}
