// Int 3-dimensional arrays: ragged allocation checked at every level, slices
// that share one matrix, copies that outlive their source, a deallocate that
// drops only its own holder, assignment, and the access and bound reports.
#include <fvar.hpp>

#include <initializer_list>
#include <memory>

#include "fatal_expect.hpp"

namespace {

// The result is indexed lb to lb + size - 1, so ints(0, {4, 4, 4}) covers 0..2. The lower bound
// matters because the allocations below read these vectors at the slice's own index.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Element (i, j, k) holds 100 * i + 10 * j + k.
void number(i3_array& a) {
  // The bounds are read back from each slice and row, so the same loop fills ragged arrays, and a
  // slice with rows 0..-1 is passed over.
  for (int i = a.slicemin(); i <= a.slicemax(); ++i)
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j)
      for (int k = a(i, j).indexmin(); k <= a(i, j).indexmax(); ++k) a(i, j, k) = 100 * i + 10 * j + k;
}

// The count comes from a pool shared with other vectors, so a test takes a reading first and
// compares differences. An int matrix or 3d array adds one record per allocated row and none for
// its slice or matrix levels: two slices of two rows add 4.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }

// Both bounds are inclusive, and min above max describes an empty range such as {0, -1}.
struct Range {
  int min, max;
};

// The type of the first argument picks the overload: a matrix is checked by its rows, a vector by
// its index bounds. The checks are non-fatal, so a wrong minimum does not hide a wrong maximum.
void expect_range(const imatrix& m, Range rows) {
  EXPECT_EQ(m.rowmin(), rows.min);
  EXPECT_EQ(m.rowmax(), rows.max);
}
void expect_range(const ivector& v, Range columns) {
  EXPECT_EQ(v.indexmin(), columns.min);
  EXPECT_EQ(v.indexmax(), columns.max);
}

}  // namespace

TEST(I3Array, RectangularAllocationGivesEverySliceTheSameRowsAndColumns) {
  // The arguments are pairs of inclusive bounds, outermost first: slices 1..2, rows 0..3, columns
  // 1..1. Each size is max - min + 1, so the rows give 3 - 0 + 1 = 4.
  const i3_array a(1, 2, 0, 3, 1, 1);
  EXPECT_FALSE(!a);
  EXPECT_EQ(a.slicemin(), 1);
  EXPECT_EQ(a.slicemax(), 2);
  EXPECT_EQ(a.slicesize(), 2);
  EXPECT_EQ(a.rowmin(), 0);
  EXPECT_EQ(a.rowmax(), 3);
  EXPECT_EQ(a.rowsize(), 4);
  EXPECT_EQ(a.colmin(), 1);
  EXPECT_EQ(a.colmax(), 1);
  EXPECT_EQ(a.colsize(), 1);
  for (int i = 1; i <= 2; ++i) {
    expect_range(a(i), {0, 3});
    for (int j = 0; j <= 3; ++j) expect_range(a(i, j), {1, 1});
  }
}

