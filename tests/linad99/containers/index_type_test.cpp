// Index descriptors and double index descriptors: what each kind gives one
// level down, the errors of a descriptor not indexed far enough, bodies that
// go exactly once whatever the order the copies go in (seen through the
// holder count of the array a body holds), and one ragged allocation per
// container family checked at every level, with the bound-agreement failures.
#include <algorithm>
#include <fvar.hpp>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// The upper bound comes from the list length, lb + size - 1, so ints(2, {7, 8, 9}) runs over 2..4.
// A bound vector therefore lines up with the rows it describes only when lb is their first row.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

dvector reals(int lb, std::initializer_list<double> values) {
  dvector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (double x : values) v(i++) = x;
  return v;
}

// Holders of v's block beyond the first: a body that holds a shallow copy
// of v adds one while it lives.
unsigned int extra_holders(const ivector& v) { return v.get_shape()->get_ncopies(); }
unsigned int extra_holders(const dvector& v) { return v.get_shape()->get_ncopies(); }

// Rows 1..2 with columns 1..nch(i); element (i, j) = 10 * i + j.
imatrix numbered_matrix(const ivector& nch) {
  // nch sets the upper column bound of each row, so it must itself run over 1..2. With nch = {2,
  // 3} the cells are 11, 12 in row 1 and 21, 22, 23 in row 2.
  imatrix m(1, 2, 1, nch);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= nch(i); ++j) m(i, j) = 10 * i + j;
  return m;
}

}  // namespace

TEST(IndexType, NumberGivesItsIntegerAtEverySlotAndAgreesWithEveryRange) {
  const index_type five(5);
  EXPECT_EQ(five.integer(), 5);
  EXPECT_EQ(five.isinteger(), 0);
  EXPECT_EQ(five.dimension(), 0);
  EXPECT_EQ(five.indexmin(), 1);
  EXPECT_EQ(five.indexmax(), 1);
  // The slots reach far outside the 1..1 that the number reports as its own bounds. A number takes
  // part in indexing without a range test, which lets one number serve as the bound of every row.
  for (int k : {-1000, 0, 1, 2, 99}) {
    EXPECT_EQ(five[k].integer(), 5) << k;
    EXPECT_EQ(five(k)(k + 1).integer(), 5) << k;
    EXPECT_EQ(int(ad_integer(five[k])), 5) << k;
  }
  // The agreement test passes a number for ranges other than its reported 1..1. The allocation
  // tests further down depend on this when they give index_type(1) for rows 1..3.
  EXPECT_FALSE(index_bounds_disagree(five, 1, 1));
  EXPECT_FALSE(index_bounds_disagree(five, -7, 300));
  EXPECT_EQ(int(ad_integer(3, adkludge())), 3);
}

TEST(IndexType, EveryKindReportsItsDimensionBoundsAndSlots) {
  const ivector v = ints(2, {7, 8, 9});
  const imatrix m = numbered_matrix(ints(1, {2, 3}));
  i3_array a(0, 1, 1, 2, 3, 4);
  a.initialize();
  // Each value spells out its own subscripts, so a step down that picked the wrong slot would show
  // up as a wrong number.
  a(1, 2, 4) = 124;
  i4_array b;
  b.allocate(5, 6, 0, 1, 1, 2, 3, 4);
  b.initialize();
  b(6, 1, 2, 3) = 6123;

  struct Case {
    index_type x;
    int dimension, lo, hi;
  };
  // The columns after the descriptor are dimension, lowest slot and highest slot. Only the number
  // has dimension 0, and its slots are reported as 1..1.
  const Case cases[] = {{index_type(4), 0, 1, 1},
                        {index_type(v), 1, 2, 4},
                        {index_type(m), 2, 1, 2},
                        {index_type(a), 3, 0, 1},
                        {index_type(b), 4, 5, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.x.dimension(), c.dimension);
    // isinteger() returns 0 at the number level and 1 for the array kinds, so a caller must not
    // read a nonzero result as "this is a number".
    EXPECT_EQ(c.x.isinteger(), c.dimension == 0 ? 0 : 1);
    EXPECT_EQ(c.x.indexmin(), c.lo);
    EXPECT_EQ(c.x.indexmax(), c.hi);
  }
  EXPECT_EQ(cases[1].x[3].integer(), 8);
  EXPECT_EQ(cases[1].x[3].dimension(), 0);
  // Each step down has the bounds of the sub-array it holds.
  const index_type row2 = cases[2].x[2];
  // Row 2 has three columns because the second entry of the bound vector {2, 3} is 3, whereas row
  // 1 would end at 2.
  EXPECT_EQ(row2.dimension(), 1);
  EXPECT_EQ(row2.indexmin(), 1);
  EXPECT_EQ(row2.indexmax(), 3);
  EXPECT_EQ(row2[3].integer(), 23);
  const index_type slice1 = cases[3].x[1];
  EXPECT_EQ(slice1.dimension(), 2);
  EXPECT_EQ(slice1.indexmax(), 2);
  // The last dimension of a runs over 3..4, so two steps down the lower bound is 3 and no longer
  // 1.
  EXPECT_EQ(slice1[2].indexmin(), 3);
  EXPECT_EQ(slice1[2][4].integer(), 124);
  EXPECT_EQ(cases[4].x[6].dimension(), 3);
  EXPECT_EQ(cases[4].x[6].indexmin(), 0);
  EXPECT_EQ(cases[4].x[6][1][2][3].integer(), 6123);
  // A deferred slot reference gives what indexing gives.
  const index_type deferred(pre_index_type(&cases[2].x, 1));
  EXPECT_EQ(deferred.dimension(), 1);
  EXPECT_EQ(deferred[2].integer(), 12);
}

