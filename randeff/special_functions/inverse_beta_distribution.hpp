// The inverse of the renormalised beta distribution function of
// df1b2variables, and the Student t quantile and the beta and t deviates
// built on it. The inverse solves on values and records its partials in
// both shapes and the probability by implicit differentiation; the others
// are compositions.
#pragma once

#include "df1b2/df1b2variable.hpp"

// The x in [eps, 1 - eps] with (I_x(a, b) - I_eps(a, b))/(I_(1-eps)(a, b) - I_eps(a, b)) = y,
// I the regularised incomplete beta function; illegal arguments stop as the
// constant form does.
df1b2variable inv_cumd_beta_stable(const df1b2variable& a, const df1b2variable& b, const df1b2variable& y,
                                   double eps);
// The u-quantile of Student's t with n degrees of freedom, through the inverse
// with shapes n/2 and 1/2 at the two-sided tail probability.
df1b2variable inv_cumd_t(const df1b2variable& n, const df1b2variable& u, double eps);
// inv_cumd_t(n, 0.9999 Phi(x) + 0.00005, 1e-7): finite for every x.
df1b2variable t_deviate(const df1b2variable& x, const df1b2variable& n);
// inv_cumd_beta_stable(a, b, 0.9999999 Phi(x) + 5e-8, eps).
df1b2variable beta_deviate(const df1b2variable& a, const df1b2variable& b, const df1b2variable& x, double eps);
