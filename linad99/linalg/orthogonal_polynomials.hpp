// Orthonormal bases of polynomials at equally spaced points, for smoothing
// terms of model programs. Each column of a one-dimensional result (each
// (i, j) slice of the grid result) is one basis function: of unit length
// and orthogonal to the others. The constant-begin forms hold the abscissa
// still over the first (and last) points, so that every basis function is
// flat there. The work is on doubles and nothing is recorded.
#pragma once

#include "containers/d4_array.hpp"
#include "containers/dmatrix.hpp"

// Rows 1..n (the points), columns 0..deg: column p is the orthonormalised
// polynomial of degree p in the point number j = 1..n, column 0 is 1/sqrt(n)
// throughout. deg >= n leaves no room for the columns n..deg: nothing is
// tested, and they hold normalised rounding noise (or non-finite values where
// the noise is exactly 0), not basis functions.
dmatrix orthpoly(int n, int deg);
// The same basis cut to the columns skip..deg, their numbers kept.
dmatrix orthpoly(int n, int deg, int skip);
// As orthpoly, with every power of the abscissa held at 1 over the first
// nconst points, then rising by one per point from 2 (nconst < 2: orthpoly).
// "nconst too large in orthpoly_constant_begin" (n - 1 < nconst) and "deg too
// large in orthpoly_constant_begin" (n - nconst < deg) go to standard error,
// and the basis is built all the same.
dmatrix orthpoly_constant_begin(int n, int deg, int nconst);
// Abscissae scaled by 1/n, held constant over the first nconst_begin points
// as above (the value there is 1, unscaled) and, for the powers enddeg and
// up, held at n + 1 - nconst_end over the last nconst_end points. The
// warnings are those of orthpoly_constant_begin, the first naming
// nconst_begin.
dmatrix orthpoly_constant_begin_end(int n, int deg, int nconst_begin, int enddeg, int nconst_end);

// Slices 0..degx x 0..degy, each an nx x ny grid (1..nx, 1..ny): slice (i, j)
// orthonormalises x^i y^j over the grid of [0, 1] x [0, 1] against the
// slices before it, i outer and j inner. nx or ny of 1 leaves no spacing:
// the non-constant slices come out non-finite.
d4_array orthpoly2(int degx, int degy, int nx, int ny);
