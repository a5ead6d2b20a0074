// allocated and sub_unallocated over every container: one table of types in
// four states (default, allocated, shallow copy, allocated with unallocated
// components), the walks with a single unallocated component at the bottom or
// the top of the range at every level of nesting, and allocated containers
// that have no components at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <fvar.hpp>
#include <ostream>
#include <type_traits>
#include <vector>

namespace {

// What the two tests say of one object; walk is -1 for a type that has no
// sub_unallocated.
struct answers {
  int allocated;
  int walk;
  bool operator==(const answers& o) const { return allocated == o.allocated && walk == o.walk; }
};
// GoogleTest finds this operator through the namespace of answers and prints both numbers when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const answers& a) {
  return os << "{allocated " << a.allocated << ", walk " << a.walk << "}";
}

// Walks is a template parameter, not an argument, so that the discarded branch is never
// instantiated. A type without sub_unallocated therefore still compiles here and answers -1 for
// the walk.
template <bool Walks, class T>
answers ask(const T& x) {
  if constexpr (Walks)
    return {allocated(x), sub_unallocated(x)};
  else
    return {allocated(x), -1};
}

struct allocation_case {
  const char* type;
  bool walks;
  // Each function builds its object when it is called and lets it go before returning. The table
  // thus holds recipes, not containers, and can list variable types next to constant ones.
  std::function<answers()> unallocated, allocated, shallow_copy;
  std::function<answers()> with_unallocated_component;  // empty for types without one
};

// Builds the table entry of one type from a maker of a complete object and a maker of an
// incomplete one. Passing nullptr as the second maker says the type has no incomplete state to
// test.
template <class T, bool Walks, class Make, class MakeIncomplete>
allocation_case row(const char* type, Make make, MakeIncomplete make_incomplete) {
  allocation_case c{type, Walks, {}, {}, {}, {}};
  c.unallocated = [] {
    const T x;
    return ask<Walks>(x);
  };
  c.allocated = [make] {
    const T x = make();
    return ask<Walks>(x);
  };
  // Both holders are alive while the question is asked, so the answers describe shared storage and
  // not a sole owner.
  c.shallow_copy = [make] {
    T x = make();
    const T copy(x);
    return ask<Walks>(copy);
  };
  // The test has to be made at compile time, since a nullptr_t cannot be called. When it fails,
  // the function stays empty and the test skips this state.
  if constexpr (!std::is_same_v<MakeIncomplete, std::nullptr_t>)
    c.with_unallocated_component = [make_incomplete] {
      const T x = make_incomplete();
      return ask<Walks>(x);
    };
  return c;
}

// The makers of incomplete objects give the outermost range alone, so the components exist but are
// unallocated. A type may have such a maker and still no walk, as i5_array does; its expected
// answer is then {1, -1}.
std::vector<allocation_case> every_container() {
  return {
      row<dvector, true>("dvector", [] { return dvector(1, 3); }, nullptr),
      row<ivector, true>("ivector", [] { return ivector(1, 3); }, nullptr),
      row<lvector, false>("lvector", [] { return lvector(1, 3); }, nullptr),
      row<dvar_vector, true>("dvar_vector", [] { return dvar_vector(1, 3); }, nullptr),
      row<dmatrix, true>("dmatrix", [] { return dmatrix(1, 2, 1, 3); }, [] { return dmatrix(1, 3); }),
      row<imatrix, true>("imatrix", [] { return imatrix(1, 2, 1, 3); }, [] { return imatrix(1, 3); }),
      row<lmatrix, false>("lmatrix", [] { return lmatrix(1, 2, 1, 3); }, nullptr),
      row<dvar_matrix, true>("dvar_matrix", [] { return dvar_matrix(1, 2, 1, 3); },
                             [] { return dvar_matrix(1, 3); }),
      row<i3_array, true>("i3_array", [] { return i3_array(1, 2, 1, 2, 1, 3); }, [] { return i3_array(1, 2); }),
      row<d3_array, true>("d3_array", [] { return d3_array(1, 2, 1, 2, 1, 3); }, [] { return d3_array(1, 2); }),
      row<dvar3_array, true>("dvar3_array", [] { return dvar3_array(1, 2, 1, 2, 1, 3); },
                             [] { return dvar3_array(1, 2); }),
      row<i4_array, true>("i4_array",
                          [] {
                            i4_array x;
                            x.allocate(1, 2, 1, 2, 1, 2, 1, 3);
                            return x;
                          },
                          [] { return i4_array(1, 2); }),
      row<d4_array, true>("d4_array", [] { return d4_array(1, 2, 1, 2, 1, 2, 1, 3); },
                          [] { return d4_array(1, 2); }),
      row<dvar4_array, true>("dvar4_array", [] { return dvar4_array(1, 2, 1, 2, 1, 2, 1, 3); },
                             [] { return dvar4_array(1, 2); }),
      row<i5_array, false>("i5_array",
                           [] {
                             i5_array x;
                             x.allocate(1, 2, 1, 2, 1, 2, 1, 2, 1, 3);
                             return x;
                           },
                           [] {
                             i5_array x;
                             x.allocate(1, 2);
                             return x;
                           }),
      row<d5_array, true>("d5_array", [] { return d5_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 3); },
                          [] { return d5_array(1, 2); }),
      row<dvar5_array, true>("dvar5_array", [] { return dvar5_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 3); },
                             [] { return dvar5_array(1, 2); }),
      row<d6_array, false>("d6_array", [] { return d6_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3); }, nullptr),
      row<dvar6_array, false>("dvar6_array", [] { return dvar6_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3); },
                              [] { return dvar6_array(1, 2); }),
      row<d7_array, false>("d7_array", [] { return d7_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3); },
                           [] {
                             d7_array x;
                             x.allocate(1, 2);
                             return x;
                           }),
      row<dvar7_array, false>("dvar7_array",
                              [] { return dvar7_array(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3); },
                              [] {
                                dvar7_array x;
                                x.allocate(1, 2);
                                return x;
                              }),
  };
}

