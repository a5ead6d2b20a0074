// The Metropolis proposals and their reverse densities. Every form walks the
// coordinates in order: coordinate i sees the bounds a(i)/ch(i,i) and
// b(i)/ch(i,i) of its standardized value, and once w(i) is known every later
// coordinate j loses ch(j,i) w(i) from both of its bounds, so y = ch w keeps
// every y(j) inside its initial (a(j), b(j)). A uniform number inverting a
// distribution function is squeezed to 0.9998 u + 0.0001, which keeps the
// draw clear of the bounds.
#include "analysis/mcmc/bounded_multivariate_samplers.hpp"

#include <cmath>

#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "special/cauchy_distribution.hpp"
#include "special/normal_distribution.hpp"

namespace {

double& out(const double& x) { return const_cast<double&>(x); }

double squeezed(double u) { return 0.9998 * u + 0.0001; }

const double root_two_pi = 2.5066272160016134;
// Below this normal mass a slice lies so far in a tail that the normal
// quantile has no digits left there; the Cauchy distribution takes over.
const double least_normal_mass = 1e-5;

// One coordinate's stretch of standardized values and the masses of the
// normal and Cauchy distributions over it.
struct slice {
  double lower;
  double upper;

  double normal_mass() const { return cumd_norm(upper) - cumd_norm(lower); }
  double cauchy_mass() const { return cumd_cauchy(upper) - cumd_cauchy(lower); }
  // The points of the normal and Cauchy distributions truncated to the slice
  // at the fraction s of its mass.
  double normal_at(double m, double s) const { return inv_cumd_norm(m * s + cumd_norm(lower)); }
  double cauchy_at(double mc, double s) const { return inv_cumd_cauchy(mc * s + cumd_cauchy(lower)); }
};

// log of the truncated Cauchy density at w.
double cauchy_term(double w, double mc) { return log_density_cauchy(w) - std::log(mc); }

// log of the probing mixture of the truncated Cauchy (weight p) and the
// truncated normal (weight 1 - p) at w.
double mixture_term(double w, double m, double mc, double p) {
  return std::log(density_cauchy(w) * p / mc + (1.0 - p) * std::exp(-0.5 * w * w) / (root_two_pi * m));
}

// The bounds left to each coordinate as the walk goes, on copies of the
// caller's, and the step built so far.
class coordinate_walk {
 public:
  coordinate_walk(int n, const dvector& a, const dvector& b, const dmatrix& ch)
      : n_(n), lo_(a.indexmin(), a.indexmax()), hi_(b.indexmin(), b.indexmax()), ch_(ch), y_(1, n) {
    lo_ = a;
    hi_ = b;
    y_.initialize();
  }

  slice at(int i) const { return {lo_(i) / ch_(i, i), hi_(i) / ch_(i, i)}; }

  // Coordinate i took the standardized value w.
  void move(int i, double w) {
    for (int j = i; j <= n_; ++j) {
      const double t = ch_(j, i) * w;
      y_(j) += t;
      lo_(j) -= t;
      hi_(j) -= t;
    }
  }

  const dvector& step() const { return y_; }

 private:
  int n_;
  dvector lo_;
  dvector hi_;
  const dmatrix& ch_;
  dvector y_;
};

// The truncated normal coordinate of bounded_multivariate_normal for the
// squeezed uniform s, or its Cauchy fallback: w, with its log density added
// to lp (without the normal's constant, counted in k instead).
double normal_or_cauchy(const slice& c, double s, double& lp, int& k) {
  const double m = c.normal_mass();
  if (m > least_normal_mass) {
    const double w = c.normal_at(m, s);
    lp += -std::log(m) - 0.5 * w * w;
    ++k;
    return w;
  }
  const double mc = c.cauchy_mass();
  const double w = c.cauchy_at(mc, s);
  lp += -std::log(mc) + log_density_cauchy(w);
  return w;
}

// The same terms for a given w.
void normal_or_cauchy_density(const slice& c, double w, double& lp, int& k) {
  const double m = c.normal_mass();
  if (m > least_normal_mass) {
    lp += -std::log(m) - 0.5 * w * w;
    ++k;
  } else {
    lp += -std::log(c.cauchy_mass()) + log_density_cauchy(w);
  }
}

// The full log density of the normal coordinate (constant included), or of
// its Cauchy fallback, at w.
double normal_density_term(const slice& c, double w) {
  const double m = c.normal_mass();
  if (m > least_normal_mass) return -0.5 * w * w - std::log(root_two_pi * m);
  return cauchy_term(w, c.cauchy_mass());
}

// A coordinate of the probing mixture from two uniforms (u1 inverts, u2
// picks the component), its log density added to lp.
double probing_coordinate(const slice& c, double u1, double u2, double p, double& lp) {
  const double s = squeezed(u1);
  const double m = c.normal_mass();
  const double mc = c.cauchy_mass();
  if (m > least_normal_mass) {
    const double w = u2 > p ? c.normal_at(m, s) : c.cauchy_at(mc, s);
    lp += mixture_term(w, m, mc, p);
    return w;
  }
  const double w = c.cauchy_at(mc, s);
  lp += cauchy_term(w, mc);
  return w;
}

double probing_density_term(const slice& c, double w, double p) {
  const double m = c.normal_mass();
  const double mc = c.cauchy_mass();
  if (m > least_normal_mass) return mixture_term(w, m, mc, p);
  return cauchy_term(w, mc);
}

// The uniform coordinate's stretch: its bounds cut to [-1, 1].
struct uniform_stretch {
  double lo;
  double width;
};

uniform_stretch uniform_of(const slice& c) {
  const double lo = c.lower <= -1.0 ? -1.0 : c.lower;
  const double hi = c.upper >= 1.0 ? 1.0 : c.upper;
  return {lo, hi - lo};
}

}  // namespace

