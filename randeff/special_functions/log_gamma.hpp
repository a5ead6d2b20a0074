// log Gamma of df1b2variables and the log-factorials and log binomial
// coefficients built on it. The nine-term Lanczos kernel records its own
// first three derivatives; the rest are compositions of recorded operations.
#pragma once

#include "df1b2/df1b2variable.hpp"

// log Gamma(x) by the nine-term Lanczos series, for x >= 0.5.
df1b2variable gammlnguts(df1b2variable x);
// log Gamma(x); below 0.5 by the reflection log pi - log(sin(pi x)) - log Gamma(1 - x).
df1b2variable gammln(const df1b2variable& x);
// log Gamma(x + 1).
df1b2variable factln(const df1b2variable& x);
// log (n choose k) = factln(n) - factln(k) - factln(n - k).
df1b2variable log_comb(double n, const df1b2variable& k);
df1b2variable log_comb(const df1b2variable& n, const df1b2variable& k);
df1b2variable log_comb(const df1b2variable& n, double k);
