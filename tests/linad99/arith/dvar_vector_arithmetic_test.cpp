// Arithmetic of variable vectors with vectors, constants and scalars: one
// table of every form (values with recording off, gradients against formulas
// and central differences at origins 0 and 3, with default and spilling
// stacks), including aliased operands and every compound assignment; the
// records each form leaves; the rounding, sign and range details; and the
// bound mismatches that end the run.
#include <fvar.hpp>

#include <cmath>
#include <optional>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;
using G = std::vector<double>;

// The operations read these through c3 and the expected formulas read them directly, so both sides
// of a case change together. The three values differ in size and sign, so a mixed-up index or a
// lost minus sign alters the result.
const double c[] = {0.5, -2.0, 3.0};
// Serves as addend, factor, numerator and divisor in the table, so it must not be 0.
const double d = 2.5;

// Constants over v's first index.
dvector c3(V v) { return make_point(v.indexmin(), {c[0], c[1], c[2]}); }
// The first three elements of the point as a recorded copy.
dvar_vector x3(V v) { return operand(v, v.indexmin(), v.indexmin(), 3); }
// The point's fourth element, the scalar operand.
prevariable s4(V v) { return v(v.indexmin() + 3); }

// Collects f(0) to f(n - 1). Since f takes a plain int, weight itself can be passed, and each(3,
// weight) is the gradient of a form whose elements are the operand's elements plus something
// independent of them.
G each(int n, const std::function<double(int)>& f) {
  G g(n);
  for (int k = 0; k < n; ++k) g[k] = f(k);
  return g;
}
// Lines up partial gradients in the order of the point: first the vector operand's part, then that
// of the second vector or the scalar. The first argument is taken by value because it is extended
// and returned.
G join(G a, const G& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The derivative of the weighted sum with respect to a scalar that is added to all three elements;
// forms that subtract the scalar use its negative.
double sum_w() { return weight(0) + weight(1) + weight(2); }
// sum_k weight(k) f(k) over three elements.
double weighted(const std::function<double(int)>& f) {
  // Gives the scalar's derivative in products and quotients, where element k contributes its own
  // factor: for v * x, f(k) is p[k].
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += weight(k) * f(k);
  return s;
}
// A scalar result as a one-element vector over v's first index.
dvar_vector as_vector(V v, const prevariable& r) {
  // Lets a form with a scalar result go through the same table and the same weighted_sum as the
  // vector forms. The gradient formulas of the rows using it have no weight(0) factor, so they
  // rely on weight(0) being 1.
  dvar_vector z(v.indexmin(), v.indexmin());
  z(v.indexmin()) = r;
  return z;
}

// One form: its result from the point vector, the result's elements and the
// gradient of weighted_sum(result), both by formula. Results take the
// operands' first index unless renumbered from 1.
struct arithmetic_case {
  // Appears in failure messages, with the origin appended.
  std::string name;
  // Receives the whole point as one vector and cuts its operands out of it. The compound forms
  // work on such a copy, held in a local x, and return it.
  std::function<dvar_vector(V)> op;
  // All operands laid end to end. Its length differs between rows, from 1 for a lone scalar to 6
  // for two vectors.
  G point;
  // Expected elements in result order; their number is also the expected size of the result.
  std::function<G(P)> values;
  // One derivative for each element of the point, in the same order, including zeros for elements
  // the result does not depend on.
  std::function<G(P)> gradient;
  // Left empty, the result must start at the origin under test. The concatenations set it to 1,
  // because they drop their operands' numbering.
  std::optional<int> first_index = std::nullopt;
};

// Elements 0 to 2 are the first operand and 3 to 5 the second, so "v + w" gives 1.5 + 0.5 = 2, -2
// + 3 = 1 and 4 - 1.25 = 2.75.
const G pair6 = {1.5, -2.0, 4.0, 0.5, 3.0, -1.25};
// The vector operand followed by the scalar that s4 picks out. The scalar must not be 0, since "v
// / x" divides by it and the gradient divides by its square.
const G with_x = {1.5, -2.0, 4.0, 1.75};
// No element may be 0: "d / v" divides by each of them, and "v /= v(j)" divides by the middle one.
const G three = {1.5, -2.0, 4.0};

// The gradient test and the value test both run these rows, so a new form needs one row only.
// Operations must find their operands relative to v.indexmin(), because each row is run with the
// point starting at 0 and at 3.
std::vector<arithmetic_case> arithmetic_cases() {
  return {
      // ---- vector with vector
      {"v + w", [](V v) { return first_half(v) + second_half(v); }, pair6,
       [](P p) { return each(3, [&](int k) { return p[k] + p[k + 3]; }); },
       [](P) { return join(each(3, weight), each(3, weight)); }},
      {"v - w", [](V v) { return first_half(v) - second_half(v); }, pair6,
       [](P p) { return each(3, [&](int k) { return p[k] - p[k + 3]; }); },
       [](P) { return join(each(3, weight), each(3, [](int k) { return -weight(k); })); }},
      {"v + v", [](V v) { dvar_vector x = x3(v); return x + x; }, three,
       [](P p) { return each(3, [&](int k) { return 2 * p[k]; }); },
       [](P) { return each(3, [](int k) { return 2 * weight(k); }); }},
      {"v - v", [](V v) { dvar_vector x = x3(v); return x - x; }, three,
       [](P) { return G{0, 0, 0}; }, [](P) { return G{0, 0, 0}; }},
      // ---- vector with constant vector
      {"c + v", [](V v) { return c3(v) + x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return c[k] + p[k]; }); },
       [](P) { return each(3, weight); }},
      {"v + c", [](V v) { return x3(v) + c3(v); }, three,
       [](P p) { return each(3, [&](int k) { return p[k] + c[k]; }); },
       [](P) { return each(3, weight); }},
      {"c - v", [](V v) { return c3(v) - x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return c[k] - p[k]; }); },
       [](P) { return each(3, [](int k) { return -weight(k); }); }},
      {"v - c", [](V v) { return x3(v) - c3(v); }, three,
       [](P p) { return each(3, [&](int k) { return p[k] - c[k]; }); },
       [](P) { return each(3, weight); }},
      // ---- vector with scalar variable
      {"x + v", [](V v) { return s4(v) + x3(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] + p[3]; }); },
       [](P) { return join(each(3, weight), {sum_w()}); }},
      {"v + x", [](V v) { return x3(v) + s4(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] + p[3]; }); },
       [](P) { return join(each(3, weight), {sum_w()}); }},
      {"x + v, x an element of v",
       [](V v) {
         // The scalar is an element of the same copy that is the vector operand. The results are
         // p[k] + p[1], here -0.5, -4 and 2, and the middle element's derivative is its own weight
         // plus the sum of all weights, as it also enters every result as the scalar.
         dvar_vector x = x3(v);
         return x(x.indexmin() + 1) + x;
       },
       three, [](P p) { return each(3, [&](int k) { return p[k] + p[1]; }); },
       [](P) { return each(3, [](int k) { return weight(k) + (k == 1 ? sum_w() : 0.0); }); }},
      {"x - v", [](V v) { return s4(v) - x3(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[3] - p[k]; }); },
       [](P) { return join(each(3, [](int k) { return -weight(k); }), {sum_w()}); }},
      {"v - x", [](V v) { return x3(v) - s4(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] - p[3]; }); },
       [](P) { return join(each(3, weight), {-sum_w()}); }},
      {"c - x", [](V v) { return c3(v) - v(v.indexmin()); }, {1.75},
       [](P p) { return each(3, [&](int k) { return c[k] - p[0]; }); },
       [](P) { return G{-sum_w()}; }},
      {"v * x", [](V v) { return x3(v) * s4(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] * p[3]; }); },
       [](P p) {
         // Product rule: each vector element gets its weight times the scalar, and the scalar
         // collects weight(k) * p[k] over all elements.
         return join(each(3, [&](int k) { return weight(k) * p[3]; }),
                     {weighted([&](int k) { return p[k]; })});
       }},
      {"x * v", [](V v) { return s4(v) * x3(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] * p[3]; }); },
       [](P p) {
         return join(each(3, [&](int k) { return weight(k) * p[3]; }),
                     {weighted([&](int k) { return p[k]; })});
       }},
      {"x * c", [](V v) { return v(v.indexmin()) * c3(v); }, {1.75},
       [](P p) { return each(3, [&](int k) { return c[k] * p[0]; }); },
       [](P) { return G{weighted([](int k) { return c[k]; })}; }},
      {"c * x", [](V v) { return c3(v) * v(v.indexmin()); }, {1.75},
       [](P p) { return each(3, [&](int k) { return c[k] * p[0]; }); },
       [](P) { return G{weighted([](int k) { return c[k]; })}; }},
      {"v / x", [](V v) { return x3(v) / s4(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] / p[3]; }); },
       [](P p) {
         // The scalar's part is the derivative of p[k] / x, which is -p[k] / (x * x), summed with
         // the weights. For the middle element, -2 over 1.75, that is 2 / 3.0625 before weighting.
         return join(each(3, [&](int k) { return weight(k) / p[3]; }),
                     {-weighted([&](int k) { return p[k]; }) / (p[3] * p[3])});
       }},
      {"x / v", [](V v) { return s4(v) / x3(v); }, with_x,
       [](P p) { return each(3, [&](int k) { return p[3] / p[k]; }); },
       [](P p) {
         // Here the vector is the divisor, so its elements get -x / (p[k] * p[k]), for the middle
         // one -1.75 / 4 = -0.4375 before weighting, while the scalar gets the sum of the weighted
         // reciprocals.
         return join(each(3, [&](int k) { return -weight(k) * p[3] / (p[k] * p[k]); }),
                     {weighted([&](int k) { return 1 / p[k]; })});
       }},
      // ---- vector with double
      {"d + v", [](V v) { return d + x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return d + p[k]; }); },
       [](P) { return each(3, weight); }},
      {"v + d", [](V v) { return x3(v) + d; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] + d; }); },
       [](P) { return each(3, weight); }},
      {"d - v", [](V v) { return d - x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return d - p[k]; }); },
       [](P) { return each(3, [](int k) { return -weight(k); }); }},
      {"v - d", [](V v) { return x3(v) - d; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] - d; }); },
       [](P) { return each(3, weight); }},
      {"v * d", [](V v) { return x3(v) * d; }, three,
       [](P p) { return each(3, [&](int k) { return d * p[k]; }); },
       [](P) { return each(3, [](int k) { return d * weight(k); }); }},
      {"d * v", [](V v) { return d * x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return d * p[k]; }); },
       [](P) { return each(3, [](int k) { return d * weight(k); }); }},
      {"d / v", [](V v) { return d / x3(v); }, three,
       [](P p) { return each(3, [&](int k) { return d / p[k]; }); },
       [](P p) { return each(3, [&](int k) { return -weight(k) * d / (p[k] * p[k]); }); }},
      {"v / d", [](V v) { return x3(v) / d; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] / d; }); },
       [](P) { return each(3, [](int k) { return weight(k) / d; }); }},
      // ---- sign flips
      {"-v (free form)", [](V v) { return operator-(x3(v)); }, three,
       [](P p) { return each(3, [&](int k) { return -p[k]; }); },
       [](P) { return each(3, [](int k) { return -weight(k); }); }},
      {"v.operator-() (member form)", [](V v) { return x3(v).operator-(); }, three,
       [](P p) { return each(3, [&](int k) { return -p[k]; }); },
       [](P) { return each(3, [](int k) { return -weight(k); }); }},
      // ---- dot products with a constant
      {"c * v (dot)", [](V v) { return as_vector(v, c3(v) * x3(v)); }, three,
       [](P p) { return G{c[0] * p[0] + c[1] * p[1] + c[2] * p[2]}; },
       [](P) { return each(3, [](int k) { return c[k]; }); }},
      {"v * c (dot)", [](V v) { return as_vector(v, x3(v) * c3(v)); }, three,
       [](P p) { return G{c[0] * p[0] + c[1] * p[1] + c[2] * p[2]}; },
       [](P) { return each(3, [](int k) { return c[k]; }); }},
      {"dot of empty vectors", [](V v) { return as_vector(v, dvector(1, 0) * dvar_vector()); },
       three, [](P) { return G{0}; }, [](P) { return G{0, 0, 0}; }},
      // ---- compound assignments
      {"v += d", [](V v) { dvar_vector x = x3(v); x += d; return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] + d; }); },
       [](P) { return each(3, weight); }},
      {"v -= d", [](V v) { dvar_vector x = x3(v); x -= d; return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] - d; }); },
       [](P) { return each(3, weight); }},
      {"v += c", [](V v) { dvar_vector x = x3(v); x += c3(v); return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] + c[k]; }); },
       [](P) { return each(3, weight); }},
      {"v -= c", [](V v) { dvar_vector x = x3(v); x -= c3(v); return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] - c[k]; }); },
       [](P) { return each(3, weight); }},
      {"v += w", [](V v) { dvar_vector x = first_half(v); x += second_half(v); return x; }, pair6,
       [](P p) { return each(3, [&](int k) { return p[k] + p[k + 3]; }); },
       [](P) { return join(each(3, weight), each(3, weight)); }},
      {"v -= w", [](V v) { dvar_vector x = first_half(v); x -= second_half(v); return x; }, pair6,
       [](P p) { return each(3, [&](int k) { return p[k] - p[k + 3]; }); },
       [](P) { return join(each(3, weight), each(3, [](int k) { return -weight(k); })); }},
      {"v += v", [](V v) { dvar_vector x = x3(v); x += x; return x; }, three,
       [](P p) { return each(3, [&](int k) { return 2 * p[k]; }); },
       [](P) { return each(3, [](int k) { return 2 * weight(k); }); }},
      {"v -= v", [](V v) { dvar_vector x = x3(v); x -= x; return x; }, three,
       [](P) { return G{0, 0, 0}; }, [](P) { return G{0, 0, 0}; }},
      {"v += x", [](V v) { dvar_vector x = x3(v); x += s4(v); return x; }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] + p[3]; }); },
       [](P) { return join(each(3, weight), {sum_w()}); }},
      {"v -= x", [](V v) { dvar_vector x = x3(v); x -= s4(v); return x; }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] - p[3]; }); },
       [](P) { return join(each(3, weight), {-sum_w()}); }},
      {"v += v(j) adds the old v(j) throughout",
       [](V v) {
         // The addend is an element that the loop itself overwrites. With 1.5, -2, 4 the result
         // must be -0.5, -4, 2; reading the addend again after the middle element had changed
         // would turn the last into 4 - 4 = 0.
         dvar_vector x = x3(v);
         x += x(x.indexmin() + 1);
         return x;
       },
       three, [](P p) { return each(3, [&](int k) { return p[k] + p[1]; }); },
       [](P) { return each(3, [](int k) { return weight(k) + (k == 1 ? sum_w() : 0.0); }); }},
      {"v -= v(j) subtracts the old v(j) throughout",
       [](V v) {
         // The expected result is 3.5, 0, 6. Once the middle element has become 0, a fresh read
         // would subtract nothing and leave the last element at 4, so the old value has to be kept
         // for the whole operation.
         dvar_vector x = x3(v);
         x -= x(x.indexmin() + 1);
         return x;
       },
       three, [](P p) { return each(3, [&](int k) { return p[k] - p[1]; }); },
       [](P) { return each(3, [](int k) { return weight(k) - (k == 1 ? sum_w() : 0.0); }); }},
      {"v *= d", [](V v) { dvar_vector x = x3(v); x *= d; return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] * d; }); },
       [](P) { return each(3, [](int k) { return d * weight(k); }); }},
      {"v *= x", [](V v) { dvar_vector x = x3(v); x *= s4(v); return x; }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] * p[3]; }); },
       [](P p) {
         return join(each(3, [&](int k) { return weight(k) * p[3]; }),
                     {weighted([&](int k) { return p[k]; })});
       }},
      {"v *= v(j) multiplies by the old v(j) throughout",
       [](V v) {
         // The factor stays at -2 throughout, giving -3, 4, -8; picking up the updated middle
         // element would make the last one 4 * 4 = 16.
         dvar_vector x = x3(v);
         x *= x(x.indexmin() + 1);
         return x;
       },
       three, [](P p) { return each(3, [&](int k) { return p[k] * p[1]; }); },
       [](P p) {
         // The middle element multiplies all three results, itself included. Its derivative is
         // therefore weight(1) * p[1] as a vector element plus this whole sum as the factor, and
         // the two weight(1) * p[1] terms together give the 2 * p[1] of a square.
         const double wp = weighted([&](int k) { return p[k]; });
         return each(3, [&](int k) { return weight(k) * p[1] + (k == 1 ? wp : 0.0); });
       }},
      {"v /= d", [](V v) { dvar_vector x = x3(v); x /= d; return x; }, three,
       [](P p) { return each(3, [&](int k) { return p[k] * (1 / d); }); },
       [](P) { return each(3, [](int k) { return weight(k) / d; }); }},
      {"v /= x", [](V v) { dvar_vector x = x3(v); x /= s4(v); return x; }, with_x,
       [](P p) { return each(3, [&](int k) { return p[k] * (1 / p[3]); }); },
       [](P p) {
         // Same derivatives as "v / x". Only the expected values are written differently, as a
         // product with the reciprocal, to follow how the compound form rounds.
         return join(each(3, [&](int k) { return weight(k) / p[3]; }),
                     {-weighted([&](int k) { return p[k]; }) / (p[3] * p[3])});
       }},
      {"v /= v(j) divides by the old v(j) throughout",
       [](V v) {
         // With the old divisor -2 the result is -0.75, 1, -2. The middle element turns into 1 on
         // the way, so dividing by its new value would leave the last element at 4.
         dvar_vector x = x3(v);
         x /= x(x.indexmin() + 1);
         return x;
       },
       three, [](P p) { return each(3, [&](int k) { return p[k] * (1 / p[1]); }); },
       [](P p) {
         // The middle result is p[1] / p[1], constantly 1, so weight(1) drops out of the
         // derivative and only the outer two elements contribute, each through -p[k] / (p[1] *
         // p[1]).
         const double others = weight(0) * p[0] + weight(2) * p[2];
         return each(3, [&](int k) { return k == 1 ? -others / (p[1] * p[1]) : weight(k) / p[1]; });
       }},
      // ---- concatenation
      {"a & b renumbers from 1",
       [](V v) {
         // The second operand is numbered from 7 at either origin and the first from lb, so the
         // result's range of 1 to 5 cannot come from simply continuing one operand's numbering.
         const int lb = v.indexmin();
         return operand(v, lb, lb, 2) & operand(v, lb + 2, 7, 3);
       },
       {1.5, -2.0, 4.0, 0.5, 3.0}, [](P p) { return p; }, [](P) { return each(5, weight); }, 1},
      {"empty & b is b from 1", [](V v) { return dvar_vector() & x3(v); }, three,
       [](P p) { return p; }, [](P) { return each(3, weight); }, 1},
      {"empty & empty is empty", [](V) { return dvar_vector() & dvar_vector(); }, three,
       [](P) { return G{}; }, [](P) { return G{0, 0, 0}; }, 1},
      // ---- chains whose temporaries reuse arena cells
      {"((v + x) * 2 - c) / x, three times",
       [](V v) {
         dvariable s = 0.0;
         // Each pass builds and drops the same temporaries again, so the reverse sweep has to keep
         // apart the uses that one cell had in different passes. Three equal passes just triple
         // the value and every derivative.
         for (int m = 0; m < 3; ++m) s += weighted_sum(((x3(v) + s4(v)) * 2.0 - c3(v)) / s4(v));
         return as_vector(v, s);
       },
       with_x,
       [](P p) { return G{3 * weighted([&](int k) { return ((p[k] + p[3]) * 2 - c[k]) / p[3]; })}; },
       [](P p) {
         // Element k of the chain equals 2 + (2 * p[k] - c[k]) / x, which is why the scalar's
         // derivative holds only 2 * p[k] - c[k] and the added x cancels. For the first element
         // that is 2 + 2.5 / 1.75, the same as 6 / 1.75.
         return join(each(3, [&](int k) { return 3 * weight(k) * 2 / p[3]; }),
                     {-3 * weighted([&](int k) { return 2 * p[k] - c[k]; }) / (p[3] * p[3])});
       }},
  };
}

