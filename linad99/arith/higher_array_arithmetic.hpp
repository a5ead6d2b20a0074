// Arithmetic, elementwise functions and reductions of the constant 3- to
// 7-dimensional arrays. Every form applies the operation one dimension lower
// to each slice (element at one first index): a d3_array goes through the
// dmatrix operations, a d4_array through the d3_array ones, and so on, so a
// result has its operand's shape, ragged slices included. Nothing records.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// Slice i of the result is the matrix function of slice i. sqr is the square
// root, like sqrt; square squares every element. mfexp takes the matrix
// form's cut, 60 unless given.
d3_array sin(const d3_array& a);
d3_array cos(const d3_array& a);
d3_array tan(const d3_array& a);
d3_array exp(const d3_array& a);
d3_array log(const d3_array& a);
d3_array sqrt(const d3_array& a);
d3_array sqr(const d3_array& a);
d3_array square(const d3_array& a);
d3_array pow(const d3_array& a, int e);
d3_array mfexp(const d3_array& a);
d3_array mfexp(const d3_array& a, double c);

// Slice i of the result is the matrix operation of slice i with d.
d3_array operator*(double d, const d3_array& a);
d3_array operator*(const d3_array& a, double d);
d3_array operator+(double d, const d3_array& a);
d3_array operator+(const d3_array& a, double d);
d3_array operator-(double d, const d3_array& a);
d3_array operator-(const d3_array& a, double d);
d3_array operator/(const d3_array& a, double d);
// Every element is d divided by the element of a.
d3_array operator/(double d, const d3_array& a);

// Slice i of the result is the matrix operation on slice i of a and slice i
// of b, which tests the two slices' shapes in its own words. b must have
// every slice index of a (else status 21); extra slices of b are not read.
d3_array operator+(const d3_array& a, const d3_array& b);
d3_array operator-(const d3_array& a, const d3_array& b);
d3_array elem_prod(const d3_array& a, const d3_array& b);
d3_array elem_div(const d3_array& a, const d3_array& b);

// A matrix over a's slice range whose row i holds slice i times v (the
// constant matrix-vector product, which tests v against the slice's columns).
dmatrix operator*(const d3_array& a, const dvector& v);

// Slice i of the result is the d3_array function of slice i.
d4_array sqrt(const d4_array& a);
d4_array exp(const d4_array& a);
d4_array log(const d4_array& a);
d4_array mfexp(const d4_array& a);

// Every element divided by d, slice by slice through the next lower
// dimension's division.
d4_array operator/(const d4_array& a, double d);
d5_array operator/(const d5_array& a, double d);
d6_array operator/(const d6_array& a, double d);
d7_array operator/(const d7_array& a, double d);
// Every element is d divided by the element of a.
d4_array operator/(double d, const d4_array& a);

// The sum over the slices of the matrix norm2 (sum of squares), added from 0
// in increasing slice order, and its square root.
double norm2(const d3_array& a);
double norm(const d3_array& a);
// The sum of every value, slice by slice in index order (each slice's sum
// added from 0 in increasing slice order); 0 for an unallocated array, and
// for a d7_array without slices.
double sum(const d3_array& a);
double sum(const d4_array& a);
double sum(const d5_array& a);
double sum(const d6_array& a);
double sum(const d7_array& a);
