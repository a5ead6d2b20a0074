// Elementwise functions of variable vectors: every function's gradient
// against its formula and central differences (origins 0 and 3, chains whose
// temporaries reuse arena cells, stacks small enough to spill), the one entry
// and exact items each recorded function leaves, recording switched off,
// mfexp on both sides of its cut and with a bound, and the failure paths.
#include <fvar.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;
using vector_function = std::function<dvar_vector(V)>;

// The whole point as a recorded copy over the point's range.
dvar_vector all_of(V v) { return operand(v, v.indexmin(), v.indexmin(), v.size()); }

// The case of f applied to the whole point, whose gradient by formula is
// weight(k) slope(p[k]).
gradient_case elementwise(const std::string& name, vector_function f, std::vector<double> point,
                          std::function<double(double)> slope) {
  // f and slope are captured by value because the case outlives this call. The function is
  // weighted so that each element has its own adjoint, which lets an exchange of two elements show
  // in the gradient.
  return {name, [f](V v) { return weighted_sum(f(all_of(v))); }, std::move(point),
          [slope](P p) {
            std::vector<double> g(p.size());
            for (size_t k = 0; k < p.size(); ++k) g[k] = weight(static_cast<int>(k)) * slope(p[k]);
            return g;
          }};
}

// The slope of the absolute value. It returns -1 at 0, where no slope exists, so the points used
// with it stay away from 0.
double sign(double x) { return x > 0 ? 1.0 : -1.0; }

// The value at which mfexp leaves the exponential; the expected values and slopes beyond 60 are
// multiples of it.
const double e60 = std::exp(60.0);
// The scalar log10 divides its slope by this rounded ln 10.
const double rounded_ln10 = 2.3025851;
// The constant bases of pow(c, x).
const double bases[] = {0.5, 2.0, 3.0};

