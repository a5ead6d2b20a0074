// Differentiable scalars. A prevariable is a bare handle to a slot of the slot
// pool (results of arithmetic are handles into the ring of temporaries); a
// dvariable owns its slot for its lifetime. Assignments and compound
// assignments record their derivative entries; comparisons record nothing.
#pragma once

#include <iosfwd>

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

  void initialize();
  prevariable& operator=(const prevariable& y);
  prevariable& operator=(double a);
  void operator+=(const prevariable& y);
  void operator-=(const prevariable& y);
  void operator+=(double a) { v->x += a; }
  void operator-=(double a) { v->x -= a; }
  void operator*=(double a);
  void operator*=(const prevariable& y);
  void operator/=(double a);
  void operator/=(const prevariable& y);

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

class dvariable : public prevariable {
 public:
  dvariable() : prevariable(&gradnew()->di) {}
  explicit dvariable(kkludge_object) : dvariable() {}
  dvariable(double a);
  dvariable(const int& n) : dvariable(static_cast<double>(n)) {}
  dvariable(const prevariable& y);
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
