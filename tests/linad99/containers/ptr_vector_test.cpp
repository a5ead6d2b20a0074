// ptr_vector (shared pointer vector) and the owned pointer arrays
// double_ptr_vector and df1b2_header_ptr_vector: bounds, sharing, assignment,
// text output and the failure reports.
#include <fvar.hpp>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// The stream's own rendering of each pointer, so the test does not assume how
// the library prints a null or an address.
std::string expected_text(const std::vector<void*>& pointers) {
  std::ostringstream os;
  for (void* p : pointers) os << p << ' ';
  os << '\n';
  return os.str();
}

std::string text_of(const ptr_vector& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

}  // namespace

TEST(PtrVector, BoundsLiveInTheRecordAndCopiesShareElements) {
  int a = 0;
  ptr_vector x(-2, 1);
  EXPECT_EQ(x.indexmin(), -2);
  EXPECT_EQ(x.indexmax(), 1);
  EXPECT_EQ(x.size(), 4);
  // Called without arguments, operator() reports allocation as 1 or 0, the opposite of operator!.
  EXPECT_EQ(x(), 1);
  EXPECT_EQ(!x, 0);

  ptr_vector copy(x);
  x[-2] = &a;
  EXPECT_EQ(copy(-2), &a);

  ptr_vector empty;
  EXPECT_EQ(empty(), 0);
  EXPECT_EQ(!empty, 1);
  // Copying an unallocated vector is legal and yields another unallocated one.
  ptr_vector empty_copy(empty);
  EXPECT_EQ(!empty_copy, 1);
}

TEST(PtrVector, TextOutputIsEachPointerAndABlankThenANewline) {
  int a = 0, b = 0;
  ptr_vector x(1, 2);
  x[1] = &a;
  x[2] = &b;
  EXPECT_EQ(text_of(x), expected_text({&a, &b}));
  x.initialize();
  EXPECT_EQ(text_of(x), expected_text({nullptr, nullptr}));
}

#ifdef MORVIL_SAFE_BUILD
// Reads elements that nothing has set, which is why the test exists only in the safe build, where
// they start as null.
TEST(PtrVector, SafeBuildStartsWithNullElements) {
  ptr_vector x(0, 2);
  EXPECT_EQ(text_of(x), expected_text({nullptr, nullptr, nullptr}));
}
#endif

TEST(PtrVector, AssignmentCopiesPointersOrSharesIntoAnEmptyTarget) {
  int a = 0, b = 0;
  ptr_vector x(1, 2);
  x[1] = &a;
  x[2] = &b;

  ptr_vector copied(1, 2);
  // The bounds agree, so the pointers themselves are copied, and clearing x[1] afterwards leaves
  // copied[1] at &a.
  copied = x;
  x[1] = nullptr;
  EXPECT_EQ(copied[1], &a);
  EXPECT_EQ(copied[2], &b);

  ptr_vector shared;
  // Here the target has no storage, so it joins x's, and the later change to x[2] is visible
  // through it.
  shared = x;
  x[2] = &a;
  EXPECT_EQ(shared[2], &a);
}

TEST(PtrVectorDeathTest, AssignmentBetweenDifferentBoundsEnds) {
  const char* text = "Error -- array sizes do not match in ptr_vector::operator=\n";
  // The upper bounds are equal and only the lower ones differ, so a check of one end would not be
  // enough. The second case gives an unallocated source the same ending.
  EXPECT_FATAL(
      {
        ptr_vector x(1, 2);
        ptr_vector y(0, 2);
        y = x;
      },
      1, text);
  EXPECT_FATAL(
      {
        ptr_vector empty;
        ptr_vector y(0, 2);
        y = empty;
      },
      1, text);
}

TEST(PtrVectorDeathTest, RangeBelowEmptyCannotBeAllocated) {
  // The lowest range accepted at 3 is the empty 3..2. This type ends with status 21, whereas the
  // owned arrays at the end of the file end with 1.
  EXPECT_FATAL(ptr_vector(3, 0), 21, " Error trying to allocate memory for ptr_vector\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(PtrVectorDeathTest, AccessorsTestTheIndex) {
  struct Case {
    int index;
    bool brackets;
    bool constant;
    const char* text;
  };
  // With bounds 0..2, the indices 3 and -1 are the nearest ones outside. The four rows pair each
  // accessor form, bracket or parenthesis, with both the constant and the plain overload, and the
  // text names only the form.
  const Case cases[] = {
      {3, true, false, "Error -- index too high in ptr_vector::operator[]\n"},
      {-1, true, true, "Error -- index too low in ptr_vector::operator[]\n"},
      {3, false, true, "Error -- index too high in ptr_vector::operator()\n"},
      {-1, false, false, "Error -- index too low in ptr_vector::operator()\n"},
  };
  ptr_vector x(0, 2);
  // A constant view of the same vector, so the choice of overload is the only difference between
  // the calls.
  const ptr_vector& cx = x;
  for (const Case& c : cases) {
    EXPECT_FATAL(
        {
          void* p = c.constant ? (c.brackets ? cx[c.index] : cx(c.index))
                               : (c.brackets ? x[c.index] : x(c.index));
          (void)p;
        },
        1, c.text)
        << c.text;
  }
}
#endif

TEST(OwnedPointerArrays, HoldTheirBoundsAndElements) {
  double d = 1.5;
  double_ptr_vector x(3, 5);
  EXPECT_EQ(x.indexmin(), 3);
  EXPECT_EQ(x.indexmax(), 5);
  x[5] = &d;
  EXPECT_EQ(*x(5), 1.5);

  df1b2_header_ptr_vector h(-1, 0);
  EXPECT_EQ(h.indexmin(), -1);
  EXPECT_EQ(h.indexmax(), 0);
  // Written through parentheses and read back through brackets, so both forms must reach the same
  // slot.
  h(-1) = nullptr;
  EXPECT_EQ(h[-1], nullptr);

  // Checked at compile time: unlike ptr_vector, whose copies share elements, the owned arrays
  // refuse copy construction and copy assignment.
  static_assert(!std::is_copy_constructible_v<double_ptr_vector>);
  static_assert(!std::is_copy_assignable_v<df1b2_header_ptr_vector>);
}

TEST(OwnedPointerArraysDeathTest, RangeBelowEmptyCannotBeAllocated) {
  // The range is refused as for ptr_vector, but with status 1 and a text of its own.
  EXPECT_FATAL(double_ptr_vector(3, 0), 1, "error allocating memory for double_ptr_vector\n");
  EXPECT_FATAL(df1b2_header_ptr_vector(3, 0), 1,
               "error allocating memory for df1b2_header_ptr_vector\n");
}
