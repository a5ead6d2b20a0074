// Indexing and release of index descriptors. Each step down makes a new body
// over a shallow copy of the sub-array (no element is copied), so the result
// stays valid after the descriptor it came from is gone. Sub-arrays are read
// through the containers' own accessors, which test the slot in the safe
// build where the container does.
#include "containers/index_type.hpp"

#include <iostream>

#include "engine/exit_hooks.hpp"

ad_integer::ad_integer(const index_type& it) : d(it.integer()) {}

index_guts::operator int() {
  ad_fatal("Error in index_type -- object not dereferenced enough\n", 1);
  return 0;
}

index_guts* number_index::operator[](int) { return new number_index(d); }

index_guts* vector_index::operator[](int i) { return new number_index(ivector::operator()(i)); }

index_guts* matrix_index::operator[](int i) { return new vector_index(imatrix::operator[](i)); }

index_guts* i3_index::operator[](int i) { return new matrix_index(i3_array::operator[](i)); }

index_guts* i4_index::operator[](int i) { return new i3_index(i4_array::operator()(i)); }

// The last copy of a handle releases the body, unless the body is counted
// as held elsewhere; the handle counter itself goes in ~smart_counter.
index_type::~index_type() {
  if (*get_ncopies() != 0) return;
  if (!p) {
    std::cerr << "trying to delete a NULL optr in ~index_type()\n";
  } else if (*p->ncopies != 0) {
    --*p->ncopies;
  } else {
    delete p;
    p = nullptr;
  }
}
