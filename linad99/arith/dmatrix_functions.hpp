// Elementwise functions of constant matrices and their arithmetic with a
// scalar, applied row by row with the vector forms, so each result has the
// operand's row range and, row by row, its column ranges (rows may be
// ragged). Nothing records derivatives. sqr is the square root; squaring is
// square.
#pragma once

#include "containers/dmatrix.hpp"

// Row i = mfexp of row i, with the cut c (60 by default).
dmatrix mfexp(const dmatrix& m);
dmatrix mfexp(const dmatrix& m, double c);
// Every element squared.
dmatrix square(const dmatrix& m);
// Row i = m(i) / d, or d / m(i).
dmatrix operator/(const dmatrix& m, double d);
dmatrix operator/(double d, const dmatrix& m);

// Every row scaled in place with the vector compound assignment; returns m.
dmatrix& operator*=(dmatrix& m, double d);
dmatrix& operator/=(dmatrix& m, double d);

// Row i = the vector function of row i, copied into a result allocated with
// the operand's row range and per-row column ranges; an unallocated operand
// gives an unallocated result.
dmatrix exp(const dmatrix& m);
dmatrix log(const dmatrix& m);
dmatrix sin(const dmatrix& m);
dmatrix cos(const dmatrix& m);
dmatrix tan(const dmatrix& m);
dmatrix sqrt(const dmatrix& m);
dmatrix sqr(const dmatrix& m);
dmatrix cube(const dmatrix& m);
dmatrix pow(const dmatrix& m, int e);
dmatrix pow(const dmatrix& m, double e);
// Row i = elem_prod (elem_div) of row i of m and row i of n, n's rows read
// through the row accessor; each pair of rows must have equal bounds (else
// status 1 from the vector function).
dmatrix elem_prod(const dmatrix& m, const dmatrix& n);
dmatrix elem_div(const dmatrix& m, const dmatrix& n);
