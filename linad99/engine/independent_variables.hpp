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
  // Copies t's values into the variables. Unlike a plain vector the
  // variables never become a holder of t's block: the bounds must always be
  // equal (else status 1), and the same storage is left as it is.
  independent_variables& operator=(const dvector& t);
  independent_variables& operator=(const independent_variables& t) {
    return operator=(static_cast<const dvector&>(t));
  }
};

class indvar_offset_list {
 public:
  int nvar = 0;
  double** address = nullptr;

  double* get_address(const int& i) const { return address[i]; }
  void put_address(unsigned int& i, double* p) { address[i] = p; }
};
