// Recorded assignment, initialisation and selection of variable vectors: the
// adjoint of an overwritten element flows to what was copied in or is lost
// when a constant was (checked by gradients, at origins 0 and 3, with stacks
// that spill), the records each form leaves, the forms that record nothing,
// and the bounds errors.
#include <fvar.hpp>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "recorded_vector_cases.hpp"

using namespace recorded_vectors;

namespace {

using P = const std::vector<double>&;
using V = const dvar_vector&;

// The derivative of weighted_sum(z) with respect to one scalar that fills all three elements of z:
// each element passes its own weight back, so the scalar receives their sum.
double weight_total() { return weight(0) + weight(1) + weight(2); }

// z first holds x .* y, so any adjoint left in its cells after an overwrite
// would reach x and y through the product's routine.
dvar_vector product_of_halves(V v) { return elem_prod(first_half(v), second_half(v)); }

// Lays a gradient out in the order of the test point: positions 0 to 2 belong to x, the first
// half, and 3 to 5 to y, the second half. Formulas count positions from 0, whatever origin v has.
std::vector<double> gradient_of_halves(const std::vector<double>& first,
                                       const std::vector<double>& second) {
  std::vector<double> g(first);
  g.insert(g.end(), second.begin(), second.end());
  return g;
}
const std::vector<double> zeros3 = {0, 0, 0};
// What weighted_sum passes back to the three elements it adds up, so a half that reaches the
// result unchanged has exactly this gradient.
const std::vector<double> weights3 = {weight(0), weight(1), weight(2)};

// Each case holds a name, the recorded function, the point and the gradient by formula. The
// functions reach v through its halves or relative to indexmin(), because a case has to hold at
// more than one index origin.
std::vector<gradient_case> assignment_cases() {
  const std::vector<double> point = {1, 2, 3, 4, 5, 6};
  return {
      {"z = y over z = x .* y",
       [](V v) {
         // If overwriting z left the adjoint weight(k) in its cells, the product's routine would
         // add weight(k) * y(k) to x(k), 4 * weight(0) for the first, where the formula expects 0.
         dvar_vector z = product_of_halves(v);
         z = second_half(v);
         return weighted_sum(z);
       },
       point, [](P) { return gradient_of_halves(zeros3, weights3); }},
      // Views of one vector, shifted onto each other: every adjoint must be
      // taken from the target before the source's cells, which it overlaps,
      // receive any.
      {"a view copied down onto an overlapping view",
       [](V v) {
         const int lb = v.indexmin();
         dvar_vector z = operand(v, lb, lb, 6);
         dvar_vector above = z(lb + 1, lb + 4);
         // Positions 1 to 4 are the source and 0 to 3 the target, so three cells belong to both.
         // The source view is shifted to start at lb because assignment demands equal bounds.
         z(lb, lb + 3) = above.shift(lb);
         return weighted_sum(z);
       },
       point,
       [](P) {
         // By position z is now (v0..v5 being the point) v1, v2, v3, v4, v4, v5. v0 was
         // overwritten and gets nothing; v4 counts twice, as the copied element 3 and in its own
         // place.
         return std::vector<double>{0, weight(0), weight(1), weight(2), weight(3) + weight(4), weight(5)};
       }},
      {"a view copied up onto an overlapping view",
       [](V v) {
         const int lb = v.indexmin();
         dvar_vector z = operand(v, lb, lb, 6);
         dvar_vector below = z(lb, lb + 3);
         // With the target above the source, a plain ascending copy would read cells it had
         // already overwritten and spread the first element over the whole target.
         z(lb + 1, lb + 4) = below.shift(lb + 1);
         return weighted_sum(z);
       },
       point,
       [](P) {
         // z now holds v0, v0, v1, v2, v3, v5, so v0 collects two weights and the overwritten v4
         // none.
         return std::vector<double>{weight(0) + weight(1), weight(2), weight(3), weight(4), 0, weight(5)};
       }},
      {"z = c drops the old adjoints",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         z = make_point(v.indexmin(), {7, 8, 9});
         // The second term gives y a gradient that does not pass through z. An adjoint left in z
         // would show up as an extra weight(k) * x(k) on y(k), besides a nonzero gradient for x.
         return dvariable(weighted_sum(z) + weighted_sum(second_half(v)));
       },
       point, [](P) { return gradient_of_halves(zeros3, weights3); }},
      {"z = d drops the old adjoints",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         z = 2.5;
         // weighted_sum(z) is now the constant 2.5 * weight_total(), so the factor from v keeps
         // the result dependent on the point, and position 4 receives that constant.
         return dvariable(weighted_sum(z) * v(v.indexmin() + 4));
       },
       point, [](P) { return std::vector<double>{0, 0, 0, 0, 2.5 * weight_total(), 0}; }},
      {"z = x(k) gives x(k) every adjoint",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         z = v(v.indexmin() + 1);
         return weighted_sum(z);
       },
       point, [](P) { return std::vector<double>{0, weight_total(), 0, 0, 0, 0}; }},
      {"z = z(k), the scalar one of the overwritten elements",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         // The scalar is x1 * y1 and lives in a cell being overwritten. The reverse step has to
         // gather the three adjoints and clear the cells before handing the sum to that cell,
         // since clearing afterwards would lose it. Through the product the sum then gives 5 *
         // weight_total() to x1 and 2 * weight_total() to y1.
         z = z(z.indexmin() + 1);
         return weighted_sum(z);
       },
       point, [](P p) { return std::vector<double>{0, weight_total() * p[4], 0, 0, weight_total() * p[1], 0}; }},
      {"initialize() drops the old adjoints",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         z.initialize();
         return dvariable(weighted_sum(z) + weighted_sum(second_half(v)));
       },
       point, [](P) { return gradient_of_halves(zeros3, weights3); }},
      {"initialize(w) drops the old adjoints",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         z.initialize(make_point(v.indexmin(), {1, -1, 2}));
         // z holds the constants 1, -1, 2 by now, so they scale the weights reaching x, while y
         // entered only the overwritten product and gets nothing.
         return dvariable(weighted_sum(elem_prod(z, first_half(v))));
       },
       point, [](P) { return std::vector<double>{weight(0), -weight(1), 2 * weight(2), 0, 0, 0}; }},
      {"dvar_vector(c) clears cells a freed temporary used",
       [](V v) {
         dvariable s = 0.0;
         {
           // t is destroyed at the end of this block while s still depends on it, so z below can
           // be given the same cells. In the sweep z's adjoints must be gone before
           // weighted_sum(t) adds its own there, or the product would pass both back.
           dvar_vector t = product_of_halves(v);
           s = weighted_sum(t);
         }
         dvar_vector z(make_point(v.indexmin(), {1, -1, 2}));
         return dvariable(s + weighted_sum(elem_prod(z, first_half(v))));
       },
       point,
       [](P p) {
         const double c[] = {1, -1, 2};
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           // x(k) is multiplied by y(k) in the first term and by c(k) in the second: for k = 0
           // that is weight(0) * (4 + 1).
           g[k] = weight(k) * (p[k + 3] + c[k]);
           g[k + 3] = weight(k) * p[k];
         }
         return g;
       }},
      {"an empty target shares without recording",
       [](V v) {
         dvar_vector z;
         z = first_half(v);
         return weighted_sum(z);
       },
       point, [](P) { return gradient_of_halves(weights3, zeros3); }},
      {"assignment to a copy of the target does nothing",
       [](V v) {
         dvar_vector z = product_of_halves(v);
         // The copy refers to z's own cells, so there is nothing to move or clear and the gradient
         // stays that of the plain product.
         dvar_vector same(z);
         z = same;
         return weighted_sum(z);
       },
       point,
       [](P p) {
         std::vector<double> g(6);
         for (int k = 0; k < 3; ++k) {
           g[k] = weight(k) * p[k + 3];
           g[k + 3] = weight(k) * p[k];
         }
         return g;
       }},
      {"selection by an ivector accumulates repeated indices",
       [](V v) {
         dvar_vector x = first_half(v);
         ivector iv(1, 4);
         // The indices pick positions 2, 0, 2, 2 of x, so x2 collects the weights of result
         // elements 0, 2 and 3. Assigning instead of adding in the reverse step would keep just
         // one of them.
         iv(1) = x.indexmin() + 2;
         iv(2) = x.indexmin();
         iv(3) = x.indexmin() + 2;
         iv(4) = x.indexmin() + 2;
         return weighted_sum(x(iv));
       },
       point,
       [](P) {
         return std::vector<double>{weight(1), 0, weight(0) + weight(2) + weight(3), 0, 0, 0};
       }},
      {"selection by an lvector accumulates repeated indices",
       [](V v) {
         dvar_vector x = first_half(v);
         lvector lv(0, 2);
         lv(0) = x.indexmin() + 1;
         lv(1) = x.indexmin() + 1;
         lv(2) = x.indexmin();
         return weighted_sum(x(lv));
       },
       point, [](P) { return std::vector<double>{weight(2), weight(0) + weight(1), 0, 0, 0, 0}; }},
  };
}

