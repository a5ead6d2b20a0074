// Int 4- and 5-dimensional arrays: empty ranges, rectangular and ragged
// elements checked at every level, the column queries that read the last row
// of the first slice, copies that outlive their source with the record going
// back to the pool, a deallocate that drops only its own holder, assignment.
#include <fvar.hpp>

#include <memory>

#include "fatal_expect.hpp"

namespace {

// Shape records in use: the arrays' own and their rows'.
int records_in_use() { return vector_shapex::xpool->num_allocated; }

// Element (l, i, j, k) holds 1000 * l + 100 * i + 10 * j + k.
void number(i4_array& a) {
  // Bounds are read at each level from the element reached so far, so ragged arrays are numbered
  // too. While each index is a single digit, the value spells out its position.
  for (int l = a.indexmin(); l <= a.indexmax(); ++l)
    for (int i = a(l).slicemin(); i <= a(l).slicemax(); ++i)
      for (int j = a(l, i).rowmin(); j <= a(l, i).rowmax(); ++j)
        for (int k = a(l, i, j).indexmin(); k <= a(l, i, j).indexmax(); ++k)
          a(l, i, j, k) = 1000 * l + 100 * i + 10 * j + k;
}

}  // namespace

TEST(I4Array, EmptyRangesGiveUnallocatedArrays) {
  // Any empty range leaves the array without a shape, even 3..-2. An i3_array is stricter: it
  // allocates 3..2 as sliceless and ends the program on 3..1.
  const i4_array forms[] = {i4_array(), i4_array(1, 0), i4_array(i4_array(3, -2))};
  for (const i4_array& a : forms) {
    EXPECT_TRUE(!a);
    EXPECT_EQ(a.get_shape(), nullptr);
    EXPECT_EQ(a.hslicesize(), 0);
    EXPECT_EQ(a.slicesize(), 0);
    EXPECT_EQ(a.rowsize(), 0);
    EXPECT_EQ(a.colsize(), 0);
  }
  // An empty outermost range settles the matter alone: with 2..1 first, the valid inner bounds are
  // not used.
  i4_array rectangular;
  rectangular.allocate(2, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_TRUE(!rectangular);

  // The two-bound form allocates the outer level and leaves each element an unallocated i3_array,
  // so size() is 1 while the inner sizes are 0.
  const i4_array one(1, 1);
  EXPECT_FALSE(!one);
  EXPECT_EQ(one.size(), 1);
  EXPECT_TRUE(!one(1));
  EXPECT_EQ(one.slicesize(), 0);
  EXPECT_EQ(one.colsize(), 0);
}

TEST(I4Array, RectangularAllocationReachesEveryLevel) {
  i4_array a;
  // The bounds run outermost first: elements 1..2, slices 1..3, rows 1..4, columns 1..5. Four
  // different sizes make a mix-up of levels show.
  a.allocate(1, 2, 1, 3, 1, 4, 1, 5);
  EXPECT_EQ(a.hslicemin(), 1);
  EXPECT_EQ(a.hslicemax(), 2);
  EXPECT_EQ(a.hslicesize(), 2);
  EXPECT_EQ(a.slicemin(), 1);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.rowmax(), 4);
  EXPECT_EQ(a.rowsize(), 4);
  EXPECT_EQ(a.colmax(), 5);
  EXPECT_EQ(a.colsize(), 5);
  number(a);
  // The value 2 * 1000 + 3 * 100 + 4 * 10 + 5 = 2345 must come back by each mixture of indexing
  // below, whichever level the split falls on.
  EXPECT_EQ(a(2, 3, 4, 5), 2345);
  EXPECT_EQ(a.elem(2, 3, 4, 5), 2345);
  EXPECT_EQ(a[2](3, 4, 5), 2345);
  EXPECT_EQ(a(2, 3)(4, 5), 2345);
  EXPECT_EQ(a.elem(2, 3, 4).elem(5), 2345);
  // Comparing addresses shows that both forms return a reference to the same matrix, not a copy of
  // it.
  EXPECT_EQ(&a.elem(1, 2), &a(1)(2));
  // A const reference selects the const overloads, which are separate functions from those used so
  // far.
  const i4_array& view = a;
  EXPECT_EQ(view(1, 1, 1, 1), 1111);
  EXPECT_EQ(view(2, 1, 3)(2), 2132);
}

