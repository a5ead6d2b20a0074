// Shared elements of vector and matrix parameters: the vector and matrix
// forms of setshare, of the count of independent variables and of the two
// transfers between the flat vector and the parameter's elements. The
// parameter classes' overrides of the four shared operations of
// initial_params call these; the mapping itself is shareinfo's.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

class dvar3_array;
class index_type;
class initial_params;
class shareinfo;

// Vector form: gives p its sharing record over sf, af and maps the groups
// for the current phase. Share flags of dimension 2 stop the program.
void setshare_vector(initial_params& p, const index_type& sf, const index_type& af);
// Matrix form for a matrix with rows rowmin..rowmax. Share flags of
// dimension 1 take the vector mapping, so that every element of row i
// belongs to the group sf(i); dimension 2 gives one group number per element.
void setshare_matrix(initial_params& p, int rowmin, int rowmax, const index_type& sf,
                     const index_type& af);

// The number of groups active in initial_params::current_phase, remapping
// first when the record was mapped for another phase.
int shared_size_count_vector(shareinfo& s);
int shared_size_count_matrix(shareinfo& s);

// Every element active in the current phase takes x(ii + g - 1), g its
// group, as a recorded assignment; the others keep their values. ii then
// advances by the number of groups.
void shared_set_value_vector(shareinfo& s, const dvar_vector& v, const dvar_vector& x,
                             const int& ii);
void shared_set_value_matrix(shareinfo& s, const dvar_matrix& m, const dvar_vector& x,
                             const int& ii);
// The bounded matrix: elements take boundp(x(ii + g - 1), minb, maxb, pen),
// whose penalty adds to pen.
void shared_set_value_matrix(shareinfo& s, const dvar_matrix& m, const dvar_vector& x,
                             const int& ii, double minb, double maxb, const dvariable& pen);

// x(ii), x(ii + 1), ... become the values of the groups' representatives
// (their first active elements); ii advances by the number of groups.
void shared_set_value_inv_vector(shareinfo& s, const dvar_vector& v, const dvector& x,
                                 const int& ii);
void shared_set_value_inv_matrix(shareinfo& s, const dvar_matrix& m, const dvector& x,
                                 const int& ii);
// The bounded matrix: the representatives' values mapped back by boundpin.
void shared_set_value_inv_matrix(shareinfo& s, const dvar_matrix& m, const dvector& x,
                                 const int& ii, double minb, double maxb);

// Rows of a 3-d array: share flags of dimension 2 (set up by setshare_matrix
// over the slice range) give one group number per row (slice, row). A group's
// member rows all take the same values, x(ii), x(ii + 1), ... from their
// first column. Flags of any other dimension end the run with the message of
// the matrix mapping.
// The sum over the groups of the length of each group's first member row,
// remapping first when the record was mapped for another phase.
int shared_size_count_d3array(shareinfo& s, const dvar3_array& a);
// Group by group: every member row takes x(k), x(k + 1), ... as recorded
// assignments, k the index at the group's start; ii then advances by the
// length of the group's last member row.
void shared_set_value_d3array(shareinfo& s, const dvar3_array& a, const dvar_vector& x, const int& ii);
// The values of each group's representative row go to x(ii), x(ii + 1), ...
void shared_set_value_inv_d3array(shareinfo& s, const dvar3_array& a, const dvector& x, const int& ii);
