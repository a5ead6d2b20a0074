// The exponential, normal, Poisson, Cauchy and negative-binomial deviates;
// the gamma deviate has a file of its own (gamma_variate.cpp).
#include "special/random_deviates.hpp"

#include <cmath>

#include "engine/exit_hooks.hpp"
#include "special/cauchy_distribution.hpp"
#include "special/log_gamma.hpp"

// Turns uniforms from better_rand() into deviates of other distributions by inversion, by
// rejection, or by feeding one deviate into another: the negative-binomial count passes a gamma
// deviate to randpoisson as its mean. The Poisson set-up sits in one object shared by all calls,
// whichever generator they pass.
double expdev(const random_number_generator& rng) {
  double u;
  do {
    u = rng.better_rand();
  } while (u == 0.0);
  return -std::log(u);
}

double gasdev(const random_number_generator& rng) {
  double v1, v2, r;
  do {
    v1 = 2.0 * rng.better_rand() - 1.0;
    v2 = 2.0 * rng.better_rand() - 1.0;
    r = v1 * v1 + v2 * v2;
  } while (r >= 1.0 || r == 0.0);
  return v1 * std::sqrt(-2.0 * std::log(r) / r);
}

namespace {
// The set-up of the last mean: e^-mu below 12; above, sqrt(2 mu), log mu and
// mu log mu - log Gamma(mu + 1).
struct poisson_setup {
  // A mean is at least 0, so -1 makes the first call compute the set-up.
  double oldm = -1.0;
  double g = 0.0;
  double sq = 0.0;
  double alxm = 0.0;
};
poisson_setup poisson;
}  // namespace

double randpoisson(double mu, const random_number_generator& rng) {
  poisson_setup& ps = poisson;
  if (mu < 12.0) {
    if (mu != ps.oldm) {
      ps.oldm = mu;
      ps.g = std::exp(-mu);
    }
    double k = -1.0;
    double t = 1.0;
    // With mu = 1, g is 0.368; uniforms 0.6 and 0.5 give products 0.6 and 0.30, so the count is 1.
    do {
      k += 1.0;
      t *= rng.better_rand();
    } while (t > ps.g);
    return k;
  }
  if (mu != ps.oldm) {
    ps.oldm = mu;
    ps.sq = std::sqrt(2.0 * mu);
    ps.alxm = std::log(mu);
    ps.g = mu * ps.alxm - gammln(mu + 1.0);
  }
  double k, t;
  do {
    double y;
    do {
      y = std::tan(3.141592654 * rng.better_rand());
      k = ps.sq * y + mu;
    } while (k < 0.0);
    k = std::floor(k);
    // The exponential is the Poisson probability at k relative to that at mu, formed in logs so
    // that large factorials do not overflow.
    t = 0.9 * (1.0 + y * y) * std::exp(k * ps.alxm - gammln(k + 1.0) - ps.g);
  } while (rng.better_rand() > t);
  return k;
}

double randcau(const random_number_generator& rng) { return inv_cumd_cauchy(rng.better_rand()); }

double randnegbinomial(double mu, double tau, const random_number_generator& rng) {
  if (tau <= 1.0) {
    ad_fatal("Error in randnegbinomial overdispersion must be >=1\n", 1);
    return 0.0;
  }
  // For mu = 10 and tau = 3, r is 5 and r / mu is 0.5, so lambda has mean 10 and variance 20.
  const double r = mu / (tau - 1.0);
  const double lambda = sgamma(r, rng) / (r / mu);
  return randpoisson(lambda, rng);
}
