// Vectors, matrices and three-dimensional arrays of df1b2variables: their
// bounds, element access, sharing and assignment, and their text output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "containers/dvector.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "fatal_expect.hpp"
#include "three_passes.hpp"

namespace {

// Writes through the value pointers, so no record is made and the derivatives stay as they are.
// The values step by one from first, whatever the lower bound.
void set_values(const df1b2vector& v, double first) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) *v(i).u = first + (i - v.indexmin());
}

}  // namespace

TEST(Df1b2Vector, ElementsAreMadeByTheDefaultConstructor) {
  df1b2_test_calculation calc(2);
  // Both counters are read after the calculation is set up, so the differences below belong to the
  // vector alone.
  const int records = f1b2gradlist->ncount;
  const int units = calc.pool.num_allocated;
  {
    const df1b2vector v(3, 6);
    EXPECT_EQ(v.indexmin(), 3);
    EXPECT_EQ(v.indexmax(), 6);
    EXPECT_EQ(v.size(), 4);
    EXPECT_EQ(v.pointersize(), static_cast<int>(sizeof(df1b2variable)));
    // Each element writes one record and takes one block from the pool, so bounds 3 to 6 add four
    // to both counters.
    EXPECT_EQ(f1b2gradlist->ncount, records + 4);
    EXPECT_EQ(calc.pool.num_allocated, units + 4);
    for (int i = 3; i <= 6; ++i) EXPECT_TRUE(v(i).allocated());
  }
  // Blocks freed while the tape records go back when its next recording begins.
  clear_tape(*f1b2gradlist);
  EXPECT_EQ(calc.pool.num_allocated, units);
  df1b2vector empty;
  EXPECT_FALSE(empty.allocated());
}

TEST(Df1b2Vector, ShiftAndStepsKeepTheElementsInOrder) {
  df1b2_test_calculation calc(1);
  df1b2vector v(5, 9);
  set_values(v, 10.0);
  // The address is kept to show that shifting renumbers the elements and does not move them.
  const df1b2variable* fifth = &v(5);
  v.shift(1);
  EXPECT_EQ(v.indexmin(), 1);
  EXPECT_EQ(v.indexmax(), 5);
  EXPECT_EQ(&v(1), fifth);
  // Bounds 5 to 9 become 1 to 5, so index 5 now names the former element 9, whose value is 10 + 4.
  EXPECT_EQ(*v(5).u, 14.0);
  df1b2variable* const origin = v.getv();
  // Stepping moves both bounds by one and leaves the elements in place, so the element at index 1
  // is now found at 2; the step back restores the bounds and the origin.
  ++v;
  EXPECT_EQ(v.indexmin(), 2);
  EXPECT_EQ(&v(2), fifth);
  --v;
  EXPECT_EQ(v.indexmin(), 1);
  EXPECT_EQ(v.indexmax(), 5);
  EXPECT_EQ(v.getv(), origin);
}

TEST(Df1b2Vector, ViewsAndCopiesShareTheElementsUntilTheLastHolderGoes) {
  df1b2_test_calculation calc(1);
  // Nothing records, so a freed block goes straight back to its pool.
  df1b2_gradlist::set_no_derivatives();
  const int units = calc.pool.num_allocated;
  df1b2vector view;
  {
    df1b2vector v(1, 5);
    set_values(v, 1.0);
    // A range is a holder of the whole allocation and keeps the indices of the vector it was taken
    // from.
    view = v(2, 4);
    EXPECT_EQ(view.indexmin(), 2);
    EXPECT_EQ(view.indexmax(), 4);
    EXPECT_EQ(&view(3), &v(3));
    const df1b2vector copy(v);
    EXPECT_EQ(&copy(5), &v(5));
  }
  // The vector and its copy are gone, yet all five blocks remain, not just the three in the view:
  // elements are released together when the last holder lets go.
  EXPECT_EQ(calc.pool.num_allocated, units + 5);
  EXPECT_EQ(*view(4).u, 4.0);
  view.deallocate();
  EXPECT_EQ(calc.pool.num_allocated, units);
}

