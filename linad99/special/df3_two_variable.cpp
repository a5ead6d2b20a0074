// Arithmetic of the third-order two-variable type. Every partial is indexed
// by the multiset of its variables, so each rule is written once over the
// index pairs (i, j) and triples (i, j, k) that stand for the three second
// and four third partials: the product rule of Leibniz and, for a function
// f of one argument u, the chain rule of Faa di Bruno,
//   h_i   = f' u_i
//   h_ij  = f'' u_i u_j + f' u_ij
//   h_ijk = f''' u_i u_j u_k + f'' (u_ij u_k + u_ik u_j + u_jk u_i) + f' u_ijk.
#include "special/df3_two_variable.hpp"

#include <cmath>

namespace {

struct index_pair {
  int i, j;
};
struct index_triple {
  int i, j, k;
};
// One representative of each second and third partial, in storage order.
constexpr index_pair pairs[] = {{0, 0}, {0, 1}, {1, 1}};
constexpr index_triple triples[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// f(u) from f and its first three derivatives at u's value.
df3_two_variable chain(const df3_two_variable& u, double f0, double f1, double f2, double f3) {
  df3_two_variable h(f0);
  for (int i = 0; i < 2; ++i) h.first(i) = f1 * u.first(i);
  for (const index_pair& p : pairs) {
    h.second(p.i, p.j) = f2 * u.first(p.i) * u.first(p.j) + f1 * u.second(p.i, p.j);
  }
  for (const index_triple& t : triples) {
    const int i = t.i, j = t.j, k = t.k;
    h.third(i, j, k) =
        f3 * u.first(i) * u.first(j) * u.first(k) +
        f2 * (u.second(i, j) * u.first(k) + u.second(i, k) * u.first(j) + u.second(j, k) * u.first(i)) +
        f1 * u.third(i, j, k);
  }
  return h;
}

}  // namespace

df3_two_variable& df3_two_variable::operator+=(const df3_two_variable& v) {
  for (int n = 0; n < 10; ++n) d[n] += v.d[n];
  return *this;
}

df3_two_variable& df3_two_variable::operator-=(const df3_two_variable& v) {
  for (int n = 0; n < 10; ++n) d[n] -= v.d[n];
  return *this;
}

df3_two_variable& df3_two_variable::operator*=(double c) {
  for (double& e : d) e *= c;
  return *this;
}

df3_two_variable& df3_two_variable::operator*=(const df3_two_variable& v) { return *this = *this * v; }

df3_two_variable operator-(const df3_two_variable& u) {
  df3_two_variable h = u;
  h *= -1.0;
  return h;
}

df3_two_variable operator+(const df3_two_variable& u, const df3_two_variable& v) {
  df3_two_variable h = u;
  h += v;
  return h;
}

df3_two_variable operator-(const df3_two_variable& u, const df3_two_variable& v) {
  df3_two_variable h = u;
  h -= v;
  return h;
}

// h_ijk = u_ijk v + u_ij v_k + u_ik v_j + u_jk v_i + u_i v_jk + u_j v_ik + u_k v_ij + u v_ijk
df3_two_variable operator*(const df3_two_variable& u, const df3_two_variable& v) {
  const double u0 = u.value(), v0 = v.value();
  df3_two_variable h(u0 * v0);
  for (int i = 0; i < 2; ++i) h.first(i) = u.first(i) * v0 + u0 * v.first(i);
  for (const index_pair& p : pairs) {
    const int i = p.i, j = p.j;
    h.second(i, j) = u.second(i, j) * v0 + u.first(i) * v.first(j) + u.first(j) * v.first(i) +
                     u0 * v.second(i, j);
  }
  for (const index_triple& t : triples) {
    const int i = t.i, j = t.j, k = t.k;
    h.third(i, j, k) = u.third(i, j, k) * v0 + u.second(i, j) * v.first(k) + u.second(i, k) * v.first(j) +
                       u.second(j, k) * v.first(i) + u.first(i) * v.second(j, k) +
                       u.first(j) * v.second(i, k) + u.first(k) * v.second(i, j) + u0 * v.third(i, j, k);
  }
  return h;
}

// u * (1/v), with 1/v by the chain rule: f' = -1/v^2, f'' = 2/v^3, f''' = -6/v^4
df3_two_variable operator/(const df3_two_variable& u, const df3_two_variable& v) { return u * (1.0 / v); }

df3_two_variable operator+(const df3_two_variable& u, double c) {
  df3_two_variable h = u;
  h += df3_two_variable(c);
  return h;
}
df3_two_variable operator+(double c, const df3_two_variable& u) { return u + c; }

df3_two_variable operator-(const df3_two_variable& u, double c) { return u + (-c); }
df3_two_variable operator-(double c, const df3_two_variable& u) { return -u + c; }

df3_two_variable operator*(const df3_two_variable& u, double c) {
  df3_two_variable h = u;
  h *= c;
  return h;
}
df3_two_variable operator*(double c, const df3_two_variable& u) { return u * c; }

df3_two_variable operator/(const df3_two_variable& u, double c) { return u * (1.0 / c); }

df3_two_variable operator/(double c, const df3_two_variable& u) {
  const double r = 1.0 / u.value();
  const double r2 = r * r;
  return chain(u, c * r, -c * r2, 2.0 * c * r2 * r, -6.0 * c * r2 * r2);
}

// exp is its own derivative of every order.
df3_two_variable exp(const df3_two_variable& u) {
  const double e = std::exp(u.value());
  return chain(u, e, e, e, e);
}

// f' = 1/u, f'' = -1/u^2, f''' = 2/u^3
df3_two_variable log(const df3_two_variable& u) {
  const double r = 1.0 / u.value();
  return chain(u, std::log(u.value()), r, -r * r, 2.0 * r * r * r);
}

// f' = cos u, f'' = -sin u, f''' = -cos u
df3_two_variable sin(const df3_two_variable& u) {
  const double s = std::sin(u.value()), c = std::cos(u.value());
  return chain(u, s, c, -s, -c);
}
