// The incomplete beta function of variables. The continued fraction runs on
// values, keeping every intermediate of its recurrence, and a reverse pass
// over those intermediates gives the exact partials of the value returned in
// a, b and x; they are recorded as one three-operand record, so the tape holds
// two entries however many steps the fraction took. Tangents of its state in
// a, b and x run beside the values, so that the fraction stops only when its
// last factor no longer moves with them. The front factor and the symmetry
// step are recorded scalar operations.
#include <cmath>
#include <iostream>
#include <vector>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"
#include "special/incomplete_beta.hpp"
#include "special/log_gamma.hpp"

namespace {

constexpr double eps = 1e-9;

// Step n of the recurrence, from C, D, h of step n - 1:
// alpha = n (b - n) x / ((a - 1 + 2n)(a + 2n)), d' = 1/(1 + alpha D), c' = 1 + alpha/C,
// h' = h d' c', beta = -(a + n)(a + b + n) x / ((a + 2n)(a + 1 + 2n)),
// D = 1/(1 + beta d'), C = 1 + beta/c', delta = D C, h = h' delta.
struct fraction_step {
  double alpha, dp, cp, hp, beta, d, c, delta, h;
};

// Partials in a, b and x, or a tangent in those three directions.
struct shape_partials {
  double a = 0.0, b = 0.0, x = 0.0;
};

shape_partials operator+(const shape_partials& u, const shape_partials& v) {
  return {u.a + v.a, u.b + v.b, u.x + v.x};
}
shape_partials operator*(double s, const shape_partials& u) { return {s * u.a, s * u.b, s * u.x}; }
shape_partials& operator+=(shape_partials& u, const shape_partials& v) { return u = u + v; }

// The partials of D_0 = 1/(1 - (a + b) x/(a + 1)), of alpha and of beta of step n.
shape_partials start_partials(double a, double b, double x, double d0) {
  const double qap = a + 1.0, d02 = d0 * d0;
  return {d02 * (x / qap - (a + b) * x / (qap * qap)), d02 * x / qap, d02 * (a + b) / qap};
}
shape_partials alpha_partials(int n, double a, double b, double x, double alpha) {
  const double n2 = 2.0 * n, alpha_den = (a - 1.0 + n2) * (a + n2);
  return {-alpha * (1.0 / (a - 1.0 + n2) + 1.0 / (a + n2)), n * x / alpha_den,
          n * (b - n) / alpha_den};
}
shape_partials beta_partials(int n, double a, double b, double x, double beta) {
  const double n2 = 2.0 * n, beta_den = (a + n2) * (a + 1.0 + n2);
  return {-x * ((a + b + n) + (a + n)) / beta_den - beta * (1.0 / (a + n2) + 1.0 / (a + 1.0 + n2)),
          -(a + n) * x / beta_den, -(a + n) * (a + b + n) / beta_den};
}

// Tangents of C and D carried forward beside their values, so that the
// fraction can tell when its last factor no longer moves with a, b and x:
// at an integer b the value is exact after b steps while its partials in b
// still change.
struct state_tangents {
  shape_partials c, d;
};

// The tangent of delta of step s, which updates t to the tangents of its C and D.
shape_partials advance_tangents(const fraction_step& s, int n, double a, double b, double x,
                                double c_prev, double d_prev, state_tangents& t) {
  const shape_partials alpha_t = alpha_partials(n, a, b, x, s.alpha);
  const shape_partials dp_t = -s.dp * s.dp * (d_prev * alpha_t + s.alpha * t.d);
  const shape_partials cp_t = (1.0 / c_prev) * alpha_t + (-s.alpha / (c_prev * c_prev)) * t.c;
  const shape_partials beta_t = beta_partials(n, a, b, x, s.beta);
  t.d = -s.d * s.d * (s.dp * beta_t + s.beta * dp_t);
  t.c = (1.0 / s.cp) * beta_t + (-s.beta / (s.cp * s.cp)) * cp_t;
  return s.c * t.d + s.d * t.c;
}

// The fraction has converged when its last factor is 1 and its tangents are 0.
bool settled(double delta, const shape_partials& delta_t) {
  return std::fabs(delta - 1.0) < eps && std::fabs(delta_t.a) < eps &&
         std::fabs(delta_t.b) < eps && std::fabs(delta_t.x) < eps;
}

// The adjoints of h_N passed back through the steps to a, b and x. Running
// adjoints of h, C and D of the previous step stand in for the stored
// vectors: each step reads only its own intermediates and those of the step
// before.
shape_partials reverse_pass(const std::vector<fraction_step>& steps, double a, double b, double x,
                            double d0) {
  shape_partials g;
  double ah = 1.0, ac = 0.0, ad = 0.0;
  for (int n = static_cast<int>(steps.size()); n >= 1; --n) {
    const fraction_step& s = steps[n - 1];
    const double c_prev = n > 1 ? steps[n - 2].c : 1.0;
    const double d_prev = n > 1 ? steps[n - 2].d : d0;
    const double h_prev = n > 1 ? steps[n - 2].h : d0;
    // h = h' delta, delta = D C
    const double a_hp = ah * s.delta;
    const double a_delta = ah * s.hp;
    ad += a_delta * s.c;
    ac += a_delta * s.d;
    // C = 1 + beta/c', D = 1/(1 + beta d')
    double a_beta = ac / s.cp;
    double a_cp = -ac * s.beta / (s.cp * s.cp);
    a_beta -= ad * s.d * s.d * s.dp;
    double a_dp = -ad * s.d * s.d * s.beta;
    g += a_beta * beta_partials(n, a, b, x, s.beta);
    // h' = h d' c'
    const double a_hprev = a_hp * s.dp * s.cp;
    a_dp += a_hp * h_prev * s.cp;
    a_cp += a_hp * h_prev * s.dp;
    // c' = 1 + alpha/C, d' = 1/(1 + alpha D)
    double a_alpha = a_cp / c_prev;
    const double a_cprev = -a_cp * s.alpha / (c_prev * c_prev);
    a_alpha -= a_dp * s.dp * s.dp * d_prev;
    const double a_dprev = -a_dp * s.dp * s.dp * s.alpha;
    g += a_alpha * alpha_partials(n, a, b, x, s.alpha);
    ah = a_hprev;
    ac = a_cprev;
    ad = a_dprev;
  }
  // h_0 = D_0
  ad += ah;
  return g + ad * start_partials(a, b, x, d0);
}

}  // namespace