// Takes its stack sizes from the test parameter, so the table is run again for every set of sizes
// in the instantiation below.
class ArithmeticGradients : public with_stack_sizes {};

TEST_P(ArithmeticGradients, EveryFormAgreesWithFormulaAndDifferences) {
  for (int lb : {0, 3}) {
    for (const arithmetic_case& r : arithmetic_cases()) {
      // The lambda below holds its own copy of the operation and does not refer back to the table
      // row.
      const auto op = r.op;
      // Reduces the result to a scalar with weighted_sum, since a gradient needs one dependent
      // variable. The distinct origins catch code that assumes a fixed first index.
      expect_gradient_agrees(r.name + " from " + std::to_string(lb),
                             [op](V v) { return weighted_sum(op(v)); }, make_point(lb, r.point),
                             r.gradient(r.point), 1e-10);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, ArithmeticGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

TEST(ArithmeticValues, RecordingOffComputesEveryFormAndMovesNeitherStack) {
  gradient_structure engine;
  // Has to precede the first variable vector, because the checks below expect that not even
  // building the point leaves an entry.
  gradient_structure::set_NO_DERIVATIVES();
  // Taken once for the whole table, so an entry left behind by one row also fails all the rows
  // after it; the first name reported is the one to look at.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  for (int lb : {0, 3}) {
    for (const arithmetic_case& r : arithmetic_cases()) {
      const std::string name = r.name + " from " + std::to_string(lb);
      const dvar_vector v(make_point(lb, r.point));
      const dvar_vector z = r.op(v);
      const G expected = r.values(r.point);
      EXPECT_EQ(z.indexmin(), r.first_index.value_or(lb)) << name;
      // Stops the test on a mismatch, as the loop below indexes expected by the size of z. For
      // "empty & empty" both sizes are 0 and the loop does nothing.
      ASSERT_EQ(z.size(), static_cast<int>(expected.size())) << name;
      for (int k = 0; k < z.size(); ++k) {
        // Allows a few units in the last place, so a division and a product with the reciprocal
        // both pass here. The exact rounding is pinned down separately in ArithmeticDetails.
        EXPECT_DOUBLE_EQ(value(z(z.indexmin() + k)), expected[k]) << name << ", element " << k;
      }
      EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before) << name;
      EXPECT_EQ(gradient_structure::fp->offset, 0u) << name;
    }
  }
}

// What each form leaves on the stacks, for operands of length 3.
struct record_case {
  const char* name;
  // Takes v as non-const because the compound forms change it in place; the other operands are
  // read only.
  std::function<void(dvar_vector& v, V w, const dvector& k, const prevariable& x)> op;
  // Expected growth of the gradient stack, 0 for the in-place forms whose derivative is the
  // identity, such as adding a constant.
  long entries;
  std::size_t values;            // saved doubles
  std::size_t vector_positions;  // saved vector positions
  std::size_t scalar_positions;  // saved scalar positions
  std::size_t markers;           // marker characters
};

// The counts hold for length 3 only: forms with one entry per element expect 3, the concatenation
// of two vectors 6, and the four saved doubles of "v * x" are the length plus one. For a form with
// a single entry, that count includes initialising z, so taking over the result must record
// nothing further.
std::vector<record_case> record_cases() {
  using D = const dvector&;
  using X = const prevariable&;
  using W = dvar_vector&;
  return {
      {"v + w", [](W v, V w, D, X) { dvar_vector z = v + w; }, 1, 0, 3, 0, 8},
      {"v - w", [](W v, V w, D, X) { dvar_vector z = v - w; }, 1, 0, 3, 0, 8},
      {"c + v", [](W v, V, D k, X) { dvar_vector z = k + v; }, 1, 0, 2, 0, 8},
      {"v + c", [](W v, V, D k, X) { dvar_vector z = v + k; }, 1, 0, 2, 0, 8},
      {"c - v", [](W v, V, D k, X) { dvar_vector z = k - v; }, 1, 0, 2, 0, 8},
      {"v - c", [](W v, V, D k, X) { dvar_vector z = v - k; }, 1, 0, 2, 0, 8},
      {"x + v", [](W v, V, D, X x) { dvar_vector z = x + v; }, 1, 0, 2, 1, 8},
      {"v + x", [](W v, V, D, X x) { dvar_vector z = v + x; }, 1, 0, 2, 1, 8},
      {"x - v", [](W v, V, D, X x) { dvar_vector z = x - v; }, 1, 0, 2, 1, 8},
      {"v - x", [](W v, V, D, X x) { dvar_vector z = v - x; }, 1, 0, 2, 1, 8},
      {"c - x", [](W, V, D k, X x) { dvar_vector z = k - x; }, 1, 0, 1, 1, 6},
      {"d + v", [](W v, V, D, X) { dvar_vector z = 2.0 + v; }, 1, 0, 2, 0, 8},
      {"v + d", [](W v, V, D, X) { dvar_vector z = v + 2.0; }, 1, 0, 2, 0, 8},
      {"d - v", [](W v, V, D, X) { dvar_vector z = 2.0 - v; }, 1, 0, 2, 0, 8},
      {"v - d", [](W v, V, D, X) { dvar_vector z = v - 2.0; }, 1, 0, 2, 0, 8},
      {"-v", [](W v, V, D, X) { dvar_vector z = operator-(v); }, 1, 0, 2, 0, 8},
      {"v.operator-()", [](W v, V, D, X) { dvar_vector z = v.operator-(); }, 1, 0, 2, 0, 3},
      {"v * x", [](W v, V, D, X x) { dvar_vector z = v * x; }, 1, 4, 2, 1, 8},
      {"x * v", [](W v, V, D, X x) { dvar_vector z = x * v; }, 1, 4, 2, 1, 8},
      {"v * d", [](W v, V, D, X) { dvar_vector z = v * 2.0; }, 1, 1, 2, 0, 8},
      {"d * v", [](W v, V, D, X) { dvar_vector z = 2.0 * v; }, 1, 1, 2, 0, 8},
      {"x * c", [](W, V, D k, X x) { dvar_vector z = x * k; }, 1, 3, 2, 1, 4},
      {"c * x", [](W, V, D k, X x) { dvar_vector z = k * x; }, 1, 3, 2, 1, 4},
      {"v / x", [](W v, V, D, X x) { dvar_vector z = v / x; }, 1, 4, 2, 1, 8},
      {"x / v", [](W v, V, D, X x) { dvar_vector z = x / v; }, 1, 4, 2, 1, 8},
      {"d / v", [](W v, V, D, X) { dvar_vector z = 2.0 / v; }, 1, 4, 2, 0, 8},
      {"v / d", [](W v, V, D, X) { dvar_vector z = v / 2.0; }, 1, 1, 2, 0, 8},
      {"c * v", [](W v, V, D k, X) { dvariable r = k * v; }, 1, 3, 2, 1, 8},
      {"v * c", [](W v, V, D k, X) { dvariable r = v * k; }, 1, 3, 2, 1, 8},
      {"v += d", [](W v, V, D, X) { v += 2.0; }, 0, 0, 0, 0, 0},
      {"v -= d", [](W v, V, D, X) { v -= 2.0; }, 0, 0, 0, 0, 0},
      {"v += c", [](W v, V, D k, X) { v += k; }, 0, 0, 0, 0, 0},
      {"v -= c", [](W v, V, D k, X) { v -= k; }, 0, 0, 0, 0, 0},
      {"v += w", [](W v, V w, D, X) { v += w; }, 1, 0, 2, 0, 8},
      {"v -= w", [](W v, V w, D, X) { v -= w; }, 1, 0, 2, 0, 8},
      {"v += x", [](W v, V, D, X x) { v += x; }, 1, 0, 1, 1, 6},
      {"v -= x", [](W v, V, D, X x) { v -= x; }, 1, 0, 1, 1, 6},
      {"v *= d: one scalar entry per element", [](W v, V, D, X) { v *= 2.0; }, 3, 0, 0, 0, 0},
      {"v *= x: one scalar entry per element", [](W v, V, D, X x) { v *= x; }, 3, 0, 0, 0, 0},
      {"v /= d", [](W v, V, D, X) { v /= 2.0; }, 1, 1, 1, 0, 8},
      {"v /= x", [](W v, V, D, X x) { v /= x; }, 1, 4, 1, 1, 8},
      {"a & b: one scalar entry per element", [](W v, V w, D, X) { dvar_vector z = v & w; }, 6,
       0, 0, 0, 0},
  };
}

TEST(ArithmeticRecord, EachFormLeavesItsEntriesAndSavedItems) {
  gradient_structure engine;
  dvar_vector v(1, 3), w(1, 3);
  for (int i = 1; i <= 3; ++i) {
    // All rows share v, so changes made in place carry over to later rows. The compound forms undo
    // one another (+= 2 then -= 2, *= 2 and *= x then /= 2 and /= x), which brings v back to about
    // 1, 2, 3 for the concatenation at the end.
    v.elem_value(i) = i;
    w.elem_value(i) = 2.0 * i;
  }
  const dvector k = make_point(1, {1, 2, 4});
  const dvariable x = nograd_assign(1.5);
  for (const record_case& r : record_cases()) {
    // Both positions are read afresh for each row, because nothing is rewound between rows and
    // only the difference belongs to the form.
    const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
    const unsigned int offset = gradient_structure::fp->offset;
    r.op(v, w, k, x);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr - before, r.entries) << r.name;
    // Converts the item counts to bytes. "v * x" must add 4 doubles, 2 vector positions, 1 pointer
    // and the bytes of 8 marker characters.
    EXPECT_EQ(gradient_structure::fp->offset - offset,
              r.values * sizeof(double) + r.vector_positions * position_bytes +
                  r.scalar_positions * sizeof(void*) + marker_bytes(r.markers))
        << r.name;
  }
}

