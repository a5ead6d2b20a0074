// The independent variables: their values as handed to the minimisers, and
// the list of their slot addresses, from which the reverse sweep reads the
// gradient. The list is filled when a variable vector is built from them.
#pragma once

#include "containers/dvector.hpp"

class independent_variables : public dvector {
 public:
  independent_variables(int ncl, int ncu) : dvector(ncl, ncu) {}
  independent_variables(unsigned int n, double* values) : dvector(n, values) {}
  independent_variables(const independent_variables& t) : dvector(t) {}
  independent_variables& operator=(const dvector& t) {
    dvector::operator=(t);
    return *this;
  }
};

class indvar_offset_list {
 public:
  int nvar = 0;
  double** address = nullptr;

  double* get_address(const int& i) const { return address[i]; }
  void put_address(unsigned int& i, double* p) { address[i] = p; }
};