TEST(I3Array, RaggedAllocationsGiveEachSliceAndRowItsOwnBounds) {
  // Slice i has rows 1..i; row j of slice i has columns 1..(i + j).
  const ivector nrh = ints(1, {1, 2, 3});
  // The column bounds are ragged themselves: row i of nch has one entry for each row of slice i,
  // so nrh serves here as the upper column bounds.
  imatrix nch(1, 3, 1, nrh);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) nch(i, j) = i + j;
  // Slice 3 gets rows 1..3 with upper columns nch(3, 1..3) = 4, 5, 6.
  const i3_array by_matrix(1, 3, 1, nrh, 1, nch);
  for (int i = 1; i <= 3; ++i) {
    expect_range(by_matrix(i), {1, i});
    for (int j = 1; j <= i; ++j) expect_range(by_matrix(i, j), {1, i + j});
  }
  EXPECT_EQ(by_matrix.colmax(), 2);  // the first row of the first slice

  // Scalar lower bounds are shared while the upper row bound varies, so slice i has rows 2..i.
  // Slice 1 would have rows 2..1 and stays empty, which is why the loop starts at 2.
  const i3_array by_rows(1, 3, 2, nrh, -1, 0);
  for (int i = 2; i <= 3; ++i) {
    expect_range(by_rows(i), {2, i});
    for (int j = 2; j <= i; ++j) expect_range(by_rows(i, j), {-1, 0});
  }
  expect_range(by_rows(1), {0, -1});  // rows 2..1: the unallocated matrix
  EXPECT_EQ(by_rows(1).get_shape(), nullptr);

  // Here the column range varies by slice and is the same for both its rows: slice 2 has columns
  // 2..4. The two bound vectors start at 0 because they are indexed by slices 0..2.
  const i3_array by_columns(0, 2, 1, 2, ints(0, {0, 1, 2}), ints(0, {4, 4, 4}));
  for (int i = 0; i <= 2; ++i) {
    expect_range(by_columns(i), {1, 2});
    for (int j = 1; j <= 2; ++j) expect_range(by_columns(i, j), {i, 4});
  }
  // The column queries describe the first slice, 0..4, and not the narrower ranges of the later
  // ones.
  EXPECT_EQ(by_columns.colmin(), 0);
  EXPECT_EQ(by_columns.colsize(), 5);

  // Allocating from another array takes over its ragged bounds at each level, and the address
  // check below shows that the storage is separate.
  i3_array shaped;
  shaped.allocate(by_matrix);
  for (int i = 1; i <= 3; ++i) {
    expect_range(shaped(i), {1, i});
    for (int j = 1; j <= i; ++j) expect_range(shaped(i, j), {1, i + j});
  }
  EXPECT_NE(&shaped(1, 1, 1), &by_matrix(1, 1, 1));  // same shape, own values
}

TEST(I3Array, EmptyAndSlicelessArraysReportEmptyRanges) {
  const i3_array unallocated;
  i3_array holder(1, 1, 1, 1, 1, 1);
  // The copy is a second holder, so deallocating it must leave it as empty as an array that never
  // had slices, although holder still owns the storage.
  i3_array dropped(holder);
  dropped.deallocate();
  // The cast gives both pointers the type const i3_array*, without which the element type of the
  // braced list could not be deduced.
  for (const i3_array* a : {&unallocated, static_cast<const i3_array*>(&dropped)}) {
    EXPECT_TRUE(!*a);
    EXPECT_EQ(a->get_shape(), nullptr);
    EXPECT_EQ(a->slicesize(), 0);
    EXPECT_EQ(a->rowsize(), 0);
    EXPECT_EQ(a->colsize(), 0);
  }

  const i3_array sliceless(3, 2);  // sh = sl - 1: allocated, no slices
  EXPECT_FALSE(!sliceless);
  EXPECT_EQ(sliceless.slicesize(), 0);
  EXPECT_EQ(sliceless.rowsize(), 0);

  // With slice bounds alone, the slices exist but each is an unallocated matrix, so the slice
  // count is 2 while rows and columns count 0.
  const i3_array empty_slices(1, 2);
  EXPECT_EQ(empty_slices.slicesize(), 2);
  EXPECT_EQ(empty_slices(1).get_shape(), nullptr);
  EXPECT_EQ(empty_slices.rowsize(), 0);  // the empty imatrix has rows 0..-1
  EXPECT_EQ(empty_slices.colsize(), 0);
}

TEST(I3Array, SlicesMadeFromOneMatrixShareItsValues) {
  const int before = row_records_in_use();
  {
    // Declared outside the inner block so that the array outlives the matrix it was made from.
    std::unique_ptr<i3_array> a;
    {
      imatrix m(1, 2, 1, 2);
      m = 0;
      a = std::make_unique<i3_array>(1, 3, m);
      // The count is of holders beyond the first: m is the first and the three slices add 3.
      EXPECT_EQ(m.get_shape()->get_ncopies(), 3u);
      (*a)(2, 1, 2) = 7;
      EXPECT_EQ(m(1, 2), 7);
      EXPECT_EQ((*a)(1, 1, 2), 7);
      EXPECT_EQ((*a)(3, 1, 2), 7);
      expect_range((*a)(3), {1, 2});
    }
    (*a)(3, 2, 2) = 9;  // m is gone; the slices still hold its rows
    EXPECT_EQ((*a)(1, 2, 2), 9);
    // Three slices of one matrix with two rows cost two records, not six.
    EXPECT_EQ(row_records_in_use(), before + 2);
  }
  EXPECT_EQ(row_records_in_use(), before);

  // An unallocated matrix is accepted as the source: the slice array is allocated, and its slices
  // are empty.
  const i3_array of_unallocated(1, 2, imatrix());
  EXPECT_FALSE(!of_unallocated);
  EXPECT_EQ(of_unallocated(1).get_shape(), nullptr);
  EXPECT_EQ(of_unallocated(2).get_shape(), nullptr);
}

