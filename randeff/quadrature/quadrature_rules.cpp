// Gauss-Hermite and Gauss-Legendre rules. Each root of the n-th orthogonal
// polynomial is found by Newton's method from the asymptotic starting values of
// Numerical Recipes (2nd ed., section 4.5), the polynomial and its derivative
// coming from the three-term recurrence; the weight follows from the
// derivative at the root. Roots come in pairs +-z, so only half are searched.
#include "quadrature/quadrature_rules.hpp"

#include <cmath>
#include <iostream>
#include <utility>

namespace {

constexpr int max_newton_steps = 50;
constexpr double root_tolerance = 3e-14;

// The derivative of the polynomial at the root just found, for its weight.
struct newton_root {
  double z;
  double slope;
};

// Newton's method for a root of the polynomial whose value and derivative at z
// come from values(z). A root that does not settle is kept at its last value.
// The slope is taken again at the root itself: the one of the last step
// belongs to the point before it, and the outermost weights, which carry the
// high moments, would be off by some 1e-13 at 40 nodes.
template <class Values>
newton_root refine_root(double z, Values values, const char* warning) {
  for (int step = 1;; ++step) {
    const double previous = z;
    const auto [p, dp] = values(previous);
    z = previous - p / dp;
    if (std::fabs(z - previous) <= root_tolerance) break;
    if (step == max_newton_steps) {
      if (warning) std::cerr << warning << "\n";
      break;
    }
  }
  return {z, values(z).dp};
}

struct polynomial_values {
  double p;
  double dp;
};

// The polynomials of degrees n and n - 1 at z of the three-term recurrence
// p_j = next(j, p_(j-1), p_(j-2)), from p_0 and p_(-1) = 0.
template <class Next>
std::pair<double, double> last_two_of_recurrence(int n, double p0, Next next) {
  double p1 = p0;
  double p2 = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double p3 = p2;
    p2 = p1;
    p1 = next(j, p2, p3);
  }
  return {p1, p2};
}

// The orthonormal Hermite polynomial of degree n at z and its derivative,
// from p_j = z sqrt(2/j) p_(j-1) - sqrt((j-1)/j) p_(j-2), p_0 = pi^(-1/4).
polynomial_values hermite_values(int n, double z) {
  const auto [pn, pn1] = last_two_of_recurrence(n, 0.7511255444649427, [z](int j, double p, double q) {
    return z * std::sqrt(2.0 / j) * p - std::sqrt((j - 1.0) / j) * q;
  });
  return {pn, std::sqrt(2.0 * n) * pn1};
}

// The Legendre polynomial of degree n at z and its derivative,
// from j P_j = (2j - 1) z P_(j-1) - (j - 1) P_(j-2), P_0 = 1.
polynomial_values legendre_values(int n, double z) {
  const auto [pn, pn1] = last_two_of_recurrence(n, 1.0, [z](int j, double p, double q) {
    return ((2.0 * j - 1.0) * z * p - (j - 1.0) * q) / j;
  });
  return {pn, n * (z * pn - pn1) / (z * z - 1.0)};
}

// Both vectors of a rule must have the same bounds; false after the report.
bool same_bounds(const dvector& x, const dvector& w) {
  if (x.indexmin() == w.indexmin() && x.indexmax() == w.indexmax()) return true;
  ad_fatal(" Vector size mismatch in Gauss_hermite routine\n", 1);
  return false;
}

// The nodes and weights being filled, element i counted from 1 whatever the
// vectors' base.
class rule_vectors {
 public:
  rule_vectors(const dvector& x, const dvector& w)
      : x_(const_cast<dvector&>(x)), w_(const_cast<dvector&>(w)) {}
  int size() const { return x_.size(); }
  double node(int i) const { return x_.elem(x_.indexmin() + i - 1); }
  // Element i and its mirror n + 1 - i share the weight.
  void set_pair(int i, double node_i, double mirror_node, double weight) {
    const int mirror = size() + 1 - i;
    x_.elem(x_.indexmin() + i - 1) = node_i;
    x_.elem(x_.indexmin() + mirror - 1) = mirror_node;
    w_.elem(w_.indexmin() + i - 1) = w_.elem(w_.indexmin() + mirror - 1) = weight;
  }

 private:
  dvector& x_;
  dvector& w_;
};

}  // namespace

void gauss_hermite(const dvector& x_const, const dvector& w_const) {
  if (!same_bounds(x_const, w_const)) return;
  rule_vectors rule(x_const, w_const);
  const int n = rule.size();
  auto values = [n](double z) { return hermite_values(n, z); };
  double z = 0.0;
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    if (i == 1) {
      z = std::sqrt(2.0 * n + 1) - 1.85575 * std::pow(2.0 * n + 1, -0.16667);
    } else if (i == 2) {
      z -= 1.14 * std::pow(static_cast<double>(n), 0.426) / z;
    } else if (i == 3) {
      z = 1.86 * z - 0.86 * rule.node(1);
    } else if (i == 4) {
      z = 1.91 * z - 0.91 * rule.node(2);
    } else {
      z = 2.0 * z - rule.node(i - 2);
    }
    const newton_root root = refine_root(z, values, "too many iterations in gaussher");
    z = root.z;
    rule.set_pair(i, z, -z, 2.0 / (root.slope * root.slope));
  }
}

void normalized_gauss_hermite(const dvector& x_const, const dvector& w_const) {
  if (!same_bounds(x_const, w_const)) return;
  gauss_hermite(x_const, w_const);
  dvector& x = const_cast<dvector&>(x_const);
  dvector& w = const_cast<dvector&>(w_const);
  const double root_two = 1.4142135623730951;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    w.elem(i) *= std::exp(x.elem(i) * x.elem(i)) * root_two;
    x.elem(i) *= root_two;
  }
}

void gauss_legendre(double a, double b, const dvector& x_const, const dvector& w_const) {
  if (!same_bounds(x_const, w_const)) return;
  rule_vectors rule(x_const, w_const);
  const int n = rule.size();
  auto values = [n](double z) { return legendre_values(n, z); };
  const double middle = (b + a) / 2;
  const double half_length = (b - a) / 2;
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    const double start = std::cos(3.141592654 * (i - 0.25) / (n + 0.5));
    const newton_root root = refine_root(start, values, nullptr);
    const double z = root.z;
    rule.set_pair(i, middle - half_length * z, middle + half_length * z,
                  2.0 * half_length / ((1.0 - z * z) * root.slope * root.slope));
  }
}

void gauss_legendre(const dvector& x, const dvector& w) { gauss_legendre(0.0, 1.0, x, w); }