std::vector<gradient_case> function_cases() {
  // Has a negative element, so it serves functions defined on the whole line and integer powers.
  // Logarithms, square roots and fractional powers take the positive point instead.
  const std::vector<double> mixed = {0.5, -1.2, 2.0};
  const std::vector<double> positive = {0.25, 1.5, 3.0};
  return {
      elementwise("exp", [](V x) { return exp(x); }, mixed, [](double x) { return std::exp(x); }),
      elementwise("log", [](V x) { return log(x); }, positive, [](double x) { return 1 / x; }),
      elementwise("sin", [](V x) { return sin(x); }, mixed, [](double x) { return std::cos(x); }),
      elementwise("cos", [](V x) { return cos(x); }, mixed, [](double x) { return -std::sin(x); }),
      elementwise("tan", [](V x) { return tan(x); }, {0.3, -1.1, 0.7},
                  [](double x) { return 1 / (std::cos(x) * std::cos(x)); }),
      elementwise("atan", [](V x) { return atan(x); }, {0.3, -2.0, 4.0},
                  [](double x) { return 1 / (x * x + 1); }),
      elementwise("sqrt", [](V x) { return sqrt(x); }, positive,
                  [](double x) { return 0.5 / std::sqrt(x); }),
      elementwise("sqr is the square root", [](V x) { return sqr(x); }, positive,
                  [](double x) { return 0.5 / std::sqrt(x); }),
      elementwise("square", [](V x) { return square(x); }, mixed, [](double x) { return 2 * x; }),
      elementwise("cube", [](V x) { return cube(x); }, mixed, [](double x) { return 3 * x * x; }),
      elementwise("fourth", [](V x) { return fourth(x); }, mixed,
                  [](double x) { return 4 * x * x * x; }),
      elementwise("pow(v, 3)", [](V x) { return pow(x, 3); }, mixed,
                  [](double x) { return 3 * x * x; }),
      elementwise("pow(v, 2.5)", [](V x) { return pow(x, 2.5); }, positive,
                  [](double x) { return 2.5 * std::pow(x, 1.5); }),
      elementwise("pow(v, -0.5)", [](V x) { return pow(x, -0.5); }, positive,
                  [](double x) { return -0.5 * std::pow(x, -1.5); }),
      {"pow(v, x)",
       [](V v) {
         // The first three coordinates are the bases and the fourth is the exponent, read straight
         // from v.
         return weighted_sum(pow(operand(v, v.indexmin(), v.indexmin(), 3), v(v.indexmin() + 3)));
       },
       {0.5, 1.5, 3.0, 1.7},
       [](P p) {
         std::vector<double> g(4, 0.0);
         const double x = p[3];
         for (int k = 0; k < 3; ++k) {
           g[k] = weight(k) * x * std::pow(p[k], x - 1);
           // The one exponent acts on all three elements, so its derivative is a sum, whereas each
           // base receives a single term: for k = 0, weight(0) * 1.7 * 0.5^0.7.
           g[3] += weight(k) * std::pow(p[k], x) * std::log(p[k]);
         }
         return g;
       }},
      {"pow(v, x) with x an element of v: both contributions reach it",
       [](V v) {
         dvar_vector x = all_of(v);
         // The exponent is the cell of x's first element, so the reverse step adds to that cell
         // both as a base and as the exponent. Storing either contribution instead of adding it
         // would lose the other.
         return weighted_sum(pow(x, x(x.indexmin())));
       },
       {1.7, 0.5, 3.0},
       [](P p) {
         std::vector<double> g(3, 0.0);
         const double x = p[0];
         for (int k = 0; k < 3; ++k) {
           // Must add, not assign: g[0] also collects the exponent's terms, and the pass for k = 0
           // writes to it twice.
           g[k] += weight(k) * x * std::pow(p[k], x - 1);
           g[0] += weight(k) * std::pow(p[k], x) * std::log(p[k]);
         }
         return g;
       }},
      {"pow(c, x)",
       [](V v) {
         // The bases are constants, so the exponent is the only independent variable and the
         // gradient has one element. The base 0.5 has a negative logarithm, which gives the sum a
         // term of the opposite sign.
         const dvector c = make_point(v.indexmin(), {bases[0], bases[1], bases[2]});
         return weighted_sum(pow(c, v(v.indexmin())));
       },
       {1.3},
       [](P p) {
         double g = 0;
         for (int k = 0; k < 3; ++k) g += weight(k) * std::pow(bases[k], p[0]) * std::log(bases[k]);
         return std::vector<double>{g};
       }},
      elementwise("mfexp on both sides of 60", [](V x) { return mfexp(x); }, {59.5, 61.0, 62.5},
                  [](double x) {
                    // With t = x - 60 the continuation is e60 * (1 + 2t) / (1 + t), whose
                    // derivative is e60 / (1 + t)^2. At 61 that is e60 / 4 and at 62.5 it is e60 /
                    // 12.25.
                    return x < 60 ? std::exp(x) : e60 / ((1 + x - 60) * (1 + x - 60));
                  }),
      elementwise("mfexp(v, b) with every element below b", [](V x) { return mfexp(x, 5.0); },
                  mixed, [](double x) { return std::exp(x); }),
      // Composites of scalar functions.
      elementwise("sinh", [](V x) { return sinh(x); }, mixed, [](double x) { return std::cosh(x); }),
      elementwise("cosh", [](V x) { return cosh(x); }, mixed, [](double x) { return std::sinh(x); }),
      elementwise("tanh", [](V x) { return tanh(x); }, mixed,
                  [](double x) { return 1 / (std::cosh(x) * std::cosh(x)); }),
      elementwise("asin", [](V x) { return asin(x); }, {0.3, -0.6, 0.9},
                  [](double x) { return 1 / std::sqrt(1 - x * x); }),
      elementwise("acos", [](V x) { return acos(x); }, {0.3, -0.6, 0.9},
                  [](double x) { return -1 / std::sqrt(1 - x * x); }),
      elementwise("log10", [](V x) { return log10(x); }, positive,
                  [](double x) { return (1 / x) / rounded_ln10; }),
      elementwise("fabs", [](V x) { return fabs(x); }, mixed, sign),
      // Central differences cannot follow the steep cubic inside sfabs's band
      // (|x| <= 0.001); the scalar's own tests cover it.
      elementwise("sfabs", [](V x) { return sfabs(x); }, {1.5, -2.0, 0.7}, sign),
      {"pow(x, v)",
       [](V v) {
         // The base is the first coordinate. The exponents are the three after it, copied to a
         // vector that starts at v's own origin.
         return weighted_sum(pow(v(v.indexmin()), operand(v, v.indexmin() + 1, v.indexmin(), 3)));
       },
       {1.7, 0.5, -1.5, 3.0},
       [](P p) {
         std::vector<double> g(4, 0.0);
         const double x = p[0];
         for (int k = 0; k < 3; ++k) {
           // The shared base gathers a term from each exponent, and each exponent gets one term
           // with log(x), which needs the base 1.7 to be positive.
           g[0] += weight(k) * p[k + 1] * std::pow(x, p[k + 1] - 1);
           g[k + 1] = weight(k) * std::pow(x, p[k + 1]) * std::log(x);
         }
         return g;
       }},
      {"pow(v, w)", [](V v) { return weighted_sum(pow(first_half(v), second_half(v))); },
       {0.5, 1.5, 3.0, 1.2, -0.7, 2.0},
       [](P p) {
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           const double a = p[k], b = p[k + 3];
           g[k] = weight(k) * b * std::pow(a, b - 1);
           // Requires a positive base, which is why the first half of the point is positive while
           // the exponents include -0.7.
           g[k + 3] = weight(k) * std::pow(a, b) * std::log(a);
         }
         return g;
       }},
      // Chains: temporaries freed in turn hand their cells, still holding
      // adjoints during the sweep, to later vectors.
      elementwise("log(exp(v)) = v", [](V x) { return log(exp(x)); }, mixed,
                  [](double) { return 1.0; }),
      {"temporaries freed in turn reuse the same arena cells",
       [](V v) {
         dvar_vector x = all_of(v);
         dvariable s = 0.0;
         // Each round frees the results of sin and square before the next begins, so later rounds
         // can be given their cells. An adjoint left behind by a later round would be counted
         // again by an earlier one.
         for (int m = 0; m < 4; ++m) s += weighted_sum(square(sin(x)));
         return s;
       },
       mixed,
       [](P p) {
         std::vector<double> g(3);
         // One round has the slope 2 sin(p) cos(p) = sin(2p), and the four identical rounds add
         // up.
         for (int k = 0; k < 3; ++k) g[k] = 4 * weight(k) * std::sin(2 * p[k]);
         return g;
       }},
      {"one argument feeding two functions gets both contributions",
       [](V v) {
         dvar_vector x = all_of(v);
         dvariable s = weighted_sum(mfexp(x));
         s += weighted_sum(cube(x));
         return s;
       },
       mixed,
       [](P p) {
         std::vector<double> g(3);
         // The slopes of both functions add up on the shared argument: at 2.0 they are exp(2) and
         // 12, so a routine that overwrote the argument's adjoint would lose one of them.
         for (int k = 0; k < 3; ++k) g[k] = weight(k) * (std::exp(p[k]) + 3 * p[k] * p[k]);
         return g;
       }},
  };
}

