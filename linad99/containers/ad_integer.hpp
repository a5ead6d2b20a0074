// The integer argument of allocation routines: a plain int, or the integer of
// an index descriptor at the number level. Container headers declare their
// descriptor forms with it; the descriptors themselves are in index_type.hpp.
#pragma once

#include "containers/adkludge.hpp"

class data_int;
class index_type;

class ad_integer {
 public:
  ad_integer(int i) : d(i) {}
  ad_integer(const int& i, const adkludge&) : d(i) {}
  // The descriptor's integer(): one that is not at the number level stops
  // with status 1.
  ad_integer(const index_type& it);
  // The value of a model's data integer (defined with the framework's data
  // objects).
  ad_integer(const data_int& n);
  operator int() const { return d; }

 protected:
  int d;
};
