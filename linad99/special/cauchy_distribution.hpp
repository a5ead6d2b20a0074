// The distribution function of a Cauchy distribution with scale sqrt(2).
#pragma once

// 0.5 + atan(x / sqrt(2)) / pi, with pi taken as 3.1415927.
double cumd_cauchy(const double& x);
