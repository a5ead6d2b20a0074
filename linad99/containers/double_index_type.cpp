// Indexing and release of double index descriptors. Each step down makes a
// new body over a shallow copy of the slice or row (no value is copied);
// slices, rows and elements are read through the tested accessors of the
// safe build.
#include "containers/double_index_type.hpp"

#include <iostream>

#include "engine/exit_hooks.hpp"

ad_double::ad_double(const double_index_type& it) : d(it.ddouble()) {}

double_index_guts::operator double() {
  ad_fatal("Error in double_index_type -- object not dereferenced enough\n", 1);
  return 0.0;
}

double_index_guts* double_index::operator[](int) { return new double_index(d); }

double_index_guts* dvector_index::operator[](int i) { return new double_index(dvector::operator()(i)); }

double_index_guts* dmatrix_index::operator[](int i) { return new dvector_index(dmatrix::operator[](i)); }

double_index_guts* d3_index::operator[](int i) { return new dmatrix_index(d3_array::operator[](i)); }

// The last holder deletes the body; earlier ones only drop the count.
double_index_type::~double_index_type() {
  if (!p) {
    std::cerr << "trying to delete a NULL optr in ~double_index_type()\n";
    return;
  }
  if (*p->ncopies != 0) {
    --*p->ncopies;
  } else {
    delete p;
    p = nullptr;
  }
}