TEST(I3Array, CopiesAndSubViewsShareAndTheLastHolderFrees) {
  const int before = row_records_in_use();
  auto original = std::make_unique<i3_array>(1, 2, 1, 2, 1, 3);
  number(*original);
  i3_array copy(*original);
  EXPECT_EQ(copy.get_shape(), original->get_shape());
  // One extra holder means two arrays share the slices; 0 means a sole holder.
  EXPECT_EQ(copy.get_shape()->ncopies, 1u);

  // Copying a slice or a row out adds a holder at that level, so the writes below reach the
  // storage that copy reads too.
  imatrix slice = (*original)(2);  // a holder of slice 2's rows
  ivector row = (*original)(2, 1);
  slice(1, 3) = -5;
  row(1) = -6;
  EXPECT_EQ(copy(2, 1, 3), -5);
  EXPECT_EQ(copy[2](1, 1), -6);

  original.reset();
  EXPECT_EQ(copy.get_shape()->ncopies, 0u);
  EXPECT_EQ(copy(1, 2, 3), 123);
  EXPECT_EQ(copy.elem(2).elem(2).elem(2), 222);
  copy.deallocate();  // the last holder of the slices: slice and row keep theirs
  EXPECT_TRUE(!copy);
  EXPECT_EQ(slice(2, 2), 222);
  // Of the four rows only the two of slice 2 are left. The vector row holds one of those same two,
  // so it adds no record.
  EXPECT_EQ(row_records_in_use(), before + 2);
}

TEST(I3Array, DeallocateOfASharedArrayDropsOnlyItsOwnHolder) {
  const int before = row_records_in_use();
  i3_array a(1, 2, 1, 2, 1, 2);
  number(a);
  i3_array b(a);
  i3_array c(a);
  a.deallocate();
  EXPECT_TRUE(!a);
  // Three holders began with a count of 2. Each deallocate lowers it by one, and the storage goes
  // back when the last holder, c, lets go.
  EXPECT_EQ(b.get_shape()->ncopies, 1u);
  EXPECT_EQ(b(2, 2, 1), 221);
  b.deallocate();
  EXPECT_EQ(c.get_shape()->ncopies, 0u);
  c(1, 1, 1) = 4;
  EXPECT_EQ(c(1, 1, 1), 4);
  EXPECT_EQ(row_records_in_use(), before + 4);
  c.deallocate();
  EXPECT_EQ(row_records_in_use(), before);
  c.deallocate();  // nothing left to drop
  EXPECT_TRUE(!c);
}

TEST(I3Array, CopyingAnUnallocatedArrayWarnsAndCopyingAnAllocatedOneIsSilent) {
  const i3_array unallocated;
  const i3_array allocated(1, 1, 1, 1, 1, 1);
  // The arrays are built before the capture starts, and each copy gets a capture of its own, so
  // the text compared belongs to that copy alone.
  testing::internal::CaptureStderr();
  const i3_array silent(allocated);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  const i3_array warned(unallocated);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Making a copy of an unallocated i3_array\n");
  EXPECT_TRUE(!warned);
}