TEST(ArithmeticDetails, DivisionByADoubleRoundsAsSpecifiedForEachForm) {
  gradient_structure engine;
  independent_variables start(1, 1);
  start(1) = 5.0;
  dvar_vector v(start);
  // Compared exactly, because the results of the two ways of dividing are neighbouring doubles
  // that a tolerant comparison would accept as equal.
  const dvar_vector q = v / 3.0;
  EXPECT_EQ(value(q(1)), 1.6666666666666667);  // a true division
  dvar_vector u(1, 1);
  // u has its own element and takes over the value of v, so dividing u in place leaves v at 5 and
  // the gradient has to travel back through this assignment.
  u = v;
  u /= 3.0;
  EXPECT_EQ(value(u(1)), 1.6666666666666665);  // 5 times the double nearest 1/3
  // With adjoint 1 on u after the division, v's adjoint is 1/3.
  dvariable f = u(1) * 1.0;
  dvector g(1, 1);
  gradcalc(1, g);
  // An adjoint of 1 gives the same double whether it is divided by 3 or multiplied by 1.0 / 3.0,
  // so the exact comparison holds for either way of writing the reverse step.
  EXPECT_EQ(g(1), 1.0 / 3.0);
}

// The sweep seeds the result named by the last entry: a dot product ending
// the recording must name its scalar result, or every adjoint stays 0.
TEST(ArithmeticDetails, ADotProductEndingTheRecordingIsItsResult) {
  gradient_structure engine;
  const dvector k = make_point(2, {0.5, -2.0, 3.0});
  for (bool constant_first : {true, false}) {
    dvector g(2, 4);
    {
      // The inner scope ends the variables of one recording before the next operand order is tried
      // with the same engine, while g lives on for the comparison.
      independent_variables start(2, 4);
      for (int i = 2; i <= 4; ++i) start(i) = i;
      dvar_vector v(start);
      // Nothing may be recorded between this line and gradcalc, or the sweep would start from
      // another result. Reading value(f) adds no entry.
      dvariable f = constant_first ? k * v : v * k;
      // The terms are 1, -6 and 12, which sum to exactly 7 in double arithmetic, so no tolerance
      // is needed.
      EXPECT_EQ(value(f), 0.5 * 2 - 2.0 * 3 + 3.0 * 4);
      gradcalc(3, g);
    }
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(g(i), k(i)) << (constant_first ? "c * v" : "v * c");
  }
}

