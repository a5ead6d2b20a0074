// Arithmetic of constant matrices with scalars and with other matrices, the
// compound additions and the largest element. Each operation works row by
// row through the vector operation of the same kind, so a result has the
// first operand's row range and, row by row, its column ranges (ragged
// matrices stay ragged). Nothing records derivatives.
#pragma once

#include "containers/dmatrix.hpp"

// Row i = row i of m with the scalar. The result's rows take over the blocks
// of the row results; an unallocated m gives an unallocated result.
dmatrix operator*(const dmatrix& m, double d);
dmatrix operator*(double d, const dmatrix& m);
dmatrix operator+(const dmatrix& m, double d);
dmatrix operator+(double d, const dmatrix& m);
dmatrix operator-(const dmatrix& m, double d);
dmatrix operator-(double d, const dmatrix& m);
// -1.0 times m.
dmatrix operator-(const dmatrix& m);

// Row i = row i of x plus (minus) row i of m. The row ranges and the first
// rows' column ranges must agree (else status 21); a later pair of rows with
// other bounds ends the run through the vector operation (status 1).
dmatrix operator+(const dmatrix& x, const dmatrix& m);
dmatrix operator-(const dmatrix& x, const dmatrix& m);

// Adds (subtracts) m into x row by row and returns x. The row ranges must be
// equal (else status 21); each pair of rows must have equal bounds, else the
// vector compound operation ends the run (status 21).
dmatrix& operator+=(dmatrix& x, const dmatrix& m);
dmatrix& operator-=(dmatrix& x, const dmatrix& m);

// The largest of the row maxima, scanned from the first row; a later row
// wins only with a strictly larger maximum. A matrix without rows, or with an
// empty row, has no maximum: it ends the run with status 1.
double max(const dmatrix& m);
