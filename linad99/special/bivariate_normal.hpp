// The bivariate standard normal distribution with correlation r and the
// probability of a rectangle under it, for constants. The two routines that
// take their arguments by address keep the calling form of routines shared
// with other languages.
#pragma once

// Phi(z) by a rational approximation (a continued fraction beyond 5 sqrt 2);
// exactly 0 below -37 and 1 above 37.
double cmvphi_(double* z);
// P(X > h, Y > k) for standard normals of correlation r: Gauss-Legendre
// quadrature over the correlation, with an expansion for |r| near 1.
double cmvbvu_(double* h, double* k, double* r);
// P(X <= x, Y <= y).
double cumbvn(const double& x, const double& y, const double& r);
// F(x1, y1) + F(x2, y2) - F(x1, y2) - F(x2, y1): the probability of
// x2 < X <= x1, y2 < Y <= y1 (its sign changes when the bounds are swapped).
double cumbvn(const double& x1, const double& y1, const double& x2, const double& y2,
              const double& r);
