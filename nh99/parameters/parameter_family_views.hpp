// Views that let an objective use a parameter family as one variable vector
// or one variable matrix. The vector view of a family of numbers holds
// recorded copies of the members, so derivatives reach them; the matrix view
// of a family of vectors shares the members' elements.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "parameters/parameter_families.hpp"

// Elements indexmin()..indexmax() of the family; element i is member i by
// the recorded assignment (dvar_vector's constructor from the family).
// Writing to the view leaves the members as they are.
class vector_kludge : public dvar_vector {
 public:
  vector_kludge(const param_init_number_vector& t);
  vector_kludge(const param_init_bounded_number_vector& t);
};

// Rows indexmin()..indexmax() of the family; row i is another holder of
// member i's elements, so a change through the view is a change of the
// parameter. An unallocated or empty family gives the empty matrix.
class matrix_kludge : public dvar_matrix {
 public:
  matrix_kludge(const param_init_vector_vector& t);
  matrix_kludge(const param_init_bounded_vector_vector& t);
};