dvector bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                    const double& lp) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    const double u = better_rand(seed);
    walk.move(i, normal_or_cauchy(walk.at(i), squeezed(u), sum, k));
  }
  out(lp) = sum + k * std::log(0.3989424488876037);
  return walk.step();
}

void bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch, long&,
                                      const double& lp, const dvector& w) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    normal_or_cauchy_density(walk.at(i), w(i), sum, k);
    walk.move(i, w(i));
  }
  out(lp) = sum + k * std::log(0.3989424488876037);
}

dvector bounded_multivariate_uniform(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                     const double& lp) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double u = better_rand(seed);
    const uniform_stretch s = uniform_of(walk.at(i));
    sum -= std::log(s.width);
    walk.move(i, u * s.width + s.lo);
  }
  out(lp) = sum;
  return walk.step();
}

void bounded_multivariate_uniform_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch, long&,
                                       const double& lp, const dvector& w) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    sum -= std::log(uniform_of(walk.at(i)).width);
    walk.move(i, w(i));
  }
  out(lp) = sum;
}

dvector new_probing_bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                                long& seed, const double& lp, double p) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  const double u0 = better_rand(seed);
  if (u0 > 0.95) {
    for (int i = 1; i <= n; ++i) {
      const double u1 = better_rand(seed);
      const double u2 = better_rand(seed);
      walk.move(i, probing_coordinate(walk.at(i), u1, u2, p, sum));
    }
    out(lp) = std::log(0.95 * std::exp(-sum) + 0.05) + sum;
  } else {
    for (int i = 1; i <= n; ++i) {
      const double u1 = better_rand(seed);
      const slice c = walk.at(i);
      const double m = c.normal_mass();
      const double w = m > least_normal_mass ? c.normal_at(m, squeezed(u1))
                                             : c.cauchy_at(c.cauchy_mass(), squeezed(u1));
      sum += normal_density_term(c, w);
      walk.move(i, w);
    }
    out(lp) = sum;
  }
  return walk.step();
}

void new_probing_bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                                  long& seed, const double& lp, const dvector& w, double p) {
  double normal_sum = 0.0;
  {
    coordinate_walk walk(n, a, b, ch);
    for (int i = 1; i <= n; ++i) {
      better_rand(seed);
      normal_sum += normal_density_term(walk.at(i), w(i));
      walk.move(i, w(i));
    }
  }
  double probing_sum = 0.0;
  {
    coordinate_walk walk(n, a, b, ch);
    for (int i = 1; i <= n; ++i) {
      probing_sum += probing_density_term(walk.at(i), w(i), p);
      walk.move(i, w(i));
    }
  }
  out(lp) = std::log(0.95 * std::exp(normal_sum - probing_sum) + (1.0 - 0.95)) + probing_sum;
}

dvector probing_bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                            long& seed, const double& lp, double p) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double u1 = better_rand(seed);
    const double u2 = better_rand(seed);
    walk.move(i, probing_coordinate(walk.at(i), u1, u2, p, sum));
  }
  out(lp) = sum;
  return walk.step();
}

void probing_bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch, long&,
                                              const double& lp, const dvector& w, double p) {
  coordinate_walk walk(n, a, b, ch);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    sum += probing_density_term(walk.at(i), w(i), p);
    walk.move(i, w(i));
  }
  out(lp) = sum;
}

dvector bounded_robust_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch1,
                                           const dmatrix& ch2, double x, long& seed, const double& mass) {
  const double u = better_rand(seed);
  const dmatrix& ch = x < u ? static_cast<const dmatrix&>(ch1) : ch2;
  coordinate_walk walk(n, a, b, ch);
  double product = 1.0;
  for (int i = 1; i <= n; ++i) {
    const double u1 = better_rand(seed);
    const slice c = walk.at(i);
    const double m = c.normal_mass();
    product *= m;
    walk.move(i, c.normal_at(m, squeezed(u1)));
  }
  out(mass) = product;
  return walk.step();
}
