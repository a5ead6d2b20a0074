// Arithmetic, elementwise functions and reductions of the variable 3- to
// 7-dimensional arrays, alone or with constant arrays, variable scalars and
// doubles. Nothing here has a derivative routine of its own: each form applies
// the operation one dimension lower to every outer element (a dvar3_array's
// slices go through the dvar_matrix operations) and lets it record.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "variables/prevariable.hpp"

// Every array result is shaped like its first array operand (the constant
// one included, ragged slices kept) and element i of it holds the lower
// operation on element i, copied in by the element type's recorded
// assignment (one gradient-stack entry per row).

// ---- dvar3_array with another 3-dimensional array ------------------------------
// Slice i = the matrix operation on slice i of a and slice i of b, which tests
// the two slices' shapes in its own words (status 21). b must have every slice
// index of a, else a message naming the form and status 21, such as
// " Incompatible array bounds in dvar3_array elem_div(const d3_array&, const
// dvar3_array&)\n"; extra slices of b are not read.
dvar3_array operator+(const dvar3_array& a, const dvar3_array& b);
dvar3_array operator-(const dvar3_array& a, const dvar3_array& b);
dvar3_array elem_prod(const dvar3_array& a, const dvar3_array& b);
dvar3_array elem_div(const dvar3_array& a, const dvar3_array& b);
dvar3_array operator+(const d3_array& a, const dvar3_array& b);
dvar3_array operator-(const d3_array& a, const dvar3_array& b);
dvar3_array elem_prod(const d3_array& a, const dvar3_array& b);
dvar3_array elem_div(const d3_array& a, const dvar3_array& b);
dvar3_array operator+(const dvar3_array& a, const d3_array& b);
dvar3_array operator-(const dvar3_array& a, const d3_array& b);
dvar3_array elem_prod(const dvar3_array& a, const d3_array& b);
dvar3_array elem_div(const dvar3_array& a, const d3_array& b);

// ---- dvar3_array with a scalar ----------------------------------------------------
// Slice i = the matrix operation of slice i with the unchanged scalar.
dvar3_array operator+(const dvariable& x, const dvar3_array& a);
dvar3_array operator+(const dvar3_array& a, const dvariable& x);
dvar3_array operator-(const dvar3_array& a, const dvariable& x);
dvar3_array operator*(const dvariable& x, const dvar3_array& a);
dvar3_array operator*(const dvar3_array& a, const dvariable& x);
dvar3_array operator*(double d, const dvar3_array& a);
dvar3_array operator+(double d, const dvar3_array& a);
dvar3_array operator-(double d, const dvar3_array& a);
dvar3_array operator*(const dvariable& x, const d3_array& a);
dvar3_array operator+(const dvariable& x, const d3_array& a);
dvar3_array operator-(const dvariable& x, const d3_array& a);
dvar3_array operator/(const dvar3_array& a, const prevariable& x);
dvar3_array operator/(const dvar3_array& a, double d);
dvar3_array operator/(const d3_array& a, const prevariable& x);
// Every element is the scalar divided by the element of a; a constant slice
// is first made a variable matrix.
dvar3_array operator/(double d, const dvar3_array& a);
dvar3_array operator/(const prevariable& x, const dvar3_array& a);
dvar3_array operator/(const prevariable& x, const d3_array& a);

// ---- Elementwise functions of a dvar3_array ---------------------------------------
// Slice i = the matrix function of slice i. sqr is the square root, like
// sqrt; square squares and cube cubes every element; mfexp is the bounded
// exponential of the matrix form (exp below 60, a smooth continuation above).
dvar3_array exp(const dvar3_array& a);
dvar3_array log(const dvar3_array& a);
dvar3_array sin(const dvar3_array& a);
dvar3_array cos(const dvar3_array& a);
dvar3_array tan(const dvar3_array& a);
dvar3_array sqrt(const dvar3_array& a);
dvar3_array sqr(const dvar3_array& a);
dvar3_array square(const dvar3_array& a);
dvar3_array cube(const dvar3_array& a);
dvar3_array mfexp(const dvar3_array& a);

// The elementwise cube of a variable matrix: allocated like m, row i takes
// cube of m's row i by the recorded vector assignment.
dvar_matrix cube(const dvar_matrix& m);

// ---- Reductions of a dvar3_array --------------------------------------------------
// The slices' sums (sums of squares) added from 0 in increasing slice order;
// an array without slices gives a variable holding 0.
dvariable sum(const dvar3_array& a);
dvariable norm2(const dvar3_array& a);
// The square root of norm2(a) by the scalar sqrt, which ends the run at 0
// (an all-zero array), where its slope is infinite.
dvariable norm(const dvar3_array& a);
// sum(a) divided by the number of elements (size_count).
dvariable mean(const dvar3_array& a);
// The values of a in a new constant array of a's shape; nothing is recorded.
d3_array value(const dvar3_array& a);

// ---- 4- to 7-dimensional arrays -------------------------------------------------------
// Element i of the result is the operation one dimension lower on element i
// of the array operand, with the scalar unchanged; sum adds the elements'
// sums from 0 in increasing index order.
dvariable sum(const dvar4_array& a);
dvar4_array sqrt(const dvar4_array& a);
dvar4_array exp(const dvar4_array& a);
dvar4_array log(const dvar4_array& a);
dvar4_array mfexp(const dvar4_array& a);
dvar4_array operator/(const dvar4_array& a, double d);
dvar4_array operator/(const dvar4_array& a, const prevariable& x);
dvar4_array operator/(const d4_array& a, const prevariable& x);

dvariable sum(const dvar5_array& a);
dvar5_array sqrt(const dvar5_array& a);
dvar5_array exp(const dvar5_array& a);
dvar5_array log(const dvar5_array& a);
dvar5_array mfexp(const dvar5_array& a);
dvar5_array operator/(const dvar5_array& a, double d);
dvar5_array operator/(const dvar5_array& a, const prevariable& x);
dvar5_array operator/(const d5_array& a, const prevariable& x);

dvariable sum(const dvar6_array& a);
dvar6_array operator/(const dvar6_array& a, double d);
dvar6_array operator/(const dvar6_array& a, const prevariable& x);
dvar6_array operator/(const d6_array& a, const prevariable& x);

dvariable sum(const dvar7_array& a);
dvar7_array operator/(const dvar7_array& a, double d);
dvar7_array operator/(const dvar7_array& a, const prevariable& x);
dvar7_array operator/(const d7_array& a, const prevariable& x);
