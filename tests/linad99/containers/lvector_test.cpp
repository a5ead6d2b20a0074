// lvector: bounds shared through the shape record, shallow copies, release
// messages, assignment, the whole-vector members and the safe-build checks of
// the constant accessors.
#include <fvar.hpp>

#include <string>
#include <vector>

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "fatal_expect.hpp"

namespace {

// The upper bound is lb plus the count minus one, so make(-1, {4, 5, 6}) covers -1..1. An empty
// list would give lb..lb-1, the empty range that still counts as allocated.
lvector make(int lb, const std::vector<long>& values) {
  lvector x(lb, lb + static_cast<int>(values.size()) - 1);
  for (std::size_t k = 0; k < values.size(); ++k) x[lb + static_cast<int>(k)] = values[k];
  return x;
}

// Walks the vector by its own current bounds, so the result starts at position 0 whatever the
// lower bound is. Tests that care about numbering check indexmin and indexmax separately.
std::vector<long> contents(const lvector& x) {
  std::vector<long> out;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) out.push_back(x.elem(i));
  return out;
}

}  // namespace

TEST(Lvector, EmptyRangeIsAllocatedAndReleasesQuietly) {
  testing::internal::CaptureStderr();
  {
    lvector x(1, 0);
    // A size of zero is not the unallocated state: 1..0 is allocated, so operator! must be false
    // and the destructor must stay silent.
    EXPECT_FALSE(!x);
    EXPECT_EQ(x.indexmin(), 1);
    EXPECT_EQ(x.indexmax(), 0);
    EXPECT_EQ(x.size(), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Lvector, DestroyingAnUnallocatedVectorWritesOneLineAndGoesOn) {
  testing::internal::CaptureStderr();
  {
    lvector x;
    EXPECT_TRUE(!x);
  }
  // The inner block ends the vector's life before the capture is read; the message comes from the
  // destructor.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trying to delete an unallocated lvector\n");
}

TEST(Lvector, CopiesShareElementsAndOutliveTheirSource) {
  // Held on the heap so that the source can be destroyed while the copy is still in use.
  lvector* source = new lvector(make(1, {1, 2, 3}));
  lvector copy(*source);
  (*source)[2] = 20;
  EXPECT_EQ(copy[2], 20);
  delete source;
  EXPECT_EQ(contents(copy), (std::vector<long>{1, 20, 3}));
}

TEST(Lvector, ShiftRenumbersAndMovesTheBoundsEveryHolderSees) {
  lvector x = make(1, {10, 20, 30, 40, 50});
  // The argument is the new lower bound, not a distance: 1..5 becomes 0..4, and the elements keep
  // their order.
  x.shift(0);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 4);
  EXPECT_EQ(contents(x), (std::vector<long>{10, 20, 30, 40, 50}));

  // The copy is made before the second shift, so its bounds of 3..7 can only come from what it
  // shares with x.
  lvector copy(x);
  x.shift(3);
  EXPECT_EQ(copy.indexmin(), 3);
  EXPECT_EQ(copy.indexmax(), 7);
}

TEST(Lvector, FillSeqaddRereadsBaseAndStepForEachElement) {
  lvector x(1, 3);
  x.fill_seqadd(10, -2);
  EXPECT_EQ(contents(x), (std::vector<long>{10, 8, 6}));

  // base refers to element 2, which the fill overwrites before element 3.
  lvector y = make(1, {0, 7, 0});
  // Element 1 becomes 7 + 0 = 7 and element 2 becomes 7 + 1 = 8. The base now reads as 8, so
  // element 3 is 8 + 2 = 10; a base saved beforehand would give 9.
  y.fill_seqadd(y[2], 1);
  EXPECT_EQ(contents(y), (std::vector<long>{7, 8, 10}));
}

TEST(Lvector, InitializeZeroesAndAllocateLikeTakesOnlyTheBounds) {
  lvector x = make(-1, {4, 5, 6});
  lvector like;
  like.allocate(x);
  EXPECT_EQ(like.indexmin(), -1);
  EXPECT_EQ(like.indexmax(), 1);
  x.initialize();
  EXPECT_EQ(contents(x), (std::vector<long>{0, 0, 0}));
}

TEST(Lvector, AssignmentSharesIntoAnEmptyTargetAndCopiesIntoAnAllocatedOne) {
  lvector x = make(1, {1, 2, 3});
  lvector shared;
  // An unallocated target takes part in x's storage, so the later write of 100 shows through it.
  shared = x;
  x[1] = 100;
  EXPECT_EQ(shared[1], 100);

  lvector copied(1, 3);
  // An allocated target with equal bounds receives the values of this moment, 100, 2 and 3, and
  // the later write of 5 must not reach it.
  copied = x;
  x[1] = 5;
  EXPECT_EQ(contents(copied), (std::vector<long>{100, 2, 3}));

  x = x;
  EXPECT_EQ(contents(x), (std::vector<long>{5, 2, 3}));
}

TEST(LvectorDeathTest, AssignmentBetweenDifferentBoundsEnds) {
  const char* text = " Array sizes do not match in lvector operator =(_CONST lvector&)\n";
  EXPECT_FATAL(
      {
        lvector x(1, 3);
        lvector y(1, 4);
        y = x;
      },
      1, text);
  // An unallocated source is no exception: against the allocated 1..4 it ends the run with the
  // same status and text as a plain mismatch.
  EXPECT_FATAL(
      {
        lvector empty;
        lvector y(1, 4);
        y = empty;
      },
      1, text);
}

TEST(Lvector, ConversionsKeepBoundsAndTruncateTowardZero) {
  dvector d(2, 3);
  // Values of 2.9 and -2.9 tell truncation from the alternatives: rounding would give 3 and -3,
  // and flooring would give -3 for the second.
  d[2] = 2.9;
  d[3] = -2.9;
  lvector from_d(d);
  EXPECT_EQ(from_d.indexmin(), 2);
  EXPECT_EQ(contents(from_d), (std::vector<long>{2, -2}));

  ivector i(0, 1);
  i[0] = -7;
  i[1] = 2147483647;
  lvector from_i(i);
  EXPECT_EQ(from_i.indexmin(), 0);
  EXPECT_EQ(contents(from_i), (std::vector<long>{-7, 2147483647}));
}

TEST(Lvector, UnallocatedSourcesConvertToUnallocatedVectors) {
  testing::internal::CaptureStderr();
  {
    // The braces matter: with parentheses around dvector() this line would declare a function
    // instead of a vector.
    lvector from_d{dvector()};
    lvector from_i{ivector()};
    EXPECT_TRUE(!from_d);
    EXPECT_TRUE(!from_i);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Trying to delete an unallocated lvector\nTrying to delete an unallocated lvector\n");
}

TEST(Lvector, ConstructionFromAnArrayCopiesAndReportsEachElement) {
  long values[] = {4, -5, 6};
  testing::internal::CaptureStdout();
  // The count of 3 gives bounds 0..2, and the constructor prints its line once per element, hence
  // three lines in the capture.
  lvector x(3u, values);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Doing the assignment in constructor\nDoing the assignment in constructor\n"
            "Doing the assignment in constructor\n");
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(contents(x), (std::vector<long>{4, -5, 6}));
}

TEST(Lvector, SelectionTakesTheIndexVectorsBounds) {
  lvector x = make(1, {10, 20, 30, 40, 50});
  lvector idx = make(2, {5, 1, 5});
  // Each result element is x at the index stored in idx: picked[2] = x[5] = 50, picked[3] = x[1] =
  // 10, picked[4] = x[5] = 50. Repeated indices are allowed.
  lvector picked = x(idx);
  EXPECT_EQ(picked.indexmin(), 2);
  EXPECT_EQ(contents(picked), (std::vector<long>{50, 10, 50}));
}

TEST(LvectorDeathTest, RangeBelowEmptyCannotBeAllocated) {
  // The empty range at 5 would be 5..4, so 5..2 lies below it and ends the run with status 21.
  EXPECT_FATAL(lvector(5, 2), 21, " Error trying to allocate memory for lvector\n");
}

#ifdef MORVIL_SAFE_BUILD
// The texts end without a newline, so the whole tail of the stream is checked.
TEST(LvectorDeathTest, ConstantAccessorsTestTheIndex) {
  struct Case {
    int index;
    bool brackets;
    const char* text;
  };
  const Case cases[] = {
      {4, true, "array bound exceeded -- index too high in lvector::operator[]"},
      {0, true, "array bound exceeded -- index too low in lvector::operator[]"},
      {4, false, "array bound exceeded -- index too high in lvector::operator()"},
      {0, false, "array bound exceeded -- index too low in lvector::operator()"},
  };
  // Declared const so that the calls below choose the constant overloads.
  const lvector x = make(1, {1, 2, 3});
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          long value = c.brackets ? x[c.index] : x(c.index);
          (void)value;
        },
        testing::ExitedWithCode(1), testing::EndsWith(c.text))
        << c.text;
  }
}

TEST(LvectorDeathTest, SelectionReadsThroughTheTestingAccessor) {
  const lvector x = make(1, {1, 2, 3});
  // Index 2 is valid and 6 is past the upper bound of 3, so the failure comes from the second
  // lookup and names operator().
  const lvector idx = make(1, {2, 6});
  EXPECT_EXIT(x(idx), testing::ExitedWithCode(1),
              testing::EndsWith("array bound exceeded -- index too high in lvector::operator()"));
}
#endif
