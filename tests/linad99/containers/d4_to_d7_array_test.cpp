// Double 4- to 7-dimensional arrays: ragged allocation checked at every
// level (integer, vector, matrix, 3-d and descriptor bounds), the empty-range
// rules of each form, copies that outlive their source, views that write
// through, a deallocate that drops only its own holder, assignment with its
// two levels of bound reports, sums, and the pooled records of 5 to 7 dimensions.
#include <fvar.hpp>

#include <initializer_list>
#include <memory>

#include "fatal_expect.hpp"

namespace {

// The upper bound comes from the number of values: ints(1, {2, 3}) spans 1..2 with v(1) = 2 and
// v(2) = 3. An empty list would give lb..lb - 1.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Element (l, i, j, k) holds 1000 * l + 100 * i + 10 * j + k.
void number(d4_array& a) {
  // Each inner bound is read from the element, slice or row just reached, so the loops follow
  // ragged shapes and skip empty ranges.
  for (int l = a.indexmin(); l <= a.indexmax(); ++l)
    for (int i = a(l).slicemin(); i <= a(l).slicemax(); ++i)
      for (int j = a(l, i).rowmin(); j <= a(l, i).rowmax(); ++j)
        for (int k = a(l, i, j).indexmin(); k <= a(l, i, j).indexmax(); ++k)
          a(l, i, j, k) = 1000 * l + 100 * i + 10 * j + k;
}

// The loops run over the array's own bounds, so an array with no elements passes without a single
// check; callers that care about the shape test it separately. Exact comparison with a double
// works because such small integers are represented exactly.
void expect_numbered(const d4_array& a) {
  for (int l = a.indexmin(); l <= a.indexmax(); ++l)
    for (int i = a(l).slicemin(); i <= a(l).slicemax(); ++i)
      for (int j = a(l, i).rowmin(); j <= a(l, i).rowmax(); ++j)
        for (int k = a(l, i, j).indexmin(); k <= a(l, i, j).indexmax(); ++k)
          EXPECT_EQ(a(l, i, j, k), 1000 * l + 100 * i + 10 * j + k) << l << i << j << k;
}

// Both counters belong to pools shared by the whole process, so a test takes a reading first and
// compares differences, not absolute values.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }
int pooled_shapes_in_use() { return vector_shape::xpool->num_allocated; }

struct Range {
  int min, max;
};
void expect_range(int min, int max, Range r, const char* what) {
  EXPECT_EQ(min, r.min) << what;
  EXPECT_EQ(max, r.max) << what;
}

// sh over 1..2 holding 2, 3; row l of nrh spans 1..sh(l); slice k of
// element l has rows 1..nrh(l)(k); row j of it columns 1..nch(l)(k)(j).
struct RaggedBounds {
  // Declared before nrh because members are initialised in declaration order and the constructor
  // passes sh to nrh.
  ivector sh = ints(1, {2, 3});
  imatrix nrh;
  i3_array nch;
  RaggedBounds() : nrh(1, 2, ints(1, {1, 1}), sh) {
    // nrh must hold its values before nch is allocated, since they set how many rows each slice of
    // nch gets. With k + l, element 1 has 2 and 3 rows, and element 2 has 3, 4 and 5.
    for (int l = 1; l <= 2; ++l)
      for (int k = 1; k <= sh(l); ++k) nrh(l)(k) = k + l;
    nch.allocate(1, 2, 1, sh, 1, nrh);
    // Column counts differ from row to row as well; the largest is 2 + 3 + 5 = 10, for row (2, 3,
    // 5).
    for (int l = 1; l <= 2; ++l)
      for (int k = 1; k <= sh(l); ++k)
        for (int j = 1; j <= nrh(l)(k); ++j) nch(l, k, j) = l + k + j;
  }
};

}  // namespace

TEST(D4Array, RectangularAllocationAnswersItsBoundsAtEveryLevel) {
  d4_array a(1, 2, 1, 3, 1, 4, 1, 5);
  EXPECT_EQ(a.hslicemin(), 1);
  EXPECT_EQ(a.hslicemax(), 2);
  EXPECT_EQ(a.hslicesize(), 2);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.rowsize(), 4);
  EXPECT_EQ(a.colsize(), 5);
  // The value is stored at the upper corner, then read back by different splits of the four
  // indices, which must all reach the same cell.
  a(2, 3, 4, 5) = 2.5;
  EXPECT_EQ(a.elem(2, 3, 4, 5), 2.5);
  EXPECT_EQ(a[2](3, 4, 5), 2.5);
  EXPECT_EQ(a(2, 3)(4, 5), 2.5);
  EXPECT_EQ(a(2, 3, 4)(5), 2.5);
  number(a);
  expect_numbered(a);
}