// Drops the component Depth levels below a, reached by taking the bottom (or
// the top) index at every level on the way; everything else stays allocated.
template <int Depth, class A>
void drop_component(A& a, bool top) {
  // The component must be taken by reference. A copy would be one more holder of the same storage,
  // and deallocating it would leave the component in a allocated. For a d3_array over slices -1..1
  // and rows 0..2, Depth 2 drops row (-1, 0) at the bottom and row (1, 2) at the top.
  auto& e = a.elem(top ? a.indexmax() : a.indexmin());
  // The recursion has to end at compile time: a plain if would also instantiate the call with
  // Depth 0 and go on downwards without a stop.
  if constexpr (Depth == 1)
    e.deallocate();
  else
    drop_component<Depth - 1>(e, top);
}

struct hole_case {
  const char* type;
  int depth;  // 1 is a row of a matrix or an element of a higher array
  // Takes the end of the range to drop from, and builds a new array on each call, so the hole of
  // one run is not present in the next.
  std::function<answers(bool top)> run;
};

template <class T, int Depth, class Make>
hole_case hole(const char* type, Make make) {
  return {type, Depth, [make](bool top) {
            T x = make();
            // The pair {-1, -1} can never equal the expected {1, 1}, so an array that was
            // incomplete from the start fails the test instead of passing for the wrong reason.
            if (sub_unallocated(x) != 0) return answers{-1, -1};  // the array must start complete
            drop_component<Depth>(x, top);
            return ask<true>(x);
          }};
}

// Ranges start at 0 or below, so a walk that begins at 1 or ends one short
// misses the dropped component.
dmatrix full_dmatrix() { return dmatrix(0, 2, -1, 1); }
imatrix full_imatrix() { return imatrix(-2, 0, 1, 2); }
dvar_matrix full_dvar_matrix() { return dvar_matrix(0, 2, -1, 1); }
d3_array full_d3() { return d3_array(-1, 1, 0, 2, 1, 2); }
i3_array full_i3() { return i3_array(-1, 1, 0, 2, 1, 2); }
dvar3_array full_dvar3() { return dvar3_array(-1, 1, 0, 2, 1, 2); }
// The bounds come in pairs from the outermost index inwards, with the columns last. Depth 3 at the
// bottom therefore drops the row (0, -1, 0), whose columns are 1..2.
d4_array full_d4() { return d4_array(0, 2, -1, 0, 0, 1, 1, 2); }
i4_array full_i4() {
  i4_array x;
  x.allocate(0, 2, -1, 0, 0, 1, 1, 2);
  return x;
}
dvar4_array full_dvar4() { return dvar4_array(0, 2, -1, 0, 0, 1, 1, 2); }
d5_array full_d5() { return d5_array(-1, 1, 0, 1, -1, 0, 0, 1, 1, 2); }
dvar5_array full_dvar5() { return dvar5_array(-1, 1, 0, 1, -1, 0, 0, 1, 1, 2); }