TEST(I4Array, RaggedElementsKeepTheirOwnBoundsAndColumnsComeFromTheLastRow) {
  // Element 1: slice 1 has rows 1..2 with columns 1..3 and 1..5, slice 2 rows 1..1.
  // Element 2: slices 0..2 of 2 x 2.
  i4_array a(1, 2);
  // For element 1, nrh gives the last row of each slice and nch(i, j) the last column of row j in
  // slice i. nch is ragged in step with nrh: its row 1 has two entries, its row 2 just one.
  ivector nrh(1, 2);
  nrh(1) = 2;
  nrh(2) = 1;
  imatrix nch(1, 2, 1, nrh);
  nch(1, 1) = 3;
  nch(1, 2) = 5;
  nch(2, 1) = 4;
  // The outer array was made with empty elements, so each can be allocated through its reference
  // with a shape of its own.
  a(1).allocate(1, 2, 1, nrh, 1, nch);
  a(2).allocate(0, 2, 1, 2, 1, 2);
  // The slice count is that of the first element, 1..2, although element 2 has three slices.
  EXPECT_EQ(a.slicesize(), 2);
  EXPECT_EQ(a(1, 1, 1).indexmax(), 3);
  EXPECT_EQ(a(1, 1, 2).indexmax(), 5);
  EXPECT_EQ(a(1, 2).rowmax(), 1);
  EXPECT_EQ(a(1, 2, 1).indexmax(), 4);
  EXPECT_EQ(a(2).slicemin(), 0);
  EXPECT_EQ(a(2, 0, 2).indexmax(), 2);
  EXPECT_EQ(a(1).colmax(), 3);  // the i3_array reads the first row
  EXPECT_EQ(a.colmax(), 5);     // the i4_array the last row of that slice
  EXPECT_EQ(a.colsize(), 5);

  // Allocating from another array repeats its shape element by element, including the columns 1..5
  // and the slices from 0, with storage of its own.
  i4_array shaped;
  shaped.allocate(a);
  EXPECT_EQ(shaped(1, 1, 2).indexmax(), 5);
  EXPECT_EQ(shaped(2).slicemin(), 0);
  EXPECT_NE(&shaped(1, 1, 1, 1), &a(1, 1, 1, 1));
  i4_array like_unallocated;
  like_unallocated.allocate(i4_array());
  EXPECT_TRUE(!like_unallocated);
}

TEST(I4Array, CopiesOutliveTheirSourceAndTheRecordReturnsToThePool) {
  const int before = records_in_use();
  auto original = std::make_unique<i4_array>();
  original->allocate(1, 2, 1, 1, 1, 2, 1, 2);
  number(*original);
  // Two elements of one slice with two rows make four rows. Unlike an i3_array, the 4d array draws
  // a record for itself from the same pool, hence the extra 1.
  EXPECT_EQ(records_in_use(), before + 1 + 4);  // its record and four rows
  i4_array copy(*original);
  // The count is of holders beyond the first, so 1 stands for original and copy together.
  EXPECT_EQ(copy.get_shape()->get_ncopies(), 1u);

  // Copying an element out adds a holder to its slices, not to the outer array, so writes through
  // it are seen in copy, and it can outlive both arrays.
  i3_array element = (*original)(2);  // a holder of element 2's slices
  element(1, 2, 1) = -1;
  (*original)(1, 1)(1, 1) = -2;
  EXPECT_EQ(copy(2, 1, 2, 1), -1);
  EXPECT_EQ(copy(1, 1, 1, 1), -2);

  original.reset();
  EXPECT_EQ(copy.get_shape()->get_ncopies(), 0u);
  EXPECT_EQ(copy(2, 1, 2, 2), 2122);
  EXPECT_EQ(records_in_use(), before + 1 + 4);

  copy.deallocate();  // the last holder: element 2 lives on in its own holder
  EXPECT_TRUE(!copy);
  EXPECT_EQ(element(1, 1, 2), 2112);
  // The outer record and element 1's two rows have gone back; element 2's two rows remain.
  EXPECT_EQ(records_in_use(), before + 2);
}

TEST(I4Array, DeallocateOfASharedArrayDropsOnlyItsOwnHolder) {
  const int before = records_in_use();
  {
    i4_array a(1, 1);
    a(1).allocate(1, 1, 1, 1, 1, 1);
    i4_array b(a);
    a.deallocate();
    EXPECT_TRUE(!a);
    // Writing through b after a has let go shows that the elements survived the first deallocate.
    b(1, 1, 1, 1) = 6;
    EXPECT_EQ(b(1)(1, 1, 1), 6);
    // One record for the array that b still holds and one for its single row. The end of the block
    // destroys b and returns both.
    EXPECT_EQ(records_in_use(), before + 2);
  }
  EXPECT_EQ(records_in_use(), before);
}

TEST(I4Array, AssignmentCopiesValuesAndInitializeZeroes) {
  i4_array source;
  source.allocate(0, 1, 1, 2, 1, 1, 1, 2);
  number(source);
  i4_array target;
  target.allocate(0, 1, 1, 2, 1, 1, 1, 2);
  target = source;
  // The source is changed after the assignment, so target must still read 1000 + 200 + 10 + 2 =
  // 1212 if values were copied.
  source(1, 2, 1, 2) = 0;
  EXPECT_EQ(target(1, 2, 1, 2), 1212);
  EXPECT_EQ(target(0, 1, 1, 1), 111);
  // Assignment between two holders of the same array leaves the sharing as it was, so the
  // extra-holder count stays 1.
  i4_array holder(source);
  holder = source;
  EXPECT_EQ(source.get_shape()->get_ncopies(), 1u);

  target.initialize();
  for (int l = 0; l <= 1; ++l)
    for (int i = 1; i <= 2; ++i)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(target(l, i, 1, k), 0);
  i4_array unallocated;
  unallocated.initialize();
  EXPECT_TRUE(!unallocated);
}