// Runs the whole list of cases once for each pair of stack settings, so a routine must read its
// items back correctly from memory and after a spill.
class VectorFunctionGradients : public with_stack_sizes {};

TEST_P(VectorFunctionGradients, EveryFunctionAgreesWithFormulaAndDifferences) {
  expect_cases_agree(function_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, VectorFunctionGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

// sum_i z(i) with adjoint exactly 1 on every element.
dvariable plain_sum(const dvar_vector& z) {
  // Starts from a constant, so the elements are the sole source of derivatives and a gradient
  // through this sum is each element's bare slope, which the tests can compare exactly.
  dvariable s = 0.0;
  for (int i = z.indexmin(); i <= z.indexmax(); ++i) s += z(i);
  return s;
}

TEST(VectorMfexp, ContinuesFromSixtyAndHasNoLowerBound) {
  gradient_structure engine;
  recorded_function f = [](V v) { return plain_sum(mfexp(all_of(v))); };
  const dvector point = make_point(3, {60.0, 61.0, -80.0});
  {
    // The values are read with recording off; it has to be switched on again below, or
    // recorded_gradient would have no entries to sweep.
    gradient_structure::set_NO_DERIVATIVES();
    dvar_vector v(point);
    const dvar_vector z = mfexp(v);
    EXPECT_EQ(value(z(3)), e60);
    // One past the cut, t = 1, the continuation gives e60 * (1 + 2) / (1 + 1).
    EXPECT_EQ(value(z(4)), e60 * 3 / 2);
    // A large negative argument gives the plain exponential, not a value held at some lower limit.
    EXPECT_EQ(value(z(5)), std::exp(-80.0));
    gradient_structure::set_YES_DERIVATIVES();
  }
  // 60 itself takes the continuation, whose slope there is exp(60) as well.
  const dvector g = recorded_gradient(f, point);
  EXPECT_EQ(g(3), e60);
  // At 61 the slope is e60 / (1 + 1)^2. These comparisons are exact because each element's adjoint
  // is 1, so no weight adds rounding.
  EXPECT_EQ(g(4), e60 / 4);
  EXPECT_EQ(g(5), std::exp(-80.0));
}

TEST(VectorMfexp, BoundCapsAtExpOfBoundPrintsALineAndStillPassesTheSlopeBack) {
  gradient_structure engine;
  recorded_function f = [](V v) { return plain_sum(mfexp(all_of(v), 5.0)); };
  // One element above the bound, one equal to it and one below. The equal one counts as capped and
  // prints a line too, though its value exp(5) is the same either way.
  const dvector point = make_point(0, {7.0, 5.0, 2.0});
  ::testing::internal::CaptureStdout();
  const dvector g = recorded_gradient(f, point);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // One line for each element not below the bound, the value in the stream's format.
  EXPECT_EQ(out,
            "In mfexp d =5 mfexp(x) = 148.413\n"
            "In mfexp d =5 mfexp(x) = 148.413\n");
  // Every element differentiates as an exponential of its saved result.
  EXPECT_EQ(g(0), std::exp(5.0));
  EXPECT_EQ(g(1), std::exp(5.0));
  // The element below the bound keeps its own exponential, whereas the capped 7.0 passes back
  // exp(5), the slope at the bound and not the zero slope of a constant.
  EXPECT_EQ(g(2), std::exp(2.0));
  ::testing::internal::CaptureStdout();
  // Recording off must give the same capped values: exp(5) for 7.0 and for 5.0, then exp(2).
  EXPECT_EQ(unrecorded_value(f, point), 2 * std::exp(5.0) + std::exp(2.0));
  ::testing::internal::GetCapturedStdout();
}

TEST(VectorPow, IntegerAndDoubleExponentsGiveTheSameValuesAndAdjoints) {
  gradient_structure engine;
  const dvector point = make_point(0, {0.5, -1.2, 2.0});
  recorded_function by_int = [](V v) { return weighted_sum(pow(all_of(v), 2)); };
  // The literal 2.0 selects the overload with a double exponent. It must still accept the negative
  // base -1.2, which a fractional exponent could not.
  recorded_function by_double = [](V v) { return weighted_sum(pow(all_of(v), 2.0)); };
  EXPECT_EQ(unrecorded_value(by_int, point), unrecorded_value(by_double, point));
  const dvector a = recorded_gradient(by_int, point), b = recorded_gradient(by_double, point);
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(a(i), b(i)) << i;
}

// What each recorded function leaves: one entry naming its routine, and its
// saved items framed by its markers.
struct record_case {
  const char* name;
  // Takes a vector, a scalar variable and a constant vector so that one signature fits every row;
  // a row ignores the arguments its function does not use.
  std::function<dvar_vector(const dvar_vector&, const prevariable&, const dvector&)> op;
  // The reverse routine expected in the pushed entry, compared by address.
  void (*routine)();
  // The opening marker is the first thing saved and the closing one the last. The sweep reads the
  // items backwards, so it meets the closing marker first.
  const char* open;
  const char* close;
  // Grows with the argument's length, unlike the counts below, which stay the same even when the
  // argument is empty.
  std::size_t value_blocks;  // blocks of n saved doubles
  std::size_t doubles;       // single saved doubles
  std::size_t vector_positions;
  std::size_t scalar_positions;
};

// Functions may share a routine: sqr is recorded exactly as sqrt, and mfexp with a bound exactly
// as exp. The bound 10.0 lies above the arguments these tests pass, so no capping line is printed.
std::vector<record_case> record_cases() {
  using X = const prevariable&;
  using C = const dvector&;
  return {
      {"exp", [](V v, X, C) { return exp(v); }, DF_dvexp, "ddd", "hee", 1, 0, 2, 0},
      {"log", [](V v, X, C) { return log(v); }, DF_dvlog, "cdd", "eee", 1, 0, 2, 0},
      {"sin", [](V v, X, C) { return sin(v); }, DF_dvsin, "ddd", "eee", 1, 0, 2, 0},
      {"cos", [](V v, X, C) { return cos(v); }, DF_dvcos, "ddd", "cee", 1, 0, 2, 0},
      {"tan", [](V v, X, C) { return tan(v); }, DF_dvtan, "ddd", "xee", 1, 0, 2, 0},
      {"atan", [](V v, X, C) { return atan(v); }, DF_dvatan, "udd", "eee", 1, 0, 2, 0},
      {"sqrt", [](V v, X, C) { return sqrt(v); }, DF_dvsqrt, "ddd", "eve", 1, 0, 2, 0},
      {"sqr", [](V v, X, C) { return sqr(v); }, DF_dvsqrt, "ddd", "eve", 1, 0, 2, 0},
      {"square", [](V v, X, C) { return square(v); }, DF_dvsquare, "sddd", "eee", 1, 0, 2, 0},
      {"cube", [](V v, X, C) { return cube(v); }, DF_dvcube, "sssd", "tee", 1, 0, 2, 0},
      {"fourth", [](V v, X, C) { return fourth(v); }, DF_dvfourth, "ssf", "gee", 1, 0, 2, 0},
      {"pow(v, n)", [](V v, X, C) { return pow(v, 2); }, DF_dvcpow, "ddf", "eef", 1, 1, 2, 0},
      {"pow(v, e)", [](V v, X, C) { return pow(v, 2.0); }, DF_dvpow, "ddf", "eef", 1, 1, 2, 0},
      {"pow(v, x)", [](V v, X x, C) { return pow(v, x); }, DF_dvdvpow, "ddg", "eeg", 1, 1, 2, 1},
      {"pow(c, x)", [](V, X x, C c) { return pow(c, x); }, DF_cdvpow, "eddg", "feeg", 1, 1, 2, 1},
      {"mfexp(v)", [](V v, X, C) { return mfexp(v); }, DF_dvmfexp, "ddt", "see", 2, 0, 2, 0},
      {"mfexp(v, b)", [](V v, X, C) { return mfexp(v, 10.0); }, DF_dvexp, "ddd", "hee", 1, 0, 2, 0},
  };
}

// Runs every recorded case on arguments of n elements (the constant has n too).
void expect_records(int n) {
  gradient_structure engine;
  // The range starts at 2 so that a result falling back to origin 1 would be noticed. With n = 0
  // the range is 2..1, which gives an empty vector.
  dvar_vector v(2, n + 1);
  dvector c(2, n + 1);
  for (int i = 2; i <= n + 1; ++i) {
    // For n = 3 the elements are 1, 1.5 and 2, positive as log, sqrt and the powers need.
    v.elem_value(i) = 0.5 * i;
    c(i) = 1.5 * i;
  }
  dvariable x = 1.25;
  for (const record_case& r : record_cases()) {
    grad_stack* gs = gradient_structure::GRAD_STACK1;
    // Read afresh for each row, because the previous row has moved both stacks.
    const grad_stack_entry* before = gs->ptr;
    const unsigned int start = gradient_structure::fp->offset;
    dvar_vector z = r.op(v, x, c);
    const unsigned int end = gradient_structure::fp->offset;
    ASSERT_EQ(gs->ptr, before + 1) << r.name << " n=" << n;
    // ptr points at the next free entry, so the one just pushed is right below it. The assertion
    // above must hold first, or this would look at some other entry.
    EXPECT_EQ(gs->ptr[-1].func, r.routine) << r.name;
    const std::size_t markers = std::strlen(r.open) + std::strlen(r.close);
    // For pow(v, x) with n = 3 this is four doubles (three results and one single value), two
    // vector positions, one scalar pointer and six marker characters. With n = 0 one double
    // remains.
    EXPECT_EQ(end - start, (r.value_blocks * n + r.doubles) * sizeof(double) +
                               r.vector_positions * position_bytes +
                               r.scalar_positions * sizeof(void*) + marker_bytes(markers))
        << r.name << " n=" << n;
#ifdef MORVIL_SAFE_BUILD
    const char* buff = gradient_structure::fp->buff;
    // Looks at the raw bytes between the two offsets: the opening marker must begin exactly at
    // start and the closing one must stop exactly at end, so nothing is saved outside them.
    EXPECT_EQ(std::string(buff + start, std::strlen(r.open)), r.open) << r.name;
    EXPECT_EQ(std::string(buff + end - std::strlen(r.close), std::strlen(r.close)), r.close)
        << r.name;
#endif
    // An empty result does not keep the argument's lower bound 2; it reports 1.
    EXPECT_EQ(z.indexmin(), n ? 2 : 1) << r.name;
    EXPECT_EQ(z.size(), n) << r.name;
  }
}

TEST(VectorFunctionRecord, EachFunctionPushesOneEntryItsItemsAndItsMarkers) { expect_records(3); }

TEST(VectorFunctionRecord, AnEmptyArgumentStillRecordsOneEntryWithItsPositions) {
  expect_records(0);
}

TEST(VectorFunctionRecord, TheReverseStepOfAnEmptyArgumentChangesNothing) {
  gradient_structure engine;
  recorded_function f = [](V v) {
    dvar_vector empty;
    dvariable s = weighted_sum(v);
    s += weighted_sum(exp(empty));
    // The exponent is a real variable although there are no bases, so a reverse step that handled
    // the empty case badly could still put something into v's first element.
    s += weighted_sum(pow(empty, v(v.indexmin())));
    s += weighted_sum(mfexp(empty));
    return s;
  };
  const dvector g = recorded_gradient(f, make_point(0, {1.0, 2.0}));
  // The three empty vectors add nothing to s, so the gradient must be that of weighted_sum(v)
  // alone.
  EXPECT_EQ(g(0), weight(0));
  EXPECT_EQ(g(1), weight(1));
}

TEST(VectorFunctionRecord, RecordingOffComputesTheSameValuesAndMovesNeitherStack) {
  gradient_structure engine;
  dvar_vector v(0, 2);
  dvector c(0, 2);
  for (int i = 0; i <= 2; ++i) {
    v.elem_value(i) = 0.1 + 0.3 * i;  // inside every function's domain
    c(i) = 1.5 + i;
  }
  dvariable x = 1.25;
  std::vector<std::function<dvar_vector()>> ops;
  // r is copied into the closure because it refers to an element of the temporary list, which is
  // gone once this loop ends. v, x and c outlive the closures and are captured by reference.
  for (const record_case& r : record_cases()) ops.push_back([&, r] { return r.op(v, x, c); });
  // These are missing from record_cases because they are composed of scalar functions and so do
  // not leave the single entry that list describes.
  for (vector_function f : {vector_function([](V a) { return sinh(a); }),
                            vector_function([](V a) { return asin(a); }),
                            vector_function([](V a) { return sfabs(a); }),
                            vector_function([](V a) { return pow(a, a); })}) {
    ops.push_back([&v, f] { return f(v); });
  }
  ops.push_back([&] { return pow(x, v); });
  for (size_t k = 0; k < ops.size(); ++k) {
    // The recorded run comes first and supplies the reference values; the stack positions are read
    // after it, so any movement found below comes from the unrecorded run.
    const dvar_vector recorded = ops[k]();
    const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
    const unsigned int offset = gradient_structure::fp->offset;
    gradient_structure::set_NO_DERIVATIVES();
    const dvar_vector unrecorded = ops[k]();
    gradient_structure::set_YES_DERIVATIVES();
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before) << "op " << k;
    EXPECT_EQ(gradient_structure::fp->offset, offset) << "op " << k;
    // Exact equality: switching recording off must not select a different way of computing the
    // value.
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(value(unrecorded(i)), value(recorded(i))) << k;
  }
}

TEST(VectorPowDeath, VectorsOverDifferentRangesEndTheRun) {
  gradient_structure engine;
  // Both ranges start at 1 and differ only at the upper end, so the check has to look at more than
  // the origin.
  dvar_vector v(1, 3), w(1, 4);
  EXPECT_FATAL(pow(v, w), 1,
               " Vector sizes do no match in"
               "dvar_vector pow(_CONST dvar_vector& v1,_CONST dvar_vector& v2)\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(VectorFunctionMarkers, ARoutineReadingOutOfStepEndsTheRun) {
  // Wrapped in a lambda so that the engine, the recording and the sweep all take place inside the
  // statement that is expected to end the run.
  auto sweep_with_stray_item = [] {
    gradient_structure engine;
    independent_variables start(1, 2);
    start(1) = 2;
    start(2) = 3;
    // Copying from independent variables makes v's elements the ones the gradient is taken for,
    // which gradcalc needs.
    dvar_vector v(start);
    dvar_vector z = cube(v);
    save_int_value(7);  // nothing reads this, so the routine's closing marker is wrong
    dvariable s = z(1) + z(2);
    dvector g(1, 2);
    // The sweep starts here. When it reaches cube's routine, the top of the saved items is the
    // stray integer and not the marker tee, so the run ends before g is filled.
    gradcalc(2, g);
  };
  // The message names the marker the routine expected, which identifies the routine that found its
  // items out of step.
  EXPECT_FATAL(sweep_with_stray_item(), 1, "Error reading stack identifer for tee\n");
}
#endif

}  // namespace