TEST(I3Array, AssignmentCopiesValuesBetweenMatchingArrays) {
  i3_array source(1, 2, 1, 2, 0, 1);
  number(source);
  i3_array target(1, 2, 1, 2, 0, 1);
  target = source;
  // Changing the source after the assignment tells a copy of values from a shared slice array:
  // target must keep 221.
  source(2, 2, 1) = 0;
  EXPECT_EQ(target(2, 2, 1), 221);  // values were copied, not shared
  EXPECT_EQ(target(1, 1, 0), 110);
  EXPECT_NE(target.get_shape(), source.get_shape());

  i3_array holder(source);
  holder = source;  // one slice array: nothing to copy
  EXPECT_EQ(source.get_shape()->ncopies, 1u);

  i3_array unallocated;
  unallocated = i3_array();  // both unallocated: nothing to do
  EXPECT_TRUE(!unallocated);

  target.initialize();
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 0; k <= 1; ++k) EXPECT_EQ(target(i, j, k), 0);
  unallocated.initialize();
  EXPECT_TRUE(!unallocated);
}

TEST(I3ArrayDeathTest, AssignmentOfMismatchedRangesEnds) {
  const char* text = " Incompatible array bounds in i3_array& operator = (_CONST i3_array&)\n";
  // The arrays differ just in their slice range, 1..2 against 1..3, which is enough to end the
  // program with status 21.
  EXPECT_FATAL_ENDING(
      {
        i3_array a(1, 2, 1, 1, 1, 1);
        a = i3_array(1, 3, 1, 1, 1, 1);
      },
      21, text);
  // Assignment does not allocate an empty target; with an allocated source it counts as a
  // mismatch.
  EXPECT_FATAL_ENDING(
      {
        i3_array a;
        a = i3_array(1, 1, 1, 1, 1, 1);
      },
      21, text);
}

TEST(I3ArrayDeathTest, ARangeThatCannotBeAllocatedEnds) {
  // Slices 3..1 lie one step beyond the permitted empty form: 3..2 has size 0 and is allocated,
  // while 3..1 has size -1 and ends the program.
  EXPECT_FATAL_ENDING(i3_array(3, 1, 1, 1, 1, 1), 21, " Error allocating memory in i3_array contructor\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(I3ArrayDeathTest, SafeBuildAccessorsReportSlicesOutsideTheRange) {
  // The one-index forms a(i) and a[i] report in the same words, with status 22 above the range and
  // 21 below it.
  const i3_array a(1, 3, 1, 2, 1, 2);
  EXPECT_FATAL_ENDING(a[4], 22,
                      "matrix bound exceeded -- row index too high in 3d_array::operator[]value was4");
  EXPECT_FATAL_ENDING(a(0), 21,
                      "matrix bound exceeded -- row index too low in 3d_array::operator[]value was0");
  EXPECT_FATAL_ENDING(a[-2], 21,
                      "matrix bound exceeded -- row index too low in 3d_array::operator[]value was-2");
  // The forms with two or three indices test the slice themselves, end with status 1 in both
  // directions and name operator(int,int) even when three indices were given.
  EXPECT_FATAL_ENDING(a(4, 1), 1,
                      "array bound exceeded -- slice index too high in i3_array::operator(int,int)");
  EXPECT_FATAL_ENDING(a(0, 1, 1), 1,
                      "array bound exceeded -- slice index too low in i3_array::operator(int,int)");
  // A non-const array selects the writable overload, which must carry the same test.
  i3_array writable(1, 3, 1, 2, 1, 2);
  EXPECT_FATAL_ENDING(writable(4, 1, 1) = 0, 1,
                      "array bound exceeded -- slice index too high in i3_array::operator(int,int)");
  // The element form hands on to the slice's own tested access.
  EXPECT_FATAL(a(1, 1, 3), 22, "column index too high in imatrix::operator()(int, int)");
  // Any index of an unallocated array is outside its range.
  EXPECT_FATAL(i3_array()[1], 22, "row index too high in 3d_array::operator[]value was1");
}

TEST(I3ArrayDeathTest, SafeBuildBoundVectorsMustCoverEverySlice) {
  // The vector covers 1..2 but there are three slices, so reading the row bound for slice 3 trips
  // the vector's own index test.
  EXPECT_FATAL(i3_array(1, 3, 1, ints(1, {1, 2}), 1, 1), 1, "index too high in ivector::operator()");
}
#endif