// Negation has to flip the sign bit: computing 0 - x instead would give +0 for x = +0. The test
// looks at signbit because 0.0 and -0.0 compare equal.
TEST(ArithmeticDetails, SignFlipsOfZeroGiveNegativeZero) {
  gradient_structure engine;
  dvar_vector v(1, 2);
  v.elem_value(1) = 0.0;
  v.elem_value(2) = -0.0;
  // The const reference selects the free operator, since the member form needs a non-const object;
  // on v itself the minus sign picks the member.
  const dvar_vector& constant_v = v;
  const dvar_vector free_form = -constant_v;
  const dvar_vector member_form = -v;
  EXPECT_TRUE(std::signbit(value(free_form(1))));
  EXPECT_FALSE(std::signbit(value(free_form(2))));
  EXPECT_TRUE(std::signbit(value(member_form(1))));
  EXPECT_FALSE(std::signbit(value(member_form(2))));
}

TEST(ArithmeticDetails, ConstantConcatenationCopiesAndRenumbers) {
  // The two ranges, 4 to 5 and -2 to 0, neither touch nor start at 1. The values run from 1 to 5
  // in the expected order, so z(i) == i checks order and renumbering together.
  const dvector a = make_point(4, {1, 2});
  const dvector b = make_point(-2, {3, 4, 5});
  const dvector z = a & b;
  ASSERT_EQ(z.indexmin(), 1);
  ASSERT_EQ(z.indexmax(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(z(i), i);
  // An empty left operand does not let b through unchanged: its range of -2 to 0 still becomes 1
  // to 3.
  const dvector only_b = dvector() & b;
  EXPECT_EQ(only_b.indexmin(), 1);
  EXPECT_EQ(only_b(3), 5.0);
  const dvector none = dvector() & dvector();
  // The empty result is marked by an upper bound one below the lower bound.
  EXPECT_EQ(none.indexmin(), 1);
  EXPECT_EQ(none.indexmax(), 0);
}

TEST(ArithmeticBounds, OperandsOverDifferentRangesEndTheRun) {
  gradient_structure engine;
  // Both ranges hold three elements and are only shifted by one, so a check that compared lengths
  // alone would let these operands through.
  dvar_vector v(1, 3), w(0, 2);
  const dvector k(0, 2);
  // Each form reports its own signature, and the order of the operand types in the text follows
  // the order in the expression. The expected texts must match character for character, spacing
  // included.
  EXPECT_FATAL(v + w, 1,
               "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
               "_CONST dvar_vector& v2)\n");
  EXPECT_FATAL(v - w, 1,
               "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
               "_CONST dvar_vector& v2)\n");
  EXPECT_FATAL(k + v, 1,
               "Incompatible bounds in dvar_vector operator + (_CONST dvector& v1,"
               "_CONST dvar_vector& v2)\n");
  EXPECT_FATAL(v + k, 1,
               "Incompatible bounds in dvar_vector operator + (_CONST dvar_vector& v1,"
               "_CONST dvector& v2)\n");
  EXPECT_FATAL(k - v, 1,
               "Incompatible bounds in dvar_vector operator - (_CONST dvector& v1,"
               "_CONST dvar_vector& v2)\n");
  EXPECT_FATAL(v - k, 1,
               "Incompatible bounds in dvar_vector operator - (_CONST dvar_vector& v1,"
               "_CONST dvector& v2)\n");
  EXPECT_FATAL(k * v, 1,
               "Incompatible bounds in dvariable operator * (_CONST dvector& v1,"
               "_CONST dvar_vector& v2)\n");
  EXPECT_FATAL(v * k, 1,
               "Incompatible bounds in dvariable operator * (_CONST dvar_vector& v1,"
               "_CONST dvector& v2)\n");
  // The compound assignments are expected to end with 21 where the binary operators above end with
  // 1.
  EXPECT_FATAL(v += k, 21,
               "Incompatible bounds in dvar_vector& dvar_vector::operator += (_CONST dvector& v1)\n");
  EXPECT_FATAL(v -= k, 21,
               "Incompatible bounds in dvar_vector& dvar_vector::operator -= (_CONST dvector& v1)\n");
  EXPECT_FATAL(v += w, 21,
               "Incompatible bounds in dvar_vector& dvar_vector::operator += (_CONST dvar_vector& "
               "v1)\n");
  EXPECT_FATAL(v -= w, 21,
               "Incompatible bounds in dvar_vector& dvar_vector::operator -= (_CONST dvar_vector& "
               "v1)\n");
}

// Covers the three operand pairings: two variable vectors, constant with variable, and variable
// with constant. Unlike the previous test, the ranges here share their lower bound and differ in
// the upper one.
TEST(ArithmeticBounds, ShapeCheckReportsTheCallersTextAndEndsTheRun) {
  gradient_structure engine;
  dvar_vector a(1, 3), b(1, 4), same(1, 3);
  const dvector ka(1, 3), kb(1, 4);
  // Equal ranges must return quietly; a wrong report would end the run at this point, outside any
  // EXPECT_FATAL.
  shape_check(a, same, "never printed");
  shape_check(ka, same, "never printed");
  shape_check(a, ka, "never printed");
  // The caller's text is appended directly to the fixed wording, without a space in between, and a
  // newline closes the message.
  EXPECT_FATAL(shape_check(a, b, "dvar_vector f(v, w)"), 1,
               " Vector sizes do no match indvar_vector f(v, w)\n");
  EXPECT_FATAL(shape_check(ka, b, "f(c, w)"), 1, " Vector sizes do no match inf(c, w)\n");
  EXPECT_FATAL(shape_check(b, ka, "f(w, c)"), 1, " Vector sizes do no match inf(w, c)\n");
}

}  // namespace