TEST(Df1b2Vector, ElementsWithoutBlocksTakeSharesOfAssignedVariables) {
  df1b2_test_calculation calc(1);
  const int records = f1b2gradlist->ncount;
  df1b2vector v;
  // Gives bounds to elements that have no blocks, and so writes no records and takes nothing from
  // the pool.
  v.noallocate(1, 2);
  EXPECT_EQ(f1b2gradlist->ncount, records);
  EXPECT_TRUE(v(1).unallocated());
  const df1b2variable a(3.0);
  // An element without a block becomes a second holder of a's, so ncopies goes from 0 to 1. The
  // one record counted below is that of a's own construction.
  v(1) = a;
  EXPECT_EQ(v(1).ptr, a.ptr);
  EXPECT_EQ(*a.ncopies, 1);
  EXPECT_EQ(f1b2gradlist->ncount, records + 1);
}

TEST(Df1b2Vector, AssignmentCopiesElementByElement) {
  df1b2_test_calculation calc(1);
  df1b2vector x(1, 3);
  set_values(x, 2.0);
  x(2).u_dot[0] = 5.0;
  df1b2vector z(1, 3);
  const int records = f1b2gradlist->ncount;
  // The elements of z have blocks already, so this copies values and derivatives into them, unlike
  // assignment to elements without blocks. Two records for each of three elements make six.
  z = x;
  EXPECT_NE(z(2).ptr, x(2).ptr);
  EXPECT_EQ(*z(3).u, 4.0);
  EXPECT_EQ(z(2).u_dot[0], 5.0);
  EXPECT_EQ(f1b2gradlist->ncount, records + 6);  // "YS" and "GV" per element
  dvector d(1, 3);
  d(1) = -1.0;
  d(2) = -2.0;
  d(3) = -3.0;
  // Constants carry no derivatives, so the 5 copied into z(2) must be cleared.
  z = d;
  EXPECT_EQ(*z(2).u, -2.0);
  EXPECT_EQ(z(2).u_dot[0], 0.0);
  // The bounds 0 to 3 and 1 to 3 differ; assignment to an allocated vector does not reshape it.
  EXPECT_FATAL(
      {
        df1b2vector w(0, 3);
        w = x;
      },
      1, "Index bounds do not match in df1b2vector& operator = (const df1b2vector&)\n");
}

TEST(Df1b2Matrix, RowsMayBeRaggedAndShareWithCopies) {
  df1b2_test_calculation calc(1);
  ivector lo(1, 3);
  ivector hi(1, 3);
  // The rows get columns 1 to 2, 2 to 4 and 3 to 6.
  for (int i = 1; i <= 3; ++i) {
    lo(i) = i;
    hi(i) = 2 * i;
  }
  df1b2matrix m;
  m.allocate(1, 3, index_type(lo), index_type(hi));
  EXPECT_EQ(m.rowmin(), 1);
  EXPECT_EQ(m.rowmax(), 3);
  EXPECT_EQ(m.size(), 3);
  EXPECT_EQ(m(3).indexmin(), 3);
  EXPECT_EQ(m(3).indexmax(), 6);
  // The column queries without a row argument report the first row, here 1 to 2, and not the
  // widest.
  EXPECT_EQ(m.colmin(), 1);
  EXPECT_EQ(m.colmax(), 2);
  EXPECT_EQ(m.colsize(), 2);
  *m(2, 4).u = 8.0;
  // The copy holds the same rows, so the value written through m is seen in it.
  const df1b2matrix copy(m);
  EXPECT_EQ(&copy(2, 4), &m(2, 4));
  EXPECT_EQ(*copy[2][4].u, 8.0);

  // Two bounds make rows without elements: the matrix counts as allocated although its rows do
  // not.
  const df1b2matrix rows_only(0, 1);
  EXPECT_TRUE(rows_only.allocated());
  EXPECT_FALSE(rows_only(1).allocated());
  const df1b2matrix rectangle(1, 2, 0, 2);
  EXPECT_EQ(rectangle(2).indexmax(), 2);
}

