// Inverse distribution functions of df1b2variables and the deviates built
// on them, which turn standard normal random effects into gamma or
// heavy-tailed ones. The inverses solve on values and record the partials
// of the solution by implicit differentiation; the deviates are
// compositions.
#pragma once

#include "df1b2/df1b2variable.hpp"

// The x with P(alpha, x) = p, P the regularised lower incomplete gamma function.
df1b2variable inv_cumd_gamma(const df1b2variable& p, const df1b2variable& alpha);
// inv_cumd_gamma(0.9999 Phi(x) + 0.00005, alpha).
df1b2variable gamma_deviate(const df1b2variable& x, const df1b2variable& alpha);
// inv_cumd_gamma(bounded_cumd_norm(x, bound), alpha).
df1b2variable norm_to_gamma(const df1b2variable& x, const df1b2variable& alpha, double bound);
// The quantile of probability p of 0.95 N(0, 1) + 0.05 N(0, a^2), and of
// 0.95 N(0, 1) + 0.05 Logistic(scale a); both solve with the spread a.
df1b2variable inv_cumd_normal_mixture(const df1b2variable& p, double a);
df1b2variable inv_cumd_normal_logistic_mixture(const df1b2variable& p, double a);
// Those quantiles of 0.99999999 Phi(x) + 5e-9.
df1b2variable robust_normal_mixture_deviate(const df1b2variable& x, double a);
df1b2variable robust_normal_logistic_mixture_deviate(const df1b2variable& x, double a);
