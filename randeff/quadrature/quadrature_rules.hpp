// Nodes and weights of the quadrature rules the random-effects integrals use:
// Gauss-Hermite for the weight exp(-t^2) on the real line, its normalised form
// for a standardised random effect, and Gauss-Legendre on an interval. The
// vectors keep their own index bases; n is their size.
#pragma once

#include <fvar.hpp>

// Nodes x (largest first) and weights w of the n-point rule for
// the integral of f(t) exp(-t^2) over the real line. x and w must have the
// same bounds.
void gauss_hermite(const dvector& x, const dvector& w);
// The same rule for the integral of f(t) over the real line: nodes and weights
// of gauss_hermite for f(t) exp(-t^2) after the substitution t = s/sqrt(2),
// each weight multiplied back by the exp(-t^2) it was made for.
void normalized_gauss_hermite(const dvector& x, const dvector& w);
// Nodes x (smallest first) and weights w of the n-point rule for the integral
// of f(t) over [a, b]; the two-argument form takes [0, 1].
void gauss_legendre(double a, double b, const dvector& x, const dvector& w);
void gauss_legendre(const dvector& x, const dvector& w);
