// Reductions of variable vectors to a scalar variable: the sum (also of a
// variable matrix), the squared and plain Euclidean norms and the extreme
// elements; with the sign vector and the smooth positivity floor applied
// element by element. The vector sum is recorded as one entry; the others are
// composed of recorded scalar and vector operations.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/ivector.hpp"
#include "variables/prevariable.hpp"

// The sum of the elements from the lowest index up; an empty vector gives a
// new variable holding 0 and records no vector entry.
dvariable sum(const dvar_vector& v);
// The row sums added in ascending row order.
dvariable sum(const dvar_matrix& m);

// v . v, and its square root; a vector whose v . v is exactly 0 (or not
// positive) gets v . v itself, so a zero vector has value and slopes 0.
dvariable norm2(const dvar_vector& v);
dvariable norm(const dvar_vector& v);

// The smallest and largest element, scanning up with strict comparisons:
// the first of equal extremes is the one whose adjoint the result passes
// back. A vector without elements ends the run (status 1).
dvariable min(const dvar_vector& v);
dvariable max(const dvar_vector& v);

// Over v's range: 1 where v(i) > 0, else -1 (0 gives -1). Nothing recorded.
ivector sgn(const dvar_vector& v);

// The scalar posfun(x(i), eps, pen) of each element, each call adding its
// penalty into pen (written although it is declared constant).
dvar_vector posfun(const dvar_vector& x, double eps, const prevariable& pen);

// The derivative routine of the vector sum, run by the reverse sweep.
void X_dv_sum();
