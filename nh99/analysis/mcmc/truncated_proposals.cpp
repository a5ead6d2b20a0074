// The truncated proposal draws. A uniform number u is squeezed to
// 0.9998 u + 0.0001 before it inverts a distribution function, so the draw
// keeps clear of the bounds; the normal's tail regimes use u as drawn, since
// there it only picks a point of a log-probability range.
// The draws are the formulas' points, so a seed gives the same draws on
// every build; only a point outside the bounds is moved onto them (see
// inside below).
#include "analysis/mcmc/truncated_proposals.hpp"

#include <cmath>

#include "analysis/mcmc/proposal_distributions.hpp"
#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "arith/dmatrix_products.hpp"
#include "special/cauchy_distribution.hpp"
#include "special/mixture_distributions.hpp"
#include "special/normal_distribution.hpp"

namespace {

double& out(const double& x) { return const_cast<double&>(x); }
dvector& out(const dvector& x) { return const_cast<dvector&>(x); }
int& out(const int& x) { return const_cast<int&>(x); }

double squeezed(double u) { return 0.9998 * u + 0.0001; }

dvector copy_of(const dvector& v) {
  dvector c(v.indexmin(), v.indexmax());
  c = v;
  return c;
}

// The three regimes of the truncated normal: the log of its mass, and for a
// uniform u the point of that probability within the bounds.
enum class normal_regime { left_tail, right_tail, central };

normal_regime regime_of(double x1, double x2) {
  if (x2 < -5.0) return normal_regime::left_tail;
  if (x1 > 5.0) return normal_regime::right_tail;
  return normal_regime::central;
}

// Both bounds in one far tail. near is the log probability of the tail
// beyond the bound nearer the centre (log Phi(x2) on the left, log(1 -
// Phi(x1)) on the right), e the ratio of the far bound's tail to it, and the
// mass between the bounds is exp(near) (1 - e).
struct tail_stretch {
  double near;
  double e;
  double log_mass() const { return near + std::log(1.0 - e); }
};

tail_stretch left_tail(double x1, double x2) {
  const double l1 = ln_normal_tail(x1);
  const double l2 = ln_normal_tail(x2);
  return {l2, std::exp(l1 - l2)};
}

tail_stretch right_tail(double x1, double x2) {
  const double l2 = ln_normal_tail(x2);
  const double l1 = ln_normal_tail(x1);
  return {l1, std::exp(l2 - l1)};
}

double normal_log_mass(double x1, double x2) {
  switch (regime_of(x1, x2)) {
    case normal_regime::left_tail:
      return left_tail(x1, x2).log_mass();
    case normal_regime::right_tail:
      return right_tail(x1, x2).log_mass();
    case normal_regime::central:
      break;
  }
  return std::log(cumd_norm(x2) - cumd_norm(x1));
}

// The one guard on a draw. The quick inverses of the far tails and of the
// mixture err by more than the room a narrow stretch leaves, so the
// formula's point can fall outside [x1, x2]: below 6 for 0.23% of the draws
// in (6, 9) and 37% of those in (6, 6.001), below 0.3 for 8.1% of the
// mixture's draws in (0.3, 0.302). A step outside the bounds would take a
// bounded coordinate past them, so such a point, or one that is not a
// number, becomes the bound it crossed (the lower one for a NaN).
double inside(double y, double x1, double x2) {
  if (!(y >= x1)) return x1;
  if (y > x2) return x2;
  return y;
}

using one_dimensional_draw = void (*)(double, double, const double&, const double&, long&);

// The sequential scheme: draw w(i) within the bounds of coordinate i seen
// through the diagonal of ch, then move every later coordinate's bounds by
// its share of the step, so y = ch w stays inside (a, b) coordinate by
// coordinate.
void generate_sequentially(one_dimensional_draw draw, int n, const dvector& a, const dvector& b,
                           const dmatrix& ch, long& seed, const double& lp, const dvector& y) {
  dvector& lo = out(a);
  dvector& hi = out(b);
  dvector& step = out(y);
  out(lp) = 0.0;
  for (int i = 1; i <= n; ++i) {
    double w = 0.0;
    double lpi = 0.0;
    draw(lo(i) / ch(i, i), hi(i) / ch(i, i), w, lpi, seed);
    out(lp) += lpi;
    for (int j = i; j <= n; ++j) {
      const double t = w * ch(j, i);
      step(j) += t;
      lo(j) -= t;
      hi(j) -= t;
    }
  }
}

}  // namespace