class AssignmentGradients : public with_stack_sizes {};

TEST_P(AssignmentGradients, EveryFormAgreesWithFormulaAndDifferences) {
  expect_cases_agree(assignment_cases());
}

INSTANTIATE_TEST_SUITE_P(Buffers, AssignmentGradients,
                         ::testing::ValuesIn(default_and_spilling_sizes()), sizes_name);

class AssignmentRecord : public ::testing::Test {
 protected:
  // Tests call this again before each case, because an operation leaves z overwritten. Writing
  // through elem_value saves nothing, so what is counted afterwards belongs to the operation
  // alone.
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) {
      x.elem_value(i) = i;
      z.elem_value(i) = -i;
    }
  }
  // Must stay ahead of the variables below: members are built in declaration order and destroyed
  // in reverse, and the variables need a live gradient_structure.
  gradient_structure engine;
  dvar_vector x{1, 3}, z{1, 3};
  dvariable a = 4.0;
  grad_stack_entry* entries() const { return gradient_structure::GRAD_STACK1->ptr; }
  // An offset within the current buffer, so a difference of two readings counts saved bytes only
  // while no spill happens between them, as in these small cases.
  unsigned int bytes() const { return gradient_structure::fp->offset; }
};

struct assign_case {
  const char* name;
  std::function<void(dvar_vector& z, const dvar_vector& x, const prevariable& a)> op;
  std::size_t ints;       // saved int values
  std::size_t positions;  // saved positions of every kind
  std::size_t markers;    // marker characters
  std::vector<double> values_after;
};

