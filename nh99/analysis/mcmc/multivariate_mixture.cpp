// multivariate_mixture. Uniform numbers outside [1e-4, 0.9999] are drawn
// again, so no element comes from the far ends of a quantile function. With
// c0 = log sqrt(2 pi), c1 = c0 - log 3 and c2 = log(pi sqrt 2) the per-element
// log densities are -(z^2/2 + c0), -(9 z^2/2 + c1) and -log(1 + z^2/2) - c2.
#include "analysis/mcmc/multivariate_mixture.hpp"

#include <cmath>

#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "special/cauchy_distribution.hpp"
#include "special/normal_distribution.hpp"

void multivariate_mixture(const dvector& v, int n, long& seed, const double& lq, const double& lc,
                          const double& ln3, int type) {
  dvector& out = const_cast<dvector&>(v);
  double& log_normal = const_cast<double&>(lq);
  double& log_cauchy = const_cast<double&>(lc);
  double& log_narrow = const_cast<double&>(ln3);
  const double c0 = 0.5 * std::log(6.2831854);
  const double c1 = c0 - std::log(3.0);
  const double c2 = std::log(4.442883003792311);
  const bool draws = type == 0 || type == 1 || type == 2;
  log_normal = 0.0;
  log_cauchy = 0.0;
  for (int i = 1; i <= n; ++i) {
    double u = 0.5;
    if (draws) {
      do {
        u = better_rand(seed);
      } while (u < 1e-4 || u > 0.9999);
    }
    double z = 0.0;
    if (type == 0) {
      z = inv_cumd_norm(u);
    } else if (type == 2) {
      z = inv_cumd_norm(u) / 3.0;
    } else {
      z = inv_cumd_cauchy(u);
    }
    out(i) = z;
    const double z2 = z * z;
    log_normal -= 0.5 * z2 + c0;
    log_narrow -= 4.5 * z2 + c1;
    log_cauchy += -std::log(1.0 + 0.5 * z2) - c2;
  }
}
