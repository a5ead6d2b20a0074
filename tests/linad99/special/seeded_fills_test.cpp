// The seeded fills of constant and variable containers: which draws each
// fill takes from the shared generator, when a seed takes effect (the
// resetting and _ni rules, negative seeds, the row seeds s + 2k), the 0/1
// fill's range test, and the variable fills' elements being constants.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using numbers = std::vector<double>;
using V = const dvar_vector&;

// The seeded fills share one process-wide generator behind auto_rand. Resetting it on both sides
// keeps a sequence left running by one test from deciding whether a positive seed counts in the
// next.
class SeededFills : public ::testing::Test {
 protected:
  void SetUp() override { reinitialize_auto_rand(); }
  void TearDown() override { reinitialize_auto_rand(); }
};

// n numbers from the reset generator seeded with seed; the generator is
// reset again afterwards.
numbers stream(long seed, int n) {
  reinitialize_auto_rand();
  numbers out;
  // After the reset the first call seeds the generator and later calls continue it, so stream(17,
  // 10) is one run of ten numbers, not one number ten times.
  for (int k = 0; k < n; ++k) out.push_back(auto_rand(seed, 1));
  reinitialize_auto_rand();
  return out;
}

// The Box-Muller numbers of consecutive pairs of u.
numbers normals(const numbers& u) {
  numbers out;
  // Pairs are disjoint, so five normals need ten uniforms; an unpaired last number is dropped. The
  // factor 6.28318 must stay the one randn uses, since the results are compared for equality.
  for (size_t k = 0; k + 1 < u.size(); k += 2)
    out.push_back(std::sqrt(-2.0 * std::log(u[k])) * std::cos(6.28318 * u[k + 1]));
  return out;
}

// Joins the lists end to end and does not add elements: {1, 2} + {3} is {1, 2, 3}. Taking a by
// value leaves the caller's list unchanged.
numbers operator+(numbers a, const numbers& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

numbers repeat(const numbers& a, int n) {
  numbers out;
  for (int k = 0; k < n; ++k) out = out + a;
  return out;
}

numbers values(const dvector& v) {
  numbers out;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v(i));
  return out;
}
numbers values(const dmatrix& m) {
  numbers out;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) out = out + values(m(i));
  return out;
}
numbers values(const d3_array& a) {
  numbers out;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) out = out + values(a(i));
  return out;
}

// Fill and expectation are kept as functions because both drive the shared generator: they must
// run one after the other with a reset between, not while the table is built.
struct fill_case {
  std::string rule;
  // Runs the fills from the reset state and returns the numbers they wrote.
  std::function<numbers()> fill;
  // What those numbers must be, from the generator itself.
  std::function<numbers()> expected;
};

}  // namespace