std::vector<assign_case> assign_cases() {
  using Z = dvar_vector&;
  using A = const prevariable&;
  return {
      {"z = x", [](Z z, V x, A) { z = x; }, 0, 2, 8, {1, 2, 3}},
      {"z = c", [](Z z, V, A) { z = make_point(1, {5, 6, 7}); }, 0, 1, 2, {5, 6, 7}},
      {"z = d", [](Z z, V, A) { z = 2.5; }, 0, 1, 8, {2.5, 2.5, 2.5}},
      {"z = a", [](Z z, V, A a) { z = a; }, 0, 1, 8, {4, 4, 4}},
      {"initialize()", [](Z z, V, A) { z.initialize(); }, 0, 1, 2, {0, 0, 0}},
      {"initialize(w)", [](Z z, V, A) { z.initialize(make_point(1, {1, 0, 1})); }, 0, 1, 2, {1, 0, 1}},
  };
}

TEST_F(AssignmentRecord, EachFormChangesValuesAndLeavesOneEntryAndItsItems) {
  for (const assign_case& c : assign_cases()) {
    SetUp();
    grad_stack_entry* before = entries();
    const unsigned int saved = bytes();
    c.op(z, x, a);
    EXPECT_EQ(entries(), before + 1) << c.name;
    // z = a saves a's scalar position, one pointer, beside z's position.
    const std::size_t scalar = std::string(c.name) == "z = a" ? sizeof(void*) : 0;
    // For example z = x saves two positions and eight marker characters, while z = a saves one
    // position, one pointer and eight marker characters.
    EXPECT_EQ(bytes() - saved, c.positions * position_bytes + scalar + marker_bytes(c.markers))
        << c.name;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(z.elem_value(i), c.values_after[i - 1]) << c.name;
  }
}

