// Temporary: the two log-gamma functions the incomplete beta function calls,
// until the log-gamma family joins the library; its own header replaces this
// one then. Nothing but the incomplete beta's sources includes it.
#pragma once

#include "variables/prevariable.hpp"

// log Gamma(z) by a six-term Lanczos series (absolute error about 1e-10).
double gammln(double z);
// log Gamma(z) by a nine-coefficient Lanczos series with its digamma slope as
// one entry, and the reflection formula below 0.5.
dvariable gammln(const prevariable& z);