TEST_F(SeededFills, FillsDrawAsTheirRulesSay) {
  const fill_case cases[] = {
      {"a resetting fill starts afresh: the same seed gives the same vector",
       [] {
         long s = 17;
         dvector a(1, 6), b(1, 6);
         a.fill_randu(s);
         b.fill_randu(s);
         return values(a) + values(b);
       },
       [] { return stream(17, 6) + stream(17, 6); }},
      {"two _ni fills give consecutive stretches of one sequence, the second seed unused",
       [] {
         long s = 17, t = 99;
         dvector a(1, 4), b(-2, 3);
         a.fill_randu_ni(s);
         b.fill_randu_ni(t);
         return values(a) + values(b);
       },
       [] { return stream(17, 10); }},
      {"after a resetting fill a _ni fill starts from its own seed",
       [] {
         long s = 17, t = 99;
         dvector a(1, 4), b(1, 4);
         a.fill_randu(s);
         b.fill_randu_ni(t);
         return values(b);
       },
       [] { return stream(99, 4); }},
      {"a negative seed seeds a _ni fill whatever runs",
       [] {
         long s = 17, t = -99;
         dvector a(1, 4), b(1, 4);
         a.fill_randu_ni(s);
         b.fill_randu_ni(t);
         return values(b);
       },
       [] { return stream(-99, 4); }},
      {"a uniform fill with a negative seed seeds once and goes on",
       [] {
         long s = -40;
         dvector a(1, 8);
         a.fill_randu(s);
         return values(a);
       },
       [] { return stream(-40, 8); }},
      {"a normal fill with a negative seed repeats one number",
       [] {
         long s = -40;
         dvector a(1, 5);
         // Each element seeds again with -40 and so turns the same first two uniforms into the
         // same number.
         a.fill_randn(s);
         return values(a);
       },
       [] { return repeat(normals(stream(-40, 2)), 5); }},
      {"a normal fill with a positive seed takes the draws in pairs",
       [] {
         long s = 40;
         dvector a(1, 5);
         a.fill_randn(s);
         return values(a);
       },
       [] { return normals(stream(40, 10)); }},
      {"a matrix fill with a positive seed seeds its first row only",
       [] {
         long s = 11;
         dmatrix m(1, 3, 0, 3);
         m.fill_randu(s);
         return values(m);
       },
       [] { return stream(11, 12); }},
      {"a matrix fill with a negative seed gives row k the seed s + 2k",
       [] {
         long s = -20;
         // Rows 4 to 6 are k = 0, 1, 2, so the seeds are -20, -18 and -16; k counts from the first
         // row, not from index 0. Within a row the normal fill repeats its number.
         dmatrix m(4, 6, 1, 3);
         m.fill_randn(s);
         return values(m);
       },
       [] {
         return repeat(normals(stream(-20, 2)), 3) + repeat(normals(stream(-18, 2)), 3) +
                repeat(normals(stream(-16, 2)), 3);
       }},
      {"a row seed s + 2k that is no longer negative continues the sequence",
       [] {
         // The row seeds are -2, 0 and 2. Only the first is negative, so rows two and three carry
         // on and the nine numbers are one stretch.
         long s = -2;
         dmatrix m(1, 3, 1, 3);
         m.fill_randu(s);
         return values(m);
       },
       [] { return stream(-2, 9); }},
      {"a 3-dimensional fill gives slice i, row j the seed s + 2i + 2j",
       [] {
         long s = -30;
         // i and j count from 0 whatever the bounds: the rows get -30, -28, -28 and -26, so the
         // two middle rows are equal.
         d3_array a(0, 1, 1, 2, 1, 2);
         a.fill_randu(s);
         return values(a);
       },
       [] { return stream(-30, 2) + stream(-28, 2) + stream(-28, 2) + stream(-26, 2); }},
      {"a row fill covers the first row's columns and a column fill one element a row",
       [] {
         long s = -5, t = -7;
         dmatrix m(1, 3, 1, 4);
         m.initialize();
         m.rowfill_randu(2, s);
         // The column fill comes second and overwrites m(2, 3), which is why u[2] is absent from
         // the expected row. Its negative seed gives each row the same z.
         m.colfill_randn(3, t);
         return values(m);
       },
       [] {
         const numbers u = stream(-5, 4);
         const double z = normals(stream(-7, 2))[0];
         return numbers{0, 0, z, 0} + numbers{u[0], u[1], z, u[3]} + numbers{0, 0, z, 0};
       }},
  };
  for (const fill_case& c : cases) {
    reinitialize_auto_rand();
    // The fill must run first, from the reset just made; expected() then resets the generator for
    // itself through stream.
    const numbers actual = c.fill();
    EXPECT_EQ(actual, c.expected()) << c.rule;
  }
}

TEST_F(SeededFills, EveryFillLeavesTheCallersSeedAlone) {
  dvector v(1, 3);
  dmatrix m(1, 2, 1, 2);
  d3_array a(1, 2, 1, 2, 1, 2);
  const std::function<void(long&)> fills[] = {
      [&](long& s) { v.fill_randu(s); },          [&](long& s) { v.fill_randn_ni(s); },
      [&](long& s) { v.fill_randbi(s, 0.5); },    [&](long& s) { m.fill_randn(s); },
      [&](long& s) { m.rowfill_randu_ni(1, s); }, [&](long& s) { m.colfill_randn(2, s); },
      [&](long& s) { a.fill_randu(s); },          [&](long& s) { a.fill_randn_ni(s); },
  };
  for (long seed : {-8L, 8L}) {
    for (const auto& fill : fills) {
      // A fresh copy for each fill, handed on by reference, so a fill that changed its argument
      // would show here.
      long s = seed;
      fill(s);
      EXPECT_EQ(s, seed);
    }
  }
}

TEST_F(SeededFills, ZeroOneFillComparesPWithEachDraw) {
  long s = 23;
  dvector v(1, 300);
  v.fill_randbi(s, 0.3);
  const numbers u = stream(23, 300);
  for (int i = 1; i <= 300; ++i) EXPECT_EQ(v(i), 0.3 >= u[i - 1] ? 1.0 : 0.0) << i;

  v.fill_randbi(s, 1.0);
  EXPECT_EQ(values(v), numbers(300, 1.0));
  // Seed 45142 draws an exact 0 first: p = 0 gives a one there only.
  long zero_first = 45142;
  v.fill_randbi(zero_first, 0.0);
  EXPECT_EQ(values(v), numbers{1.0} + numbers(299, 0.0));
}

TEST_F(SeededFills, ZeroOneFillRejectsProportionsOutsideTheUnitInterval) {
  const char* text = "Error in dvar_vector::fill_randbi proportions of successes must lie between 0 and 1\n";
  long s = 3;
  dvector v(1, 3);
  EXPECT_FATAL(v.fill_randbi(s, -0.001), 1, text);
  EXPECT_FATAL(v.fill_randbi_ni(s, 1.001), 1, text);
  // The variable fill makes the same check. Its gradient_structure is created inside the block
  // because a dvar_vector needs one to exist.
  EXPECT_FATAL(
      {
        gradient_structure engine;
        dvar_vector w(1, 3);
        w.fill_randbi(s, 2.0);
      },
      1, text);
}