TEST(D4Array, EmptyRangesFollowEachFormsRule) {
  // An upper bound below the lower one leaves the array unallocated in the two-integer form and in
  // the descriptor form.
  EXPECT_TRUE(!d4_array(1, 0));
  EXPECT_TRUE(!d4_array(1, 0, index_type(1), index_type(1), index_type(1), index_type(1), index_type(1),
                        index_type(1)));
  // With all eight integers the same 1..0 range gives an allocated array that has no elements, and
  // the inner size query answers 0 although there is no first element to ask.
  const d4_array no_elements(1, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(!no_elements);
  EXPECT_EQ(no_elements.hslicesize(), 0);
  EXPECT_EQ(no_elements.slicesize(), 0);
  // Given only the outer range, the array allocates its element slots and leaves each d3_array in
  // them unallocated.
  const d4_array empty_elements(2, 3);
  EXPECT_FALSE(!empty_elements);
  EXPECT_TRUE(!empty_elements(3));
}

TEST(D4Array, RaggedBoundsReachEveryLevel) {
  const RaggedBounds b;
  // Every level takes its upper bound from a container one dimension deeper: a number, then sh(l),
  // nrh(l)(k) and nch(l)(k)(j).
  d4_array a(1, 2, 1, b.sh, 1, b.nrh, 1, b.nch);
  for (int l = 1; l <= 2; ++l) {
    expect_range(a(l).slicemin(), a(l).slicemax(), {1, b.sh(l)}, "slices");
    for (int k = 1; k <= b.sh(l); ++k) {
      expect_range(a(l, k).rowmin(), a(l, k).rowmax(), {1, b.nrh(l)(k)}, "rows");
      for (int j = 1; j <= b.nrh(l)(k); ++j)
        expect_range(a(l, k, j).indexmin(), a(l, k, j).indexmax(), {1, l + k + j}, "columns");
    }
  }
  number(a);
  expect_numbered(a);

  // The same slices and rows with one column range for all.
  const d4_array c(1, 2, 1, b.sh, 1, b.nrh, 0, 2);
  // nrh(2)(3) = 3 + 2 = 5, hence rows 1..5.
  expect_range(c(2, 3).rowmin(), c(2, 3).rowmax(), {1, 5}, "rows");
  expect_range(c(2, 3, 5).indexmin(), c(2, 3, 5).indexmax(), {0, 2}, "columns");
}

TEST(D4Array, VectorBoundsGiveElementsOrSlicesTheirOwnRanges) {
  const ivector nrl = ints(1, {0, 1});
  const ivector nrh = ints(1, {2, 4});
  const ivector ncl = ints(1, {1, 2});
  const ivector nch = ints(1, {3, 6});
  // Element l: rows nrl(l)..nrh(l), columns ncl(l)..nch(l).
  const d4_array per_element(1, 2, 1, 3, nrl, nrh, ncl, nch);
  for (int l = 1; l <= 2; ++l)
    for (int k = 1; k <= 3; ++k) {
      // Every slice is checked although the expected rows depend on l alone: the row vectors must
      // not be read by slice number.
      expect_range(per_element(l, k).rowmin(), per_element(l, k).rowmax(), {nrl(l), nrh(l)}, "rows");
      expect_range(per_element(l, k, nrh(l)).indexmin(), per_element(l, k, nrh(l)).indexmax(), {ncl(l), nch(l)},
                   "columns");
    }
  // Slice k of every element: columns ncl(k)..nch(k).
  d4_array per_slice;
  // Here the same two vectors are indexed by slice. There are three elements but the vectors span
  // only 1..2, so reading them by element would run past their end at l = 3.
  per_slice.allocate(1, 3, 1, 2, 0, 1, ncl, nch);
  for (int l = 1; l <= 3; ++l)
    for (int k = 1; k <= 2; ++k)
      expect_range(per_slice(l, k, 1).indexmin(), per_slice(l, k, 1).indexmax(), {ncl(k), nch(k)}, "columns");
}

TEST(D4Array, DescriptorFormsTakeEachElementsBoundsFromItsSlot) {
  // Lower bounds vary too: element 1 has slices 1..2 and element 2 has slices 0..3.
  const ivector sl = ints(1, {1, 0});
  const ivector sh = ints(1, {2, 3});
  d4_array slices_only;
  slices_only.allocate(ad_integer(1), ad_integer(2), index_type(sl), index_type(sh));
  for (int l = 1; l <= 2; ++l) {
    expect_range(slices_only(l).slicemin(), slices_only(l).slicemax(), {sl(l), sh(l)}, "slices");
    // No row bounds were given, so the slices exist as matrices without a shape.
    EXPECT_TRUE(!slices_only(l, sh(l)).get_shape());
  }

  d4_array rows_only;
  rows_only.allocate(ad_integer(1), ad_integer(2), index_type(sl), index_type(sh), index_type(1),
                     index_type(4));
  // Slice 0 exists only in element 2, because sl(2) = 0. Its rows are counted 1..4, but without
  // column bounds they hold no storage.
  expect_range(rows_only(2, 0).rowmin(), rows_only(2, 0).rowmax(), {1, 4}, "rows");
  EXPECT_FALSE(rows_only(2, 0, 4).allocated());

  // Element l, slice k: rows 1..nrh(l)(k), row j columns 0..nch(l)(k)(j).
  const RaggedBounds b;
  // A descriptor made from a number passes that number to every slot, while one made from a
  // container hands each element its own entry. Row (2, 3, 5) therefore has columns 0..10.
  const d4_array full(1, 2, index_type(1), index_type(b.sh), index_type(1), index_type(b.nrh), index_type(0),
                      index_type(b.nch));
  for (int l = 1; l <= 2; ++l)
    for (int k = 1; k <= b.sh(l); ++k)
      for (int j = 1; j <= b.nrh(l)(k); ++j)
        expect_range(full(l, k, j).indexmin(), full(l, k, j).indexmax(), {0, l + k + j}, "columns");
}

TEST(D4Array, AllocationLikeAModelCopiesTheShapeOnly) {
  const RaggedBounds b;
  d4_array model(1, 2, 1, b.sh, 1, b.nrh, 1, b.nch);
  number(model);
  d4_array a;
  a.allocate(model);
  // Distinct shape records show that the allocation made a separate array, so the assignment below
  // has to copy values into it.
  EXPECT_NE(a.get_shape(), model.get_shape());
  a.initialize();
  a = model;
  expect_numbered(a);
  // Row (2, 3, 5) has columns 1..10, so 9 is in range; its number is 2000 + 300 + 50 + 9 = 2359.
  a(2, 3, 5, 9) = 0.0;
  EXPECT_EQ(model(2, 3, 5, 9), 2359.0) << "the values were copied, not shared";
  d4_array none;
  // An unallocated model leaves the new array unallocated.
  none.allocate(d4_array());
  EXPECT_TRUE(!none);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST(D4ArrayDeathTest, ElementBoundsAreTestedByTheThreeDimensionalForm) {
  RaggedBounds b;
  // Row 1 as in b; row 2 spans 1..2, not 1..sh(2).
  imatrix short_rows(1, 2, ints(1, {1, 1}), ints(1, {2, 2}));
  // Element 1 gets the bounds of b, so the mismatch lies in element 2 alone: its slices run 1..3
  // while its row bounds cover 1..2. The two calls differ in their last argument, ragged or plain
  // columns, and so in the message expected.
  for (int k = 1; k <= 2; ++k) {
    short_rows(1)(k) = b.nrh(1)(k);
    short_rows(2)(k) = 1;
  }
  EXPECT_FATAL(d4_array(1, 2, 1, b.sh, 1, short_rows, 1, b.nch), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n");
  EXPECT_FATAL(d4_array(1, 2, 1, b.sh, 1, short_rows, 1, 2), 1,
               "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n");
}

TEST(D4Array, ColumnQueriesReadTheLastRowOfTheFirstSlice) {
  // One element with one slice of two rows, 3 and 5 columns wide, so the first and last rows give
  // different answers.
  imatrix nrh(1, 1, 1, 1);
  nrh(1)(1) = 2;
  i3_array nch(1, 1, 1, ints(1, {1}), 1, nrh);
  nch(1, 1, 1) = 3;
  nch(1, 1, 2) = 5;
  const d4_array a(1, 1, 1, ints(1, {1}), 1, nrh, 1, nch);
  // The four-dimensional queries see the row of 5 columns, while the d3_array query below sees the
  // row of 3.
  EXPECT_EQ(a.colmin(), 1);
  EXPECT_EQ(a.colmax(), 5);
  EXPECT_EQ(a.colsize(), 5);
  EXPECT_EQ(a(1).colsize(), 3) << "a d3_array answers for its first row";
}

TEST(D4Array, CopyOutlivesTheArrayItWasMadeFromAndDeallocateDropsOnlyItsHolder) {
  const int before = row_records_in_use();
  // Held by pointer so that the original can be destroyed while its copy is still in scope.
  auto original = std::make_unique<d4_array>(1, 2, 1, 2, 1, 2, 1, 2);
  number(*original);
  d4_array copy(*original);
  d4_array third;
  third.shallow_copy(copy);
  // ncopies counts the holders beyond the first: three arrays share the record, so it reads 2.
  // Dropping the original and third brings it to 0, with copy as the sole holder.
  EXPECT_EQ(copy.get_shape()->ncopies, 2u);
  original.reset();
  third.deallocate();
  EXPECT_TRUE(!third);
  EXPECT_EQ(copy.get_shape()->ncopies, 0u);
  expect_numbered(copy);
  // The eight records are the 2 * 2 * 2 rows, still in use because copy holds them; they return to
  // the pool when that last holder lets go.
  EXPECT_EQ(row_records_in_use(), before + 8);
  copy.deallocate();
  EXPECT_EQ(row_records_in_use(), before);
  EXPECT_TRUE(!d4_array(d4_array()));
}

TEST(D4Array, SubViewWritesThroughToTheFullArray) {
  d4_array full(1, 4, 1, 1, 1, 2, 1, 2);
  number(full);
  d4_array view = full.sub(2, 3);
  // The view keeps the indices of the full array, so view(3) and full(3) name the same element.
  EXPECT_EQ(view.hslicemin(), 2);
  EXPECT_EQ(view.hslicemax(), 3);
  // A count of 0 shows that the view has a shape record of its own and is not counted as a copy of
  // full.
  EXPECT_EQ(view.get_shape()->ncopies, 0u);
  view(3, 1, 2, 1) = -1.0;
  EXPECT_EQ(full(3, 1, 2, 1), -1.0);
  // A reversed range gives an unallocated view, as does any range taken from an unallocated array.
  EXPECT_TRUE(!full.sub(3, 2));
  EXPECT_TRUE(!d4_array().sub(1, 2));
}

TEST(D4ArrayDeathTest, AssignmentReportsEachLevelsMismatch) {
  d4_array a(1, 2, 1, 2, 1, 1, 1, 1);
  const d4_array wider(1, 3, 1, 2, 1, 1, 1, 1);
  const d4_array other_slices(1, 2, 1, 3, 1, 1, 1, 1);
  // The outer ranges differ here, so d4_array itself reports. In the next case they agree and the
  // slices differ, so the report comes from the d3_array assignment of an element.
  EXPECT_FATAL(a = wider, 1, "Incompatible bounds in d4_array& d4_array:: operator =  (_CONST d4_array& m)\n");
  EXPECT_FATAL(a = other_slices, 21, " Incompatible array bounds in d3_array& operator = (_CONST d3_array&)\n");
}

TEST(D4Array, InitializeAndSumCoverEveryElement) {
  d4_array a(0, 1, 1, 2, 1, 1, 1, 2);
  number(a);
  // Sum over l, i, k of 1000 l + 100 i + 10 + k.
  EXPECT_EQ(sum(a), 4 * 1000 * (0 + 1) + 4 * 100 * (1 + 2) + 8 * 10 + 4 * (1 + 2));
  a.initialize();
  EXPECT_EQ(sum(a), 0.0);
  d4_array empty;
  // On an unallocated array initialize does nothing and the sum is 0.
  empty.initialize();
  EXPECT_EQ(sum(empty), 0.0);
}

// ---- 5 to 7 dimensions ------------------------------------------------------

TEST(D5ToD7Arrays, IntegerFormsAreRectangularAtEveryLevel) {
  // Read before the inner block so that the count after it shows whether every record went back to
  // the pool.
  const int shapes = pooled_shapes_in_use();
  {
    d5_array a5(1, 2, 0, 1, 1, 3, 1, 2, 2, 4);
    // Only one record is taken although a5 has two d4_array elements, so those do not draw from
    // this pool.
    EXPECT_EQ(pooled_shapes_in_use(), shapes + 1) << "the record comes from the vector-shape pool";
    EXPECT_EQ(a5.indexmin(), 1);
    EXPECT_EQ(a5.indexmax(), 2);
    EXPECT_EQ(a5.size(), 2);
    // The outer pair of bounds is used up by a5; each element is built from the remaining four
    // pairs, starting with 0..1.
    EXPECT_EQ(a5(2).hslicemin(), 0);
    EXPECT_EQ(a5(2).slicesize(), 3);
    EXPECT_EQ(a5(2).rowsize(), 2);
    EXPECT_EQ(a5(2).colmin(), 2);
    a5(2, 1, 3, 2, 4) = 1.5;
    EXPECT_EQ(a5.elem(2, 1, 3, 2, 4), 1.5);
    EXPECT_EQ(a5[2](1, 3, 2, 4), 1.5);
    EXPECT_EQ(a5(2, 1)(3, 2, 4), 1.5);

    d6_array a6(1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 3);
    EXPECT_EQ(a6.size(), 1);
    EXPECT_EQ(a6(1).size(), 2);
    a6(1, 2, 1, 1, 2, 3) = -2.0;
    EXPECT_EQ(a6.elem(1, 2, 1, 1, 2, 3), -2.0);
    EXPECT_EQ(a6(1, 2)(1, 1, 2, 3), -2.0);

    d7_array a7(0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2);
    EXPECT_EQ(a7.indexmin(), 0);
    a7(1, 1, 1, 1, 1, 1, 2) = 4.0;
    EXPECT_EQ(a7.elem(1, 1, 1, 1, 1, 1, 2), 4.0);
    EXPECT_EQ(a7(1)(1)(1)(1)(1)(1)(2), 4.0);
    // One record for a5, two for a6 (itself and its d5_array element), and
    // for a7 itself and its two d6_array elements with one d5_array each.
    EXPECT_EQ(pooled_shapes_in_use(), shapes + 1 + 2 + 5);
  }
  EXPECT_EQ(pooled_shapes_in_use(), shapes);
}

TEST(D5ToD7Arrays, EmptyRangesGiveAllocatedArraysWithoutElements) {
  const d5_array a5(1, 0, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(!a5);
  EXPECT_EQ(a5.size(), 0);
  const d6_array a6(1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(!a6);
  d7_array a7;
  // Unlike d4_array(1, 0), the two-integer form here yields an allocated array of size 0.
  a7.allocate(1, 0);
  EXPECT_FALSE(!a7);
  EXPECT_EQ(a7.size(), 0);
}

TEST(D5ToD7Arrays, TwoIntegerFormsLeaveTheElementsEmpty) {
  const d5_array a5(1, 2);
  EXPECT_EQ(a5.size(), 2);
  EXPECT_TRUE(!a5(1));
  d7_array a7;
  a7.allocate(1, 2);
  EXPECT_EQ(a7.size(), 2);
  EXPECT_TRUE(!a7(1));
  EXPECT_TRUE(!a7(2));
}

TEST(D5ToD7Arrays, DescriptorFormsPassEachSlotDown) {
  // As the upper bound of the second dimension, hsu gives element 1 the range 1..1 and element 2
  // the range 1..2.
  const ivector hsu = ints(1, {1, 2});
  const d5_array a5(ad_integer(1), ad_integer(2), index_type(1), index_type(hsu), index_type(1), index_type(2),
                    index_type(1), index_type(1), index_type(1), index_type(3));
  EXPECT_EQ(a5(1).hslicemax(), 1);
  EXPECT_EQ(a5(2).hslicemax(), 2);
  EXPECT_EQ(a5(2, 2).slicesize(), 2);
  EXPECT_EQ(a5(2, 2, 2, 1).size(), 3);

  const d6_array a6(ad_integer(1), ad_integer(2), index_type(1), index_type(hsu), index_type(1), index_type(1),
                    index_type(1), index_type(1), index_type(1), index_type(1), index_type(0), index_type(hsu));
  // The innermost column bound is hsu at the outermost slot: a single number
  // further down, so every row of element l has columns 0..hsu(l).
  EXPECT_EQ(a6(1).size(), 1);
  // hsu serves two levels of a6: it sets the size of each element here and the last column of its
  // rows below.
  EXPECT_EQ(a6(2).size(), 2);
  EXPECT_EQ(a6(2, 2, 1, 1, 1).indexmax(), 2);
  EXPECT_EQ(a6(1, 1, 1, 1, 1).indexmax(), 1);

  const d7_array a7(ad_integer(1), ad_integer(1), index_type(1), index_type(2), index_type(1), index_type(1),
                    index_type(1), index_type(1), index_type(1), index_type(1), index_type(1), index_type(1),
                    index_type(1), index_type(4));
  EXPECT_EQ(a7(1).size(), 2);
  EXPECT_EQ(a7(1, 2, 1, 1, 1, 1).size(), 4);
}

TEST(D5ToD7Arrays, CopyOutlivesTheArrayItWasMadeFrom) {
  const int before = row_records_in_use();
  {
    auto original = std::make_unique<d5_array>(1, 2, 1, 1, 1, 1, 1, 1, 1, 2);
    (*original)(2, 1, 1, 1, 2) = 3.0;
    d5_array copy(*original);
    // One holder beyond the first; the count falls to 0 once the original is gone, and the value
    // written through it stays readable.
    EXPECT_EQ(copy.get_shape()->ncopies, 1u);
    original.reset();
    EXPECT_EQ(copy.get_shape()->ncopies, 0u);
    EXPECT_EQ(copy(2, 1, 1, 1, 2), 3.0);

    d6_array six(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    d6_array six_copy(six);
    // Deallocating the source empties only that array; the copy can still be written and read.
    six.deallocate();
    EXPECT_TRUE(!six);
    six_copy(1, 1, 1, 1, 1, 1) = 2.0;
    EXPECT_EQ(six_copy.elem(1, 1, 1, 1, 1, 1), 2.0);

    d7_array seven(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    d7_array seven_copy(seven);  // the copy constructor takes a non-const reference
    // Equal shape pointers mean that the copy shares the record and did not allocate one.
    EXPECT_EQ(seven_copy.get_shape(), seven.get_shape());
  }
  // All six arrays have left scope, so every row record taken in the block must be back.
  EXPECT_EQ(row_records_in_use(), before);
}

TEST(D5ToD7Arrays, AssignmentAllocationLikeAndSums) {
  d5_array a(1, 2, 1, 1, 1, 2, 1, 1, 1, 2);
  d5_array b;
  b.allocate(a);
  EXPECT_NE(b.get_shape(), a.get_shape());
  // Zeroing first makes the sum predictable: only the two elements set below contribute, 5 + 1 =
  // 6.
  a.initialize();
  a(2, 1, 2, 1, 2) = 5.0;
  a(1, 1, 1, 1, 1) = 1.0;
  b.initialize();
  b = a;
  EXPECT_EQ(sum(b), 6.0);
  // Clearing the source after the assignment tells a value copy from shared storage: b must still
  // sum to 6.
  a.initialize();
  EXPECT_EQ(sum(a), 0.0);
  EXPECT_EQ(sum(b), 6.0) << "the values were copied, not shared";

  d6_array c(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3);
  d6_array d;
  d.allocate(c);
  c.initialize();
  // The single nonzero element sits at the last index of every dimension, so the sum is right only
  // if the copy reaches the end.
  c(2, 1, 1, 1, 1, 3) = 7.0;
  d = c;
  EXPECT_EQ(sum(d), 7.0);

  d7_array e(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2);
  d7_array f;
  f.allocate(e);
  e.initialize();
  e(1, 1, 1, 1, 1, 1, 2) = 8.0;
  f = e;
  EXPECT_EQ(f(1, 1, 1, 1, 1, 1, 2), 8.0);

  d6_array empty;
  // Initializing an unallocated array must leave it unallocated.
  empty.initialize();
  EXPECT_TRUE(!empty);
}

TEST(D5ToD7ArraysDeathTest, AssignmentBetweenDifferentRangesStops) {
  d5_array a5(1, 2, 1, 1, 1, 1, 1, 1, 1, 1);
  // Only the outermost range differs, 1..3 against 1..2, so the d5_array assignment itself has to
  // report it.
  const d5_array b5(1, 3, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_FATAL(a5 = b5, 1, "Incompatible bounds in d5_array& d5_array:: operator =  (_CONST d5_array& m)\n");
  d6_array a6(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  // The upper bounds agree and the lower ones differ, so comparing the upper bound alone would
  // miss this mismatch.
  const d6_array b6(0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_FATAL(a6 = b6, 1, "Incompatible bounds in d6_array& d6_array:: operator =  (_CONST d6_array& m)\n");
  d7_array a7(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  // An unallocated source also counts as a different range and does not empty the target.
  const d7_array b7;
  EXPECT_FATAL(a7 = b7, 1, "Incompatible bounds in d7_array& d7_array:: operator =  (_CONST d7_array& m)\n");
}