TEST(IndexTypeDeathTest, IntegerOfADescriptorAboveTheNumberLevelStops) {
  const ivector v = ints(1, {1, 2});
  const imatrix m = numbered_matrix(ints(1, {1, 1}));
  // The three cases are a vector read directly, a matrix read through the conversion to
  // ad_integer, and a matrix indexed once, which still leaves a vector. Each stops with status 1.
  EXPECT_FATAL(index_type(v).integer(), 1, "Error in index_type -- object not dereferenced enough\n");
  EXPECT_FATAL(ad_integer{index_type(m)}, 1, "Error in index_type -- object not dereferenced enough\n");
  EXPECT_FATAL(index_type(m)[1].integer(), 1, "Error in index_type -- object not dereferenced enough\n");
}

// Three copies of one descriptor, destroyed in each of the six orders: the
// body (and the shallow copy of v it holds) lives until the last copy goes.
TEST(IndexType, CopiesShareOneBodyThatGoesWithTheLastInAnyOrder) {
  const ivector v = ints(1, {4, 5, 6});
  // next_permutation visits all six orders only if it starts from the sorted one.
  std::vector<int> order = {0, 1, 2};
  do {
    // Each copy sits in an optional so that reset() can run its destructor at a chosen moment
    // instead of in scope order.
    std::optional<index_type> copies[3];
    copies[0].emplace(v);
    copies[1].emplace(*copies[0]);
    copies[2].emplace(*copies[1]);
    // Three descriptors exist but v has one extra holder: copying a descriptor shares the body and
    // doesn't copy the array handle again.
    EXPECT_EQ(extra_holders(v), 1u);
    for (int n = 0; n < 3; ++n) {
      // The read comes before the reset, so every copy is shown to work after the ones ahead of it
      // in this order have gone.
      EXPECT_EQ((*copies[order[n]])[2].integer(), 5);
      copies[order[n]].reset();
      EXPECT_EQ(extra_holders(v), n < 2 ? 1u : 0u);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(IndexType, IndexedDescriptorOutlivesTheOneItCameFrom) {
  const imatrix m = numbered_matrix(ints(1, {2, 3}));
  // This has to be a reference to the row inside m. A copied ivector would be a holder of the
  // block too and would raise the count that the test reads.
  const ivector& row2 = m(2);
  std::optional<index_type> whole(m);
  std::optional<index_type> row{(*whole)[2]};
  EXPECT_EQ(extra_holders(row2), 1u);  // the row body's own shallow copy
  // The parent goes first, so the reads that follow work only if the row descriptor has its own
  // hold on the row and doesn't look back through the parent.
  whole.reset();
  EXPECT_EQ(row->indexmax(), 3);
  EXPECT_EQ((*row)[3].integer(), 23);
  row.reset();
  EXPECT_EQ(extra_holders(row2), 0u);
}

TEST(DescriptorAllocation, VectorsRunFromTheIntegerToTheDescriptorsInteger) {
  // Slot 2 of {4, 6} is the number 6. The vector and the descriptor it is taken from are
  // temporaries that end with this statement, so ub has to stand on its own.
  const index_type ub = index_type(ints(1, {4, 6}))[2];
  const dvector d(ad_integer(-1), ub);
  EXPECT_EQ(d.indexmin(), -1);
  EXPECT_EQ(d.indexmax(), 6);
  ivector i;
  i.allocate(3, index_type(5));
  EXPECT_EQ(i.indexmin(), 3);
  EXPECT_EQ(i.indexmax(), 5);
  // A descriptor may give an upper bound below the lower one. The range 3..2 yields an empty
  // vector and no error.
  const ivector empty(3, index_type(2));
  EXPECT_TRUE(!empty);

  // A gradient_structure has to exist before the dvar_ objects, which take their storage from it.
  gradient_structure engine;
  dvar_vector x;
  x.allocate(ad_integer(2), ad_integer(index_type(7)));
  EXPECT_EQ(x.indexmin(), 2);
  EXPECT_EQ(x.indexmax(), 7);
}

TEST(DescriptorAllocation, MatrixRowsTakeTheirColumnsFromTheDescriptors) {
  const ivector nch = ints(1, {2, 4, 1});
  // The number 1 is the first column of every row, while row k reads its last column from nch(k).
  // The rows are 1..2, 1..4 and 1..1.
  const dmatrix d(1, 3, index_type(1), index_type(nch));
  imatrix i;
  // Here both ends vary by row: 0..2, -1..4 and 1..1.
  i.allocate(1, 3, index_type(ints(1, {0, -1, 1})), index_type(nch));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(d(k).indexmin(), 1);
    EXPECT_EQ(d(k).indexmax(), nch(k));
    EXPECT_EQ(i(k).indexmax(), nch(k));
  }
  EXPECT_EQ(i(1).indexmin(), 0);
  EXPECT_EQ(i(2).indexmin(), -1);
  EXPECT_EQ(i(3).indexmin(), 1);

  dmatrix rows_only;
  // With row bounds alone the rows exist but none has a block yet, which is why row 3 tests as
  // empty.
  rows_only.allocate(ad_integer(2), ad_integer(4));
  EXPECT_EQ(rows_only.rowmin(), 2);
  EXPECT_EQ(rows_only.rowmax(), 4);
  EXPECT_TRUE(!rows_only(3));
}

TEST(DescriptorAllocation, EmptyRowRangeNeverLooksAtTheDescriptors) {
  // Descriptors that would fail both the bound test and integer().
  const index_type bad(numbered_matrix(ints(1, {1, 1})));
  // The matrix doesn't keep the requested 3..2. It ends with a null shape and reports rows 1..0.
  const dmatrix d(3, 2, bad, bad);
  EXPECT_EQ(d.get_shape(), nullptr);
  EXPECT_EQ(d.rowmin(), 1);
  EXPECT_EQ(d.rowmax(), 0);
  imatrix i;
  i.allocate(3, 2, bad, bad);
  EXPECT_EQ(i.get_shape(), nullptr);
  const i3_array a(3, 2, bad, bad, bad, bad);
  EXPECT_TRUE(!a);
}

TEST(DescriptorAllocationDeathTest, MatrixDescriptorBoundsMustMatchTheRows) {
  const index_type one(1);
  // This vector has three entries, as many as there are rows, but runs over 0..2 against rows
  // 1..3. The test compares both ends of the range, so an equal length isn't enough.
  const index_type shifted(ints(0, {2, 4, 1}));
  EXPECT_FATAL(
      dmatrix(1, 3, one, shifted), 1,
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n");
  // Swapping the two descriptors shows that the lower column bounds are tested as well as the
  // upper ones, with the same message.
  EXPECT_FATAL(
      dmatrix(1, 3, shifted, one), 1,
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n");
  imatrix i;
  EXPECT_FATAL(i.allocate(1, 3, one, shifted), 1,
               "Incompatible array bounds in imatrix(int nrl,int nrh,BOR_CONST ivector& ncl,"
               "BOR_CONST ivector& nch)\n");
  // Bounds that agree but a level too high for a column bound.
  EXPECT_FATAL(dmatrix(1, 2, one, index_type(numbered_matrix(ints(1, {1, 1})))), 1,
               "Error in index_type -- object not dereferenced enough\n");
}

TEST(DescriptorAllocation, VariableMatrixRowsFromDescriptors) {
  gradient_structure engine;
  // The vector starts at 0 to match rows 0..2. The rows of m become 1..4, 0..4 and 2..4.
  const ivector ncl = ints(0, {1, 0, 2});
  dvar_matrix rows_only;
  rows_only.allocate(ad_integer(0), ad_integer(2));
  EXPECT_EQ(rows_only.rowmin(), 0);
  EXPECT_TRUE(!rows_only(1));

  // Cells that held values before, so the zeroing below is seen.
  {
    dvar_vector used(1, 20);
    for (int i = 1; i <= 20; ++i) used.elem_value(i) = 7.0;
  }
  // The position is taken after the fill above and just before the construction, so any movement
  // seen later comes from building m.
  grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
  const dvar_matrix m(ad_integer(0), ad_integer(2), index_type(ncl), index_type(4));
  for (int k = 0; k <= 2; ++k) {
    EXPECT_EQ(m(k).indexmin(), ncl(k));
    EXPECT_EQ(m(k).indexmax(), 4);
  }
#ifdef MORVIL_SAFE_BUILD
  // The safe build zeroes the new matrix and records it.
  EXPECT_NE(gradient_structure::GRAD_STACK1->ptr, before);
  // The three rows have 4 + 5 + 3 = 12 cells, fewer than the 20 that were filled with 7.0.
  for (int k = 0; k <= 2; ++k)
    for (int j = ncl(k); j <= 4; ++j) EXPECT_EQ(m.elem_value(k, j), 0.0);
#else
  // Without the safe build nothing is recorded. The cell values aren't checked in this branch
  // because no zeroing is promised.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
#endif
  const index_type bad(numbered_matrix(ints(1, {1, 1})));
  dvar_matrix empty;
  empty.allocate(ad_integer(3), ad_integer(2), bad, bad);
  EXPECT_TRUE(!empty);
}

TEST(DescriptorAllocationDeathTest, VariableMatrixDescriptorBoundsMustMatchTheRows) {
  gradient_structure engine;
  dvar_matrix m;
  // The upper-bound vector covers 1..2 while the rows are 1..3. The number given as lower bound
  // agrees with any range, so only the vector can cause the stop.
  EXPECT_FATAL(m.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ints(1, {2, 2}))), 1,
               "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,"
               "_CONST ivector& nch)\n");
}

// Slices 1..2; slice i has rows 1..nrh(i), row j of slice i the columns
// 0..nch(i)(j): a number, an ivector, a number and an imatrix.
TEST(DescriptorAllocation, I3ArrayFromAVectorAndAMatrixOfBounds) {
  const ivector nrh = ints(1, {2, 3});
  imatrix nch(1, 2, 1, nrh);
  // The row is already allocated, so the assigned vector must have its exact bounds, here
  // 1..nrh(1) = 1..2.
  nch(1) = ints(1, {1, 4});
  nch(2) = ints(1, {2, 0, 3});
  // A bound descriptor is indexed by slice for the rows and by slice, then row, for the columns.
  // The last column of row 3 in slice 2 is nch(2)(3) = 3, giving columns 0..3.
  const i3_array a(1, 2, index_type(1), index_type(nrh), index_type(0), index_type(nch));
  EXPECT_EQ(a.slicemin(), 1);
  EXPECT_EQ(a.slicemax(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(a(i).rowmin(), 1);
    EXPECT_EQ(a(i).rowmax(), nrh(i));
    for (int j = 1; j <= nrh(i); ++j) {
      EXPECT_EQ(a(i, j).indexmin(), 0) << i << ',' << j;
      EXPECT_EQ(a(i, j).indexmax(), nch(i)(j)) << i << ',' << j;
    }
  }
  i3_array b;
  b.allocate(1, 0, index_type(1), index_type(nrh), index_type(0), index_type(nch));
  EXPECT_TRUE(!b);
}

TEST(DescriptorAllocationDeathTest, I3ArrayReportsWhatItComparedThenStops) {
  const index_type nrl(ints(1, {1, 1, 1, 1}));  // 1..4 against slices 1..3
  const index_type nch(ints(1, {2, 2, 2}));
  // Standard output carries the comparison, standard error the message;
  // both are read as one stream here.
  const std::string expected =
      "1\n1\n4\n0\n1\n1\n0\n1\n1\n1\n1\n3\n"
      "Incompatible array bounds in i3_array(int nrl,int nrh,_CONST index_type& nrl,"
      "_CONST index_type& nrh,_CONST index_type& ncl,_CONST index_type& nch)\n"
      "1 1\n3 4\n1 1\n3 1\n1 1\n3 1\n1 1\n3 3\n";
  // The report first lists isinteger, lowest and highest slot for nrl, nrh, ncl and nch, then
  // pairs each slice bound with the descriptor's. Only nrl disagrees, shown by the pair "3 4". The
  // numbers also give unequal pairs such as "3 1" but are exempt from the test.
  EXPECT_FATAL_STDOUT(i3_array(1, 3, nrl, index_type(5), index_type(1), nch), 1, expected);
}

// Element l has slices 1..sh(l), slice j of it the rows 1..nrh(l)(j), row i
// of that slice the columns 1..nch(l)(j)(i).
TEST(DescriptorAllocation, I4ArrayFromVectorMatrixAnd3dBounds) {
  const ivector sh = ints(1, {1, 2});
  imatrix nrh(1, 2, 1, sh);
  nrh(1) = ints(1, {3});
  nrh(2) = ints(1, {1, 2});
  // Each bound array has one level more than the one before it and takes its shape from it: sh by
  // element, nrh by element and slice, nch by element, slice and row.
  i3_array nch(1, 2, 1, sh, 1, nrh);
  nch(1, 1) = ints(1, {2, 1, 3});
  nch(2, 1) = ints(1, {4});
  nch(2, 2) = ints(1, {1, 5});
  const i4_array a(1, 2, 1, sh, 1, nrh, 1, nch);
  EXPECT_EQ(a.hslicemin(), 1);
  EXPECT_EQ(a.hslicemax(), 2);
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(a(l).slicemin(), 1);
    EXPECT_EQ(a(l).slicemax(), sh(l));
    for (int j = 1; j <= sh(l); ++j) {
      EXPECT_EQ(a(l, j).rowmin(), 1);
      EXPECT_EQ(a(l, j).rowmax(), nrh(l)(j));
      for (int i = 1; i <= nrh(l)(j); ++i) {
        EXPECT_EQ(a(l, j, i).indexmin(), 1);
        // Element 2, slice 2, row 2 is the deepest ragged case: its last column is nch(2, 2, 2) =
        // 5.
        EXPECT_EQ(a(l, j, i).indexmax(), nch(l, j, i)) << l << j << i;
      }
    }
  }
  const index_type one(1);
  i4_array empty;
  // The element range 2..1 leaves an empty array.
  empty.allocate(ad_integer(2), ad_integer(1), one, one, one, one, one, one);
  EXPECT_TRUE(!empty);
}

TEST(DescriptorAllocationDeathTest, I4ArrayPassesTheBoundTestDownToItsElements) {
  // Element 1 gets slices 1..2 but a row-bound vector over 1..3.
  const index_type nrh(numbered_matrix(ints(1, {3, 3})));
  i4_array a;
  EXPECT_FATAL(a.allocate(ad_integer(1), ad_integer(2), 1, 2, 1, nrh, 1, 1), 1,
               "Incompatible array bounds in i3_array(int nrl,int nrh,_CONST index_type& nrl,");
}

// Element l has 4-d elements 1..hsu(l); element m of it the slices
// 1..sh(l)(m), each with rows 1..2 and columns 0..3.
TEST(DescriptorAllocation, I5ArrayFromDescriptorsAtTwoLevels) {
  const ivector hsu = ints(1, {1, 2});
  imatrix sh(1, 2, 1, hsu);
  sh(1) = ints(1, {2});
  sh(2) = ints(1, {1, 3});
  i5_array a;
  // The bounds go in pairs from the outermost level inwards. For example, a(2, 2) gets slices
  // 1..sh(2)(2) = 1..3.
  a.allocate(1, 2, 1, index_type(hsu), 1, index_type(sh), 1, 2, 0, 3);
  EXPECT_EQ(a.hslicemin(), 1);
  EXPECT_EQ(a.hslicemax(), 2);
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(a(l).hslicemin(), 1);
    EXPECT_EQ(a(l).hslicemax(), hsu(l));
    for (int m = 1; m <= hsu(l); ++m) {
      EXPECT_EQ(a(l, m).slicemin(), 1);
      EXPECT_EQ(a(l, m).slicemax(), sh(l)(m));
      for (int i = 1; i <= sh(l)(m); ++i) {
        EXPECT_EQ(a(l, m, i).rowmin(), 1);
        EXPECT_EQ(a(l, m, i).rowmax(), 2);
        for (int j = 1; j <= 2; ++j) {
          EXPECT_EQ(a(l, m, i, j).indexmin(), 0);
          EXPECT_EQ(a(l, m, i, j).indexmax(), 3);
        }
      }
    }
  }
  const index_type one(1);
  i5_array empty;
  empty.allocate(ad_integer(1), ad_integer(0), one, one, one, one, one, one, one, one);
  EXPECT_TRUE(!empty);
}

TEST(DoubleIndexType, EachKindGivesItsValueOneLevelDown) {
  const double_index_type half(0.5);
  for (int k : {-3, 0, 1, 40}) EXPECT_EQ(double(ad_double(half[k])), 0.5) << k;
  EXPECT_EQ(half.ddouble(), 0.5);
  EXPECT_EQ(half.indexmin(), 1);
  EXPECT_EQ(half.indexmax(), 1);
  EXPECT_EQ(half.isdouble(), 1);

  // The vector is a temporary, and the shallow copy in the descriptor's body keeps its block alive
  // for the reads below.
  const double_index_type v(reals(2, {1.0, 2.0, 3.0}));
  EXPECT_EQ(v.indexmin(), 2);
  EXPECT_EQ(v.indexmax(), 4);
  EXPECT_EQ(v[3].ddouble(), 2.0);
  // One step down from a vector is a number, which again reports 1..1.
  EXPECT_EQ(v(3).indexmin(), 1);

  dmatrix m(0, 1, 1, 2);
  m(1, 2) = 7.25;
  const double_index_type dm(m);
  EXPECT_EQ(dm.indexmin(), 0);
  EXPECT_EQ(dm.indexmax(), 1);
  EXPECT_EQ(dm[1].indexmax(), 2);
  EXPECT_EQ(dm[1][2].ddouble(), 7.25);
  d3_array a(3, 4, 0, 1, 1, 2);
  a(4, 1, 2) = -2.5;
  const double_index_type da(a);
  EXPECT_EQ(da.indexmin(), 3);
  EXPECT_EQ(da.indexmax(), 4);
  EXPECT_EQ(da[4].indexmin(), 0);
  EXPECT_EQ(da[4][1].indexmax(), 2);
  EXPECT_EQ(da[4][1][2].ddouble(), -2.5);
  // Slot 1 of dm is row 1 of m, so indexing the result at 2 reaches m(1, 2) = 7.25.
  const double_index_type deferred(pre_double_index_type(&dm, 1));
  EXPECT_EQ(deferred[2].ddouble(), 7.25);
  EXPECT_EQ(double(ad_double(1.5, adkludge())), 1.5);
}

TEST(DoubleIndexTypeDeathTest, ValueOfADescriptorAboveTheBottomLevelStops) {
  const dmatrix m(1, 2, 1, 2);
  EXPECT_FATAL(ad_double{double_index_type(m)}, 1,
               "Error in double_index_type -- object not dereferenced enough\n");
  EXPECT_FATAL(double_index_type(m)[1].ddouble(), 1,
               "Error in double_index_type -- object not dereferenced enough\n");
  // Two steps down a three-dimensional array still leave a vector. Having just one element doesn't
  // turn it into a value.
  EXPECT_FATAL(double_index_type(d3_array(1, 1, 1, 1, 1, 1))[1][1].ddouble(), 1,
               "Error in double_index_type -- object not dereferenced enough\n");
}

TEST(DoubleIndexType, CopiesShareOneBodyThatGoesWithTheLastInAnyOrder) {
  const dvector v = reals(1, {0.25, 0.5});
  // Both orders of release are run, so neither the original nor the copy may be the sole owner of
  // the body.
  for (bool copy_first : {true, false}) {
    std::optional<double_index_type> original(v);
    std::optional<double_index_type> copy(*original);
    EXPECT_EQ(extra_holders(v), 1u);
    (copy_first ? copy : original).reset();
    EXPECT_EQ(extra_holders(v), 1u);
    // The descriptor that remains still reads 0.5 after the other has gone, so the body outlived
    // the first release.
    EXPECT_EQ((copy_first ? original : copy)->operator[](2).ddouble(), 0.5);
    (copy_first ? original : copy).reset();
    EXPECT_EQ(extra_holders(v), 0u);
  }
}
