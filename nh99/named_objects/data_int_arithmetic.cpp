// The arithmetic of a model's data integer: sums with ints and with each
// other give plain ints, assignment stores a new value, and the integer
// argument of the allocation routines takes the value, so a count read from
// the data file can size the objects declared after it.
#include "containers/ad_integer.hpp"
#include "named_objects/data_objects.hpp"

data_int& data_int::operator=(int n) {
  val = n;
  return *this;
}

int operator+(int n, const data_int& m) { return n + static_cast<int>(m); }

int operator+(const data_int& n, int m) { return static_cast<int>(n) + m; }

int operator+(const data_int& n, const data_int& m) { return static_cast<int>(n) + static_cast<int>(m); }

ad_integer::ad_integer(const data_int& n) : d(static_cast<int>(n)) {}