TEST_F(SeededFills, RowAndColumnFillsWriteOnlyElementsTheirRowsHave) {
  // Row 2 is shorter than the first row, row 3 lacks column 4.
  ivector lo(1, 3), hi(1, 3);
  lo(1) = 1, hi(1) = 4;
  lo(2) = 2, hi(2) = 3;
  lo(3) = 1, hi(3) = 3;
  dmatrix m(1, 3, lo, hi);
  m.initialize();
  long s = -5, t = -7;
  // Row 2 has columns 2 and 3 out of the first row's 1 to 4, so two numbers are written. The
  // missing column 1 uses up no draw, or m(2, 2) would hold the second number. Column 4 exists in
  // row 1 alone, so the column fill writes one.
  m.rowfill_randu(2, s);
  m.colfill_randu(4, t);
  const numbers u = stream(-5, 2);
  const numbers w = stream(-7, 1);
  EXPECT_EQ(values(m), (numbers{0, 0, 0, w[0]} + u + numbers{0, 0, 0}));
}

TEST_F(SeededFills, VariableFillsWriteTheConstantFillsNumbers) {
  gradient_structure engine;
  long s = -9;
  dvar_vector v(1, 4);
  dvector c(1, 4);
  // A negative seed seeds the generator again, so c gets v's numbers without a reset between.
  v.fill_randn(s);
  c.fill_randn(s);
  EXPECT_EQ(values(value(v)), values(c));

  // Positive seeds over several fills: resetting, _ni, row and column forms.
  long t = 12;
  dvar_matrix m(1, 2, 0, 2);
  dmatrix cm(1, 2, 0, 2);
  // The chain starts and ends with a resetting fill, so the cm chain below starts from the same
  // state; the order of the four calls must match in both.
  m.fill_randu(t), m.rowfill_randn_ni(1, t), m.colfill_randu_ni(2, t), m.colfill_randn(0, t);
  cm.fill_randu(t), cm.rowfill_randn_ni(1, t), cm.colfill_randu_ni(2, t), cm.colfill_randn(0, t);
  EXPECT_EQ(values(value(m)), values(cm));
  // Opens with a _ni fill, which takes seed t only because the fill before it reset the generator;
  // fill_randu then resets it again for c.
  v.fill_randbi_ni(t, 0.4), v.fill_randu(t);
  c.fill_randbi_ni(t, 0.4), c.fill_randu(t);
  EXPECT_EQ(values(value(v)), values(c));

  long r = -50;
  dvar3_array a(1, 2, 0, 1, 1, 3);
  d3_array ca(1, 2, 0, 1, 1, 3);
  a.fill_randu_ni(r), a.fill_randn(r);
  ca.fill_randu_ni(r), ca.fill_randn(r);
  EXPECT_EQ(values(value(a)), values(ca));
}

TEST_F(SeededFills, VariableFillsMakeTheirElementsConstants) {
  gradient_structure engine;
  // Each container first takes values that depend on p, then a fill: the
  // sum of its elements no longer depends on p.
  const std::pair<const char*, recorded_function> cases[] = {
      {"vector", [](V p) {
         dvar_vector v(1, 3);
         // If the fill left the old history attached, the sum of three elements would have
         // derivative 3 * 2 = 6 instead of 0.
         v = 2.0 * p(1);
         long s = -4;
         v.fill_randu(s);
         return sum(v);
       }},
      {"vector _ni", [](V p) {
         dvar_vector v(1, 3);
         v = 2.0 * p(1);
         long s = 4;
         v.fill_randbi_ni(s, 0.5);
         return sum(v);
       }},
      {"matrix", [](V p) {
         dvar_matrix m(1, 2, 1, 2);
         m = 2.0 * p(1);
         long s = -4;
         m.fill_randn(s);
         return sum(m);
       }},
      {"matrix row", [](V p) {
         dvar_matrix m(1, 2, 1, 2);
         m = 2.0 * p(1);
         long s = -4;
         m.rowfill_randu(2, s);
         // Row 1 is not filled and still depends on p, so only row 2 is summed.
         return m(2, 1) + m(2, 2);
       }},
      {"3-dimensional", [](V p) {
         dvar3_array a(1, 2, 1, 2, 1, 2);
         for (int i = 1; i <= 2; ++i) a(i) = 2.0 * p(1);
         long s = -4;
         a.fill_randu_ni(s);
         return sum(a);
       }},
  };
  for (const auto& [name, f] : cases) expect_gradient_agrees(name, f, make_point(1, {0.7}), {0.0});
}