// An array of n dimensions is listed with depths 1 to n - 1. At depth n - 1 the component is a
// vector; below that are plain elements, which cannot be deallocated.
std::vector<hole_case> every_walk() {
  return {
      hole<dmatrix, 1>("dmatrix", full_dmatrix),
      hole<imatrix, 1>("imatrix", full_imatrix),
      hole<dvar_matrix, 1>("dvar_matrix", full_dvar_matrix),
      hole<d3_array, 1>("d3_array", full_d3),
      hole<d3_array, 2>("d3_array", full_d3),
      hole<i3_array, 1>("i3_array", full_i3),
      hole<i3_array, 2>("i3_array", full_i3),
      hole<dvar3_array, 1>("dvar3_array", full_dvar3),
      hole<dvar3_array, 2>("dvar3_array", full_dvar3),
      hole<d4_array, 1>("d4_array", full_d4),
      hole<d4_array, 2>("d4_array", full_d4),
      hole<d4_array, 3>("d4_array", full_d4),
      hole<i4_array, 1>("i4_array", full_i4),
      hole<i4_array, 2>("i4_array", full_i4),
      hole<i4_array, 3>("i4_array", full_i4),
      hole<dvar4_array, 1>("dvar4_array", full_dvar4),
      hole<dvar4_array, 2>("dvar4_array", full_dvar4),
      hole<dvar4_array, 3>("dvar4_array", full_dvar4),
      hole<d5_array, 1>("d5_array", full_d5),
      hole<d5_array, 2>("d5_array", full_d5),
      hole<d5_array, 3>("d5_array", full_d5),
      hole<d5_array, 4>("d5_array", full_d5),
      hole<dvar5_array, 1>("dvar5_array", full_dvar5),
      hole<dvar5_array, 2>("dvar5_array", full_dvar5),
      hole<dvar5_array, 3>("dvar5_array", full_dvar5),
      hole<dvar5_array, 4>("dvar5_array", full_dvar5),
  };
}

}  // namespace

TEST(AllocationTests, EveryContainerReportsItsOwnShapeAndWalksItsComponents) {
  // The engine has to exist before the closures run, because some of them create variable
  // containers.
  gradient_structure engine;
  for (const allocation_case& c : every_container()) {
    SCOPED_TRACE(c.type);
    const int no_walk = -1;
    // A default constructed container counts as unallocated for the walk too, so a type with a
    // walk answers {0, 1}. Types without one give {0, -1}.
    EXPECT_EQ(c.unallocated(), (answers{0, c.walks ? 1 : no_walk})) << "default constructed";
    EXPECT_EQ(c.allocated(), (answers{1, c.walks ? 0 : no_walk})) << "allocated";
    EXPECT_EQ(c.shallow_copy(), (answers{1, c.walks ? 0 : no_walk})) << "shallow copy";
    if (c.with_unallocated_component) {
      EXPECT_EQ(c.with_unallocated_component(), (answers{1, c.walks ? 1 : no_walk}))
          << "allocated with an unallocated component";
    }
  }
}

TEST(AllocationTests, WalkFindsOneUnallocatedComponentAtEveryLevelAndEitherEnd) {
  gradient_structure engine;
  for (const hole_case& c : every_walk()) {
    for (bool top : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.type << ", depth " << c.depth << (top ? ", top" : ", bottom"));
      // The outermost container keeps its storage, so allocated still answers 1 and only the walk
      // reports the hole.
      EXPECT_EQ(c.run(top), (answers{1, 1}));
    }
  }
}

TEST(AllocationTests, AllocatedContainerWithoutComponentsIsComplete) {
  // A matrix shaped like an unallocated one has a record but no rows; the
  // 5-dimensional arrays take an empty range without a test.
  const dmatrix no_rows_d;
  dmatrix d;
  d.allocate(no_rows_d);
  EXPECT_EQ((answers{allocated(d), sub_unallocated(d)}), (answers{1, 0}));

  const imatrix no_rows_i;
  imatrix m;
  m.allocate(no_rows_i);
  EXPECT_EQ((answers{allocated(m), sub_unallocated(m)}), (answers{1, 0}));

  // The range 2..1 is empty but was asked for, so the array counts as allocated. With no component
  // to visit, the walk finds nothing missing and answers 0.
  const d5_array a(2, 1);
  EXPECT_EQ((answers{allocated(a), sub_unallocated(a)}), (answers{1, 0}));

  // The engine starts only here; the constant containers above are built and questioned without
  // one.
  gradient_structure engine;
  const dvar5_array v(2, 1);
  EXPECT_EQ((answers{allocated(v), sub_unallocated(v)}), (answers{1, 0}));
}
