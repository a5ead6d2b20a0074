// Named arrays of four to seven dimensions and the named integer 3-d array:
// the shapes their allocation forms build, the names they carry, and
// assignment through the array's own.
#include <type_traits>
#include <utility>
#include <vector>

#include "model_objects_fixture.hpp"

namespace {

using namespace model_objects_test;

using NamedHigherArrays = model_objects;

using bounds = std::vector<std::pair<int, int>>;

// Every level of a has the range b[level], at the lowest and the highest
// index of each enclosing level: a bound passed to the wrong level shows.
template <class A>
void expect_levels(const A& a, const bounds& b, std::size_t level = 0) {
  // A fatal assertion in a void function returns from that call, so b[level] below is not read
  // past its end when the array is deeper than the list.
  ASSERT_LT(level, b.size());
  EXPECT_EQ(a.indexmin(), b[level].first) << "level " << level;
  EXPECT_EQ(a.indexmax(), b[level].second) << "level " << level;
  // The test on the type has to be made at compile time: an element of a vector is a number
  // without index bounds, so the recursive calls would not compile for the two vector types.
  if constexpr (!std::is_same_v<A, dvector> && !std::is_same_v<A, dvar_vector>) {
    // Two calls per level visit the corners only; a list of five ranges takes 1 + 2 + 4 + 8 + 16 =
    // 31 calls.
    expect_levels(a(b[level].first), b, level + 1);
    expect_levels(a(b[level].second), b, level + 1);
  } else {
    // A vector is the innermost level, so the list must end here too; with five ranges this is
    // reached at level 4. An array shallower than its list fails on this line.
    EXPECT_EQ(level + 1, b.size());
  }
}

TEST_F(NamedHigherArrays, OuterBoundsAloneGiveEmptyElements) {
  named_d4_array x;
  x.allocate(1, 3, "x");
  EXPECT_STREQ(x.label().mychar(), "x");
  ASSERT_EQ(x.hslicemin(), 1);
  ASSERT_EQ(x.hslicemax(), 3);
  for (int l = 1; l <= 3; ++l) EXPECT_TRUE(!x(l)) << "element " << l;

  // With a name and no bounds the array stays empty but still carries its label.
  named_dvar4_array unallocated;
  unallocated.allocate("u");
  EXPECT_TRUE(!unallocated);
  EXPECT_STREQ(unallocated.label().mychar(), "u");
}

TEST_F(NamedHigherArrays, FourDimensionalIntFormsStopAtTheLevelTheyReach) {
  named_d4_array two_levels, three_levels, full;
  two_levels.allocate(1, 2, 0, 1, "two");
  three_levels.allocate(1, 2, 0, 1, 1, 3, "three");
  full.allocate(1, 2, 0, 1, 1, 3, 2, 4, "full");

  // Two pairs of bounds reach the slices, so each slice exists as a matrix without a shape; a
  // third pair adds rows that are still unallocated vectors.
  EXPECT_EQ(two_levels(2).slicemin(), 0);
  EXPECT_EQ(two_levels(2).slicemax(), 1);
  EXPECT_EQ(two_levels(2)(1).get_shape(), nullptr);
  EXPECT_EQ(three_levels(1, 1).rowmax(), 3);
  EXPECT_FALSE(three_levels(1, 1, 3).allocated());
  EXPECT_EQ(full(2, 1, 3).indexmin(), 2);
  EXPECT_EQ(full(2, 1, 3).indexmax(), 4);
  // The value is written through the call operator and read back through elem, so both must reach
  // the same cell.
  full(2, 1, 3, 4) = 6.5;
  EXPECT_EQ(full.elem(2, 1, 3, 4), 6.5);
  EXPECT_STREQ(full.label().mychar(), "full");
}

TEST_F(NamedHigherArrays, DescriptorFormsMakeRaggedInnerLevels) {
  // Element l of the variable array has slices 1..l, each of rows 1..l;
  // every row has the columns 1..2.
  named_dvar4_array v;
  // Both index vectors are looked up by the outer index l, not by the slice: v(2, 1) has 2 rows
  // although its slice number is 1.
  v.allocate(ad_integer(1), ad_integer(2), 1, ivec({1, 2}), 1, ivec({1, 2}), 1, 2, "v");
  EXPECT_EQ(v(1).slicemax(), 1);
  EXPECT_EQ(v(2).slicemax(), 2);
  EXPECT_EQ(v(1, 1).rowmax(), 1);
  EXPECT_EQ(v(2, 1).rowmax(), 2);
  EXPECT_EQ(v(2, 2, 2).indexmax(), 2);

  // The 5-d descriptor form: element l has l elements of its own.
  named_d5_array a;
  a.allocate(ad_integer(1), ad_integer(2), 1, ivec({1, 2}), 1, 1, 1, 1, 1, 3, "a");
  EXPECT_EQ(a(1).indexmax(), 1);
  EXPECT_EQ(a(2).indexmax(), 2);
  EXPECT_EQ(a(2)(2, 1, 1).indexmax(), 3);
}

// One level near the front has the range 1..2 and the last has 0..2, with 1..1 elsewhere. The
// level just inside the 1..2 one must therefore end at 1, as v6(1, 2) and v7(1, 1, 2) show; a
// bound shifted inwards by one level would give 2.
TEST_F(NamedHigherArrays, FiveToSevenDimensionsTakeEveryBound) {
  named_d5_array d5;
  named_dvar5_array v5;
  named_d6_array d6;
  named_dvar6_array v6;
  named_d7_array d7;
  named_dvar7_array v7;
  d5.allocate(1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "d5");
  v5.allocate(1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "v5");
  d6.allocate(1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "d6");
  v6.allocate(1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "v6");
  d7.allocate(1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "d7");
  v7.allocate(1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 0, 2, "v7");
  EXPECT_EQ(d5(2, 1, 1, 1).indexmax(), 2);
  EXPECT_EQ(v5(2, 1, 1, 1).indexmin(), 0);
  EXPECT_EQ(d6(1, 2, 1, 1, 1).indexmax(), 2);
  EXPECT_EQ(v6(1, 2).indexmax(), 1);
  EXPECT_EQ(d7(1, 1, 2, 1, 1, 1).indexmax(), 2);
  EXPECT_EQ(v7(1, 1, 2).indexmax(), 1);
  EXPECT_STREQ(d5.label().mychar(), "d5");
  EXPECT_STREQ(v7.label().mychar(), "v7");
}

TEST_F(NamedHigherArrays, FiveToSevenDimensionsPassEachBoundToItsOwnLevel) {
  using ix = index_type;
  // No two levels of a list share a range, so exchanged bounds cannot go unnoticed. Each range
  // holds two indices, which keeps even the seven-dimensional arrays at 2^7 = 128 numbers.
  const bounds b5 = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  const bounds b6 = {{0, 1}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  const bounds b7 = {{-1, 0}, {0, 1}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  named_d5_array d5, d5i;
  named_dvar5_array v5, v5i;
  named_d6_array d6, d6i;
  named_dvar6_array v6, v6i;
  named_d7_array d7, d7i;
  named_dvar7_array v7, v7i;
  d5.allocate(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "d5");
  v5.allocate(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "v5");
  d6.allocate(0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "d6");
  v6.allocate(0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "v6");
  d7.allocate(-1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "d7");
  v7.allocate(-1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "v7");
  // The descriptor forms get the same numbers as the int forms above, the outermost pair as
  // ad_integer and the inner ones as index_type, and are held to the same lists.
  d5i.allocate(ad_integer(1), ad_integer(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "d5i");
  v5i.allocate(ad_integer(1), ad_integer(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "v5i");
  d6i.allocate(ad_integer(0), ad_integer(1),
               ix(1), ix(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "d6i");
  v6i.allocate(ad_integer(0), ad_integer(1),
               ix(1), ix(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "v6i");
  d7i.allocate(ad_integer(-1), ad_integer(0),
               ix(0), ix(1), ix(1), ix(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "d7i");
  v7i.allocate(ad_integer(-1), ad_integer(0),
               ix(0), ix(1), ix(1), ix(2), ix(3), ix(4), ix(5), ix(6), ix(7), ix(8), ix(9), ix(10), "v7i");
  expect_levels(d5, b5);
  expect_levels(v5, b5);
  expect_levels(d5i, b5);
  expect_levels(v5i, b5);
  expect_levels(d6, b6);
  expect_levels(v6, b6);
  expect_levels(d6i, b6);
  expect_levels(v6i, b6);
  expect_levels(d7, b7);
  expect_levels(v7, b7);
  expect_levels(d7i, b7);
  expect_levels(v7i, b7);
  EXPECT_STREQ(v6i.label().mychar(), "v6i");
  EXPECT_STREQ(d7i.label().mychar(), "d7i");
}

TEST_F(NamedHigherArrays, AssignmentCopiesValuesAndKeepsTheName) {
  // The source has the same bounds as the arrays assigned to below, and is zeroed before the one
  // cell that is checked gets its value.
  d4_array source(1, 1, 1, 1, 1, 2, 1, 2);
  source.initialize();
  source(1, 1, 2, 2) = 3.0;
  named_d4_array x;
  x.allocate(1, 1, 1, 1, 1, 2, 1, 2, "x");
  // Binding the result to a named_d4_array reference compiles only if the assignment returns the
  // named type rather than its base; the address check then shows that it is x itself and no copy.
  named_d4_array& same = (x = source);
  EXPECT_EQ(&same, &x);
  EXPECT_EQ(x(1, 1, 2, 2), 3.0);
  EXPECT_STREQ(x.label().mychar(), "x");

  named_dvar4_array v;
  v.allocate(1, 1, 1, 1, 1, 2, 1, 2, "v");
  // A constant array is assigned to a variable one here, so value() is needed to get the number
  // back out.
  v = source;
  EXPECT_EQ(value(v(1, 1, 2, 2)), 3.0);

  i3_array ints(1, 1, 1, 2, 1, 2);
  ints.initialize();
  ints(1, 2, 1) = 4;
  named_i3_array n;
  n.allocate(1, 1, 1, 2, 1, 2, "n");
  n = ints;
  EXPECT_EQ(n(1, 2, 1), 4);
  EXPECT_STREQ(n.label().mychar(), "n");
}

TEST_F(NamedHigherArrays, NamedIntegerArrayTakesDescriptorsPerSlice) {
  named_i3_array n;
  // The upper row bound is taken per slice: slice 1 has the single row 1 and slice 2 has rows
  // 1..3, while the columns 1..2 are shared by all rows.
  n.allocate(1, 2, 1, ivec({1, 3}), 1, 2, "n");
  EXPECT_EQ(n(1).rowmax(), 1);
  EXPECT_EQ(n(2).rowmax(), 3);
  EXPECT_EQ(n(2, 3).indexmax(), 2);
  EXPECT_STREQ(n.label().mychar(), "n");
}

}  // namespace