void get_bounded_normal(double x1, double x2, const double& y, const double& lp, long& seed) {
  const double u = better_rand(seed);
  double draw = 0.0;
  double log_mass = 0.0;
  switch (regime_of(x1, x2)) {
    case normal_regime::left_tail: {
      // The point whose log Phi lies the fraction u of the way through the stretch.
      const tail_stretch t = left_tail(x1, x2);
      const double target = t.near + std::log((1.0 - t.e) * u + t.e);
      draw = inv_cumd_norm_ln(target);
      log_mass = t.log_mass();
      break;
    }
    case normal_regime::right_tail: {
      // The same on the mirror image, whose log Phi is the upper tail's.
      const tail_stretch t = right_tail(x1, x2);
      const double target = t.near + std::log((1.0 - t.e) * u + t.e);
      draw = -inv_cumd_norm_ln(target);
      log_mass = t.log_mass();
      break;
    }
    case normal_regime::central: {
      const double f1 = cumd_norm(x1);
      const double m = cumd_norm(x2) - f1;
      draw = inv_cumd_norm(m * squeezed(u) + f1);
      log_mass = std::log(m);
      break;
    }
  }
  draw = inside(draw, x1, x2);
  out(y) = draw;
  out(lp) = -0.5 * draw * draw - log_mass;
}

void get_bounded_normal_virtual(double x1, double x2, const double& y, double& lp) {
  lp = -0.5 * y * y - normal_log_mass(x1, x2);
}

void get_bounded_cauchy(double x1, double x2, const double& y, const double& lp, long& seed) {
  const double u = better_rand(seed);
  const double c1 = cumd_cauchy(x1);
  const double m = cumd_cauchy(x2) - c1;
  const double draw = inside(inv_cumd_cauchy(m * squeezed(u) + c1), x1, x2);
  out(y) = draw;
  out(lp) = -std::log(m) - std::log(1.0 + 0.5 * draw * draw);
}

void get_bounded_mixture(double x1, double x2, const double& y, const double& lp, long& seed) {
  const double u = better_rand(seed);
  const double f1 = cumd_mixture(x1);
  const double m = cumd_mixture(x2) - f1;
  const double draw = inside(inv_cumd_mixture(m * squeezed(u) + f1), x1, x2);
  out(y) = draw;
  out(lp) = log_likelihood_mixture(draw) - std::log(m);
}

void generate_actual_multivariate(int n, const dvector& a, const dvector& b, const dmatrix& ch, long& seed,
                                  const double& lp, const dvector& y) {
  generate_sequentially(get_bounded_normal, n, a, b, ch, seed, lp, y);
}

void generate_actual_multivariate_cauchy(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                         long& seed, const double& lp, const dvector& y) {
  generate_sequentially(get_bounded_cauchy, n, a, b, ch, seed, lp, y);
}

void generate_actual_multivariate_mixture(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                          long& seed, const double& lp, const dvector& y) {
  generate_sequentially(get_bounded_mixture, n, a, b, ch, seed, lp, y);
}

void generate_virtual_multivariate(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                   const double& lp, const dvector& w) {
  dvector& lo = out(a);
  dvector& hi = out(b);
  out(lp) = 0.0;
  for (int i = 1; i <= n; ++i) {
    double lpi = 0.0;
    get_bounded_normal_virtual(lo(i) / ch(i, i), hi(i) / ch(i, i), w(i), lpi);
    out(lp) -= lpi;
    for (int j = i; j <= n; ++j) {
      const double t = w(i) * ch(j, i);
      lo(j) -= t;
      hi(j) -= t;
    }
  }
}

dvector bounded_multivariate_cauchy(int n, const dvector& a, dvector& b, const dmatrix& ch, long& seed,
                                    const double& lp, double& lq, const int& flag) {
  dvector y(1, n);
  y.initialize();
  generate_actual_multivariate_cauchy(n, copy_of(a), copy_of(b), ch, seed, lp, y);
  out(flag) = 0;
  lq = n / 2.0 + lp;
  return y;
}

dvector bounded_multivariate_mixture(int n, const dvector& a, dvector& b, const dmatrix& ch, long& seed,
                                     const double& lp, const int& flag) {
  dvector y(1, n);
  y.initialize();
  generate_actual_multivariate_mixture(n, copy_of(a), copy_of(b), ch, seed, lp, y);
  out(flag) = 0;
  return y;
}

dvector bounded_robust_multivariate_normal(int n, const dvector& a, dvector& b, const dmatrix& ch1,
                                           const dmatrix& ch2, const dmatrix& m1, const dmatrix& m2, double x,
                                           long& seed, const double& lp1, const double& lp2, double& lmix,
                                           const int& flag) {
  dvector y(1, n);
  y.initialize();
  const double u = better_rand(seed);
  if (x < u) {
    out(flag) = 0;
    generate_actual_multivariate(n, copy_of(a), copy_of(b), ch1, seed, lp1, y);
    generate_virtual_multivariate(n, copy_of(a), copy_of(b), ch2, lp2, m2 * y);
  } else {
    out(flag) = 1;
    generate_actual_multivariate(n, copy_of(a), copy_of(b), ch2, seed, lp2, y);
    generate_virtual_multivariate(n, copy_of(a), copy_of(b), ch1, lp1, m1 * y);
  }
  out(lp2) -= n * std::log(3.0);
  const double r = n / 2.0 + lp1;
  const double s = n / 2.0 + lp2;
  lmix = r > s ? r + std::log(1.0 - x + x * std::exp(s - r)) : s + std::log((1.0 - x) * std::exp(r - s) + x);
  return y;
}