TEST(Df1b2Matrix, NamedAllocationsShapeTheRowsAndLabelTheMatrix) {
  df1b2_test_calculation calc(1);
  df1b2matrix m;
  EXPECT_EQ(std::string(m.label()), "");
  m.allocate(2, 3, 0, 4, "rectangle");
  EXPECT_EQ(std::string(m.label()), "rectangle");
  EXPECT_EQ(m.rowmin(), 2);
  EXPECT_EQ(m.rowmax(), 3);
  EXPECT_EQ(m(3).indexmin(), 0);
  EXPECT_EQ(m(3).indexmax(), 4);
  EXPECT_TRUE(m(3, 4).allocated());
  ivector hi(1, 2);
  hi(1) = 1;
  hi(2) = 3;
  // Allocating again replaces both shape and label. A plain number serves as the lower bound of
  // every row, while the vector gives each row its own upper bound: 1 to 1 and 1 to 3.
  m.allocate(1, 2, index_type(1), index_type(hi), "ragged");
  EXPECT_EQ(std::string(m.label()), "ragged");
  EXPECT_EQ(m(1).indexmax(), 1);
  EXPECT_EQ(m(2).indexmin(), 1);
  EXPECT_EQ(m(2).indexmax(), 3);
  EXPECT_EQ(std::string(df1b2matrix(m).label()), "ragged");
}

TEST(Df1b23Array, SlicesRowsAndElements) {
  df1b2_test_calculation calc(1);
  // The bounds come in pairs from the outside in: slices 1 to 2, rows 0 to 1, columns 1 to 3.
  const df1b23array a(1, 2, 0, 1, 1, 3);
  EXPECT_EQ(a.indexmin(), 1);
  EXPECT_EQ(a.indexmax(), 2);
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(a(2).rowmin(), 0);
  EXPECT_EQ(a(2, 1).indexmax(), 3);
  *a(2, 1, 3).u = 6.5;
  EXPECT_EQ(*a[2](1)(3).u, 6.5);
}

TEST(Df1b2Output, ValuesFollowedByBlanksAndRowsByLineEnds) {
  df1b2_test_calculation calc(1);
  df1b2matrix m(1, 2, 1, 3);
  set_values(m(1), 1.0);
  set_values(m(2), 4.5);
  std::ostringstream matrix;
  matrix << m;
  // Each value is followed by a blank and each row by one more, with a line end between rows but
  // none after the last.
  EXPECT_EQ(matrix.str(), "1 2 3  \n4.5 5.5 6.5  ");
  std::ostringstream vector;
  vector << m(2) << "|" << m(1, 2);
  // A vector ends with the blank of its last value, while a single variable is written without
  // one.
  EXPECT_EQ(vector.str(), "4.5 5.5 6.5 |2");
  init_df1b2vector x;
  x.allocate(1, 2);
  x(2) = 0.25;
  std::ostringstream independents;
  independents << x;
  // The first element was never assigned and prints as 0, the value it has after allocation.
  EXPECT_EQ(independents.str(), "0 0.25 ");
}

#ifdef MORVIL_SAFE_BUILD
TEST(Df1b2Containers, IndicesOutsideTheBoundsStop) {
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(1);
        const df1b2vector v(1, 3);
        v(4);
      },
      1, "array bound exceeded -- index too high in df1b2vector::operator()\n index value is 4 indexmax() is 3\n");
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(1);
        const df1b2matrix m(2, 3, 1, 1);
        m(1);
      },
      1, "array bound exceeded -- index too low in df1b2matrix::operator()\n index value is 1 indexmin() is 2\n");
  // An unallocated vector reports an upper bound of 0, so index 1 is stopped as too high.
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(1);
        init_df1b2vector x;
        x(1);
      },
      1, "array bound exceeded -- index too high in init_df1b2vector::operator()\n index value is 1 indexmax() is 0\n");
}
#endif