TEST_F(AssignmentRecord, RecordingOffChangesValuesOnly) {
  const grad_stack_entry* before = entries();
  gradient_structure::set_NO_DERIVATIVES();
  for (const assign_case& c : assign_cases()) {
    SetUp();
    c.op(z, x, a);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(z.elem_value(i), c.values_after[i - 1]) << c.name;
  }
  ivector iv(0, 1);
  iv(0) = 3;
  iv(1) = 1;
  dvar_vector r = x(iv);
  dvar_vector from_constant(make_point(2, {1, 2}));
  EXPECT_EQ(r.elem_value(0), 3.0);
  EXPECT_EQ(from_constant.elem_value(3), 2.0);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(bytes(), 0u);
}

TEST_F(AssignmentRecord, SelectionByIvectorSavesItsIndicesAndPositions) {
  ivector iv(0, 2);
  iv(0) = 3;
  iv(1) = 3;
  iv(2) = 1;
  grad_stack_entry* before = entries();
  dvar_vector r = x(iv);
  EXPECT_EQ(r.indexmin(), 0);
  EXPECT_EQ(r.indexmax(), 2);
  EXPECT_EQ(r.elem_value(0), 3.0);
  EXPECT_EQ(r.elem_value(1), 3.0);
  EXPECT_EQ(r.elem_value(2), 1.0);
  EXPECT_EQ(entries(), before + 1);
  // The repeated index 3 is saved twice: there is one int for each element of the result, not for
  // each distinct element of x.
  EXPECT_EQ(bytes(), 3 * position_bytes + 3 * sizeof(int) + marker_bytes(4));
}

TEST_F(AssignmentRecord, FormsThatShareOrFindTheSameCellsRecordNothing) {
  grad_stack_entry* before = entries();
  dvar_vector empty;
  empty = x;
  EXPECT_EQ(empty.get_va(), x.get_va()) << "the empty target shares x's cells";
  dvar_vector copy(x);
  x = copy;
  dvar_vector nothing;
  nothing.initialize();
  // Braces are needed here: with parentheses the line would declare a function instead of a
  // vector.
  dvar_vector none_from_empty{dvector()};
  EXPECT_TRUE(!none_from_empty);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(bytes(), 0u);
}

TEST_F(AssignmentRecord, ConstructionFromAConstantRecordsOneClearingEntry) {
  grad_stack_entry* before = entries();
  dvar_vector v(make_point(3, {1, 2}));
  EXPECT_EQ(v.indexmin(), 3);
  EXPECT_EQ(v.elem_value(4), 2.0);
  EXPECT_EQ(entries(), before + 1);
  EXPECT_EQ(bytes(), position_bytes + marker_bytes(2));
}

TEST_F(AssignmentRecord, BoundsThatDifferEndTheRun) {
  // Both vectors have three elements, but 0..2 is not 1..3: equal length is not enough for
  // assignment.
  dvar_vector other(0, 2);
  EXPECT_FATAL(z = other, 21,
               " Incompatible bounds in dvar_vector& dvar_vector::operator = (_CONST dvar_vector& t)\n");
  EXPECT_FATAL(z = make_point(0, {1, 2, 3}), 21,
               " Incompatible bounds in dvar_vector& dvar_vector::operator = (_CONST dvector& t)\n");
#ifdef MORVIL_SAFE_BUILD
  EXPECT_FATAL(z.initialize(make_point(1, {1, 2})), 1,
               "Index bounds do not match in void dvar_vector::initialize(_CONST dvector& ww)\n");
  ivector beyond(1, 1);
  // One past the upper bound of x, which runs from 1 to 3; the index is caught while the selection
  // reads x.
  beyond(1) = 4;
  EXPECT_FATAL(x(beyond), 1, "array bound exceeded -- index too high in prevariable::operator[]");
#endif
}

}  // namespace