// h = the continued fraction after N steps
// dh/da, dh/db, dh/dx by the reverse pass over the N steps as run
dvariable betacf(const dvariable& a, const dvariable& b, const dvariable& x, int maxit) {
  const double av = value(a), bv = value(b), xv = value(x);
  const double qab = av + bv, qap = av + 1.0, qam = av - 1.0;
  const double d0 = 1.0 / (1.0 - qab * xv / qap);
  std::vector<fraction_step> steps;
  double c = 1.0, d = d0, h = d0;
  state_tangents t{shape_partials{}, start_partials(av, bv, xv, d0)};
  bool converged = false;
  for (int n = 1; n <= maxit && !converged; ++n) {
    const double n2 = 2.0 * n;
    fraction_step s;
    s.alpha = n * (bv - n) * xv / ((qam + n2) * (av + n2));
    s.dp = 1.0 / (1.0 + s.alpha * d);
    s.cp = 1.0 + s.alpha / c;
    s.hp = h * s.dp * s.cp;
    s.beta = -(av + n) * (qab + n) * xv / ((av + n2) * (qap + n2));
    s.d = 1.0 / (1.0 + s.beta * s.dp);
    s.c = 1.0 + s.beta / s.cp;
    s.delta = s.d * s.c;
    s.h = s.hp * s.delta;
    steps.push_back(s);
    converged = settled(s.delta, advance_tangents(s, n, av, bv, xv, c, d, t));
    c = s.c;
    d = s.d;
    h = s.h;
  }
  if (!converged) {
    std::cerr << "a or b too big, or MAXIT too small in cumulative beta function routine"
              << std::endl;
  }
  dvariable result;
  value(result) = h;
  if (!gradient_structure::no_derivatives) {
    const shape_partials g = reverse_pass(steps, av, bv, xv, d0);
    gradient_structure::GRAD_STACK1->set_gradient_stack(default_evaluation3ind, &result.v->x,
                                                        &a.v->x, g.a, &b.v->x, g.b, &x.v->x, g.x);
  }
  return result;
}

dvariable betai(dvariable a, dvariable b, dvariable x, int maxit) {
  RETURN_ARRAYS_INCREMENT();
  const double xv = value(x);
  if (xv < 0.0 || xv > 1.0) std::cerr << "Bad x in routine betai" << std::endl;
  dvariable bt;
  if (xv == 0.0 || xv == 1.0) {
    bt = 0.0;
  } else {
    bt = exp(gammln(a + b) - gammln(a) - gammln(b) + a * log(x) + b * log(1.0 - x));
  }
  dvariable result;
  if (xv < (value(a) + 1.0) / (value(a) + value(b) + 2.0)) {
    result = bt * betacf(a, b, x, maxit) / a;
  } else {
    dvariable complement = 1.0 - x;
    result = 1.0 - bt * betacf(b, a, complement, maxit) / b;
  }
  RETURN_ARRAYS_DECREMENT();
  return result;
}

dvariable beta(const prevariable& a, const prevariable& b) {
  RETURN_ARRAYS_INCREMENT();
  dvariable result = exp(gammln(a) + gammln(b) - gammln(a + b));
  RETURN_ARRAYS_DECREMENT();
  return result;
}