TEST(I4ArrayDeathTest, AssignmentOfMismatchedRangesEnds) {
  // The elements on both sides are empty, so the outer ranges 1..2 and 0..2 alone cause the
  // report.
  EXPECT_FATAL_ENDING(
      {
        i4_array a(1, 2);
        a = i4_array(0, 2);
      },
      21, " Incompatible array bounds in i4_array& operator = (_CONST i4_array&)\n");
  // An unallocated target is not given the source's shape; the differing ranges end the program.
  EXPECT_FATAL_ENDING(
      {
        i4_array a;
        a = i4_array(1, 1);
      },
      21, " Incompatible array bounds in i4_array& operator = (_CONST i4_array&)\n");
}

TEST(I5Array, AllocationAccessAndBoundsGoOneLevelDeeper) {
  i5_array a;
  EXPECT_TRUE(!a);
  EXPECT_EQ(a.size(), 0);
  // Allocating an empty range leaves the array unallocated, so the full allocation that follows
  // starts from nothing.
  a.allocate(1, 0);
  EXPECT_TRUE(!a);

  // The pairs are elements 1..2, then 0..1, 1..3, 1..4 and columns 2..5. Lower bounds of 0 and 2
  // show that each level keeps its own, and the column count is 5 - 2 + 1 = 4.
  a.allocate(1, 2, 0, 1, 1, 3, 1, 4, 2, 5);
  EXPECT_EQ(a.hslicesize(), 2);
  EXPECT_EQ(a(1).hslicemin(), 0);
  EXPECT_EQ(a(2).size(), 2);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.rowsize(), 4);
  EXPECT_EQ(a.colmin(), 2);
  EXPECT_EQ(a.colsize(), 4);
  // The digits of 21345 are the five indices, and the split forms below must all reach this one
  // element.
  a(2, 1, 3, 4, 5) = 21345;
  EXPECT_EQ(a[2](1, 3, 4, 5), 21345);
  EXPECT_EQ(a(2, 1)(3, 4, 5), 21345);
  EXPECT_EQ(a(2, 1, 3)(4, 5), 21345);
  EXPECT_EQ(a(2, 1, 3, 4)(5), 21345);
  const i5_array& view = a;
  EXPECT_EQ(view(2, 1, 3, 4, 5), 21345);

  // Elements made from the outer bounds alone are unallocated 4d arrays, and the size queries must
  // answer 0 for them instead of reading further down.
  i5_array empty_elements;
  empty_elements.allocate(1, 1);
  EXPECT_TRUE(!empty_elements(1));
  EXPECT_EQ(empty_elements.slicesize(), 0);

  i5_array shaped;
  shaped.allocate(a);
  EXPECT_EQ(shaped(2, 1, 3, 4).indexmax(), 5);
  EXPECT_NE(&shaped(2, 1, 3, 4, 5), &a(2, 1, 3, 4, 5));
}

TEST(I5Array, CopiesShareAndTheLastHolderFrees) {
  const int before = records_in_use();
  auto original = std::make_unique<i5_array>();
  original->allocate(1, 1, 1, 1, 1, 1, 1, 2, 1, 1);
  i5_array copy(*original);
  // Three holders share the array here. Dropping one by deallocate and one by destruction leaves
  // copy as the last, with a count of 0.
  i5_array dropped(*original);
  dropped.deallocate();
  EXPECT_TRUE(!dropped);
  (*original)(1, 1, 1, 2, 1) = 8;
  original.reset();
  EXPECT_EQ(copy(1, 1, 1, 2, 1), 8);
  EXPECT_EQ(copy.get_shape()->get_ncopies(), 0u);
  // The 5d array and its one 4d element each take a record, and the element's single slice has two
  // rows.
  EXPECT_EQ(records_in_use(), before + 2 + 2);  // two array records, two rows

  i5_array target;
  target.allocate(1, 1, 1, 1, 1, 1, 1, 2, 1, 1);
  target = copy;
  copy(1, 1, 1, 2, 1) = 0;
  EXPECT_EQ(target(1, 1, 1, 2, 1), 8);
  copy.deallocate();
  target.deallocate();
  // Both arrays are sole holders by now, because the assignment copied values into target without
  // sharing. Releasing them brings the count back to where it began.
  EXPECT_EQ(records_in_use(), before);
}

TEST(I5ArrayDeathTest, AssignmentOfMismatchedRangesEnds) {
  // Ranges 1..2 and 1..3 with empty elements are enough for the report, so the outer bounds are
  // compared even when there are no values to copy.
  EXPECT_FATAL_ENDING(
      {
        i5_array a;
        a.allocate(1, 2);
        i5_array b;
        b.allocate(1, 3);
        a = b;
      },
      21, " Incompatible array bounds in i5_array& operator = (_CONST i5_array&)\n");
}
