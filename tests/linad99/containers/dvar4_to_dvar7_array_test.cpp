// Variable 4- to 7-dimensional arrays: every allocation form of the 4-d array
// checked at every level (integer, vector, matrix and descriptor bounds, and
// allocation like another array), the rule that no outer range is tested,
// shared element arrays and views, recorded assignment (gradient checked
// against the formula and central differences) with its bound report, and
// the 5- to 7-d arrays' forms, constants, views and reports.
#include <functional>
#include <fvar.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// The upper bound follows from the list length, so ints(0, {1, 2}) is indexed 0..1 and ints(1, {1,
// 2}) is indexed 1..2. The start matters below: a bound vector has to cover the same indices as
// the level it describes.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Shapes written out level by level: a row "[lo..hi]" ("[]" unallocated), a
// matrix "(lo..hi" + rows + ")", an array "{lo..hi" + elements + "}"; an
// unallocated matrix or array is "()" or "{}".
std::string range(int lo, int hi) { return std::to_string(lo) + ".." + std::to_string(hi); }
// Tests for allocation first, so the bounds of an unallocated row are not read.
std::string shape(const dvar_vector& v) { return !v ? "[]" : "[" + range(v.indexmin(), v.indexmax()) + "]"; }
std::string shape(const dvector& v) { return !v ? "[]" : "[" + range(v.indexmin(), v.indexmax()) + "]"; }
template <class Matrix>
std::string matrix_shape(const Matrix& m, bool allocated) {
  // The caller passes the allocation state because the two matrix types are asked in different
  // ways: operator! for dvar_matrix, the shape pointer for dmatrix.
  if (!allocated) return "()";
  std::string s = "(" + range(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) s += shape(m.elem(i));
  return s + ")";
}
std::string shape(const dvar_matrix& m) { return matrix_shape(m, !!m); }
std::string shape(const dmatrix& m) { return matrix_shape(m, m.get_shape() != nullptr); }
// Declared ahead of its body because the shape overloads and this template call each other: an
// overload hands its array here, and the body calls shape on each element, one dimension lower,
// until a matrix is reached.
template <class Array>
std::string array_shape(const Array& a);
// These overloads must stand above the body of array_shape. They live in an unnamed namespace,
// which argument-dependent lookup does not search, so the template finds just the overloads
// declared before it. An overload for a further array type belongs here too.
std::string shape(const dvar3_array& a) { return array_shape(a); }
std::string shape(const d3_array& a) { return array_shape(a); }
std::string shape(const dvar4_array& a) { return array_shape(a); }
std::string shape(const d4_array& a) { return array_shape(a); }
std::string shape(const dvar5_array& a) { return array_shape(a); }
std::string shape(const d5_array& a) { return array_shape(a); }
std::string shape(const dvar6_array& a) { return array_shape(a); }
std::string shape(const dvar7_array& a) { return array_shape(a); }
template <class Array>
std::string array_shape(const Array& a) {
  // An unallocated array prints as "{}", whereas one allocated over an empty range such as 1..0
  // prints as "{1..0}". The two states therefore stay distinguishable in a comparison.
  if (!a) return "{}";
  std::string s = "{" + range(a.indexmin(), a.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) s += shape(a.elem(i));
  return s + "}";
}

// Builders of expected shapes: cols(lo, hi) a row, rows(lo, {...}) a matrix
// whose rows start at lo, nest(lo, {...}) an array of the parts from lo.
std::string cols(int lo, int hi) { return hi < lo ? "[]" : "[" + range(lo, hi) + "]"; }
// The upper bound comes from the number of parts: rows(2, {"[3..4]"}) gives "(2..2[3..4])".
std::string rows(int lo, const std::vector<std::string>& r) {
  std::string s = "(" + range(lo, lo + static_cast<int>(r.size()) - 1);
  for (const std::string& x : r) s += x;
  return s + ")";
}
// Works like rows with the braces of an array: nest(2, {"{}", "{}"}) gives "{2..3{}{}}". Calls are
// nested once per dimension above the matrix.
std::string nest(int lo, const std::vector<std::string>& parts) {
  std::string s = "{" + range(lo, lo + static_cast<int>(parts.size()) - 1);
  for (const std::string& x : parts) s += x;
  return s + "}";
}
// n copies of part.
std::vector<std::string> times(int n, const std::string& part) { return std::vector<std::string>(n, part); }

// Calls f on every cell in index order, down to the rows.
using cell_function = std::function<void(const prevariable&)>;
// The end of the recursion. The callback gets a handle on the cell and not a plain number, so it
// can write to the cell as well as read it; number and the gradient test rely on that.
void each_cell(const dvar_vector& v, const cell_function& f) {
  if (!v) return;
  for (int k = v.indexmin(); k <= v.indexmax(); ++k) f(v.elem(k));
}
void each_cell(const dvar_matrix& m, const cell_function& f) {
  if (!m) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) each_cell(m.elem(i), f);
}
// Recurses through the array dimensions until overload resolution picks the matrix version.
// Unallocated parts are skipped at each level, so a partly allocated array yields just the cells
// it has.
template <class Array>
void each_cell(const Array& a, const cell_function& f) {
  if (!a) return;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) each_cell(a.elem(i), f);
}

// Flattens the cells with the last index running fastest, the same order in which number fills
// them. A freshly numbered 2 x 1 x 2 x 2 array therefore reads back as 1..8.
template <class Array>
std::vector<double> values(const Array& a) {
  std::vector<double> out;
  each_cell(a, [&](const prevariable& x) { out.push_back(value(x)); });
  return out;
}
// Cells numbered 1, 2, 3, ... in index order.
template <class Array>
void number(Array& a) {
  double n = 0.0;
  // Writes the double behind the variable directly, so numbering an array adds nothing to the
  // gradient stack.
  each_cell(a, [&](const prevariable& x) { value(x) = ++n; });
}

// The tests compare this count and the next one with a value taken at their own start, so what was
// already in use does not affect the result.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }
int pooled_shapes_in_use() { return vector_shape::xpool->num_allocated; }
// The stack's current write position. The difference between two readings is the number of entries
// recorded in between.
grad_stack_entry* entries() { return gradient_structure::GRAD_STACK1->ptr; }

// Element l of 1..2 has slices 1..sh(l) (sh = 2, 3); slice k of it rows
// 1..nrh(l)(k) = k + l; row j of that columns 1..nch(l)(k)(j) = l + k + j.
struct ragged_bounds {
  // Must stay the first member: members are initialised in declaration order, and the constructor
  // uses sh as the upper column bounds of nrh.
  ivector sh = ints(1, {2, 3});
  imatrix nrh;
  i3_array nch;
  // Fills nrh with 2, 3 for element 1 and 3, 4, 5 for element 2, which makes 17 rows in all.
  ragged_bounds() : nrh(1, 2, ints(1, {1, 1}), sh) {
    for (int l = 1; l <= 2; ++l)
      for (int k = 1; k <= sh(l); ++k) nrh(l)(k) = k + l;
    // Has to follow the loop above, because the values in nrh are the upper bounds of the last
    // index of nch.
    nch.allocate(1, 2, 1, sh, 1, nrh);
    // The widths run from 3 at (1, 1, 1) to 10 at (2, 3, 5). Summed by slice they are 7 + 15 for
    // element 1 and 15 + 26 + 40 for element 2, or 103 cells.
    for (int l = 1; l <= 2; ++l)
      for (int k = 1; k <= sh(l); ++k)
        for (int j = 1; j <= nrh(l)(k); ++j) nch(l, k, j) = l + k + j;
  }
  // The shape with column bounds; without_columns leaves every row empty.
  std::string expected(bool with_columns = true) const {
    std::vector<std::string> elements;
    for (int l = 1; l <= 2; ++l) {
      std::vector<std::string> slices;
      for (int k = 1; k <= sh(l); ++k) {
        std::vector<std::string> r;
        // Takes the width from the formula instead of reading nch, so the expected text does not
        // depend on the array that is passed to the allocation.
        for (int j = 1; j <= nrh(l)(k); ++j) r.push_back(with_columns ? cols(1, l + k + j) : "[]");
        slices.push_back(rows(1, r));
      }
      elements.push_back(nest(1, slices));
    }
    return nest(1, elements);
  }
};

// The gradient structure has to exist before a variable object is made. As a fixture member it is
// built before each test body and destroyed after the body's locals are gone.
class DvarHigherArrays : public ::testing::Test {
 protected:
  gradient_structure engine;
};

}  // namespace

// ---- the 4-dimensional array --------------------------------------------------------

TEST_F(DvarHigherArrays, RectangularFourDimensionalArrayAnswersItsBoundsAtEveryLevel) {
  // Four different extents, 2, 3, 4 and 5, so a size function that answered for the wrong
  // dimension would show.
  dvar4_array a(1, 2, 1, 3, 1, 4, 1, 5);
  EXPECT_EQ(a.hslicemin(), 1);
  EXPECT_EQ(a.hslicemax(), 2);
  EXPECT_EQ(a.hslicesize(), 2);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.rowsize(), 4);
  EXPECT_EQ(a.colsize(), 5);
  EXPECT_EQ(shape(a), nest(1, times(2, nest(1, times(3, rows(1, times(4, cols(1, 5))))))));
  value(a(2, 3, 4, 5)) = 2.5;
  // get_va is offset so that it can be indexed by column number, hence + 5 is the address of
  // column 5 and not of the sixth cell.
  EXPECT_EQ(a.elem(2, 3, 4, 5).get_v(), a(2)(3)(4).get_va() + 5);
  EXPECT_EQ(value(a[2](3, 4, 5)), 2.5);
  // Compares addresses: both ways of indexing must return a reference to the same stored matrix,
  // not a copy of it.
  EXPECT_EQ(&a(2, 3), &a.elem(2).elem(3));
  EXPECT_EQ(&a(2, 3, 4), &a.elem(2, 3, 4));
}

TEST_F(DvarHigherArrays, EveryFourDimensionalFormBuildsItsRaggedShape) {
  const ragged_bounds b;
  // One row per allocation form. The factories capture the bounds b by reference and are called
  // inside the loop below, while b is still alive.
  struct shape_case {
    const char* form;
    std::function<dvar4_array()> make;
    std::string expected;
  };
  const std::vector<shape_case> cases = {
      {"slices per element, rows per slice", [&] { return dvar4_array(1, 2, 1, b.sh, 1, b.nrh, 1, 1); },
       [&] {
         // Each slice k of element l has k + l rows of the single column 1..1, so element 1 has
         // slices of 2 and 3 rows and element 2 slices of 3, 4 and 5.
         std::vector<std::string> elements;
         for (int l = 1; l <= 2; ++l) {
           std::vector<std::string> slices;
           for (int k = 1; k <= b.sh(l); ++k) slices.push_back(rows(1, times(k + l, cols(1, 1))));
           elements.push_back(nest(1, slices));
         }
         return nest(1, elements);
       }()},
      {"bounds per element",
       [] {
         // The four vectors are indexed by element, 0..1, in the order row minimum, row maximum,
         // column minimum, column maximum. Element 0 gets rows 1..2 with columns 0..1, element 1
         // the single row 2 with columns 3..4.
         return dvar4_array(0, 1, 1, 2, ints(0, {1, 2}), ints(0, {2, 2}), ints(0, {0, 3}), ints(0, {1, 4}));
       },
       nest(0, {nest(1, times(2, rows(1, times(2, cols(0, 1))))),
                nest(1, times(2, rows(2, times(1, cols(3, 4)))))})},
      {"columns per slice",
       [] {
         // Here the vectors are indexed by slice, 0..1, and both elements share them: slice 0 has
         // columns 1..3 and slice 1 just column 2.
         dvar4_array a;
         a.allocate(1, 2, 0, 1, 1, 2, ints(0, {1, 2}), ints(0, {3, 2}));
         return a;
       },
       nest(1, times(2, nest(0, {rows(1, times(2, cols(1, 3))), rows(1, times(2, cols(2, 2)))})))},
      {"empty elements", [] { return dvar4_array(2, 3); }, nest(2, {"{}", "{}"})},
      {"two descriptors",
       [&] {
         // With just the slice range given, the matrices exist but stay unallocated. The
         // descriptor made from sh yields 2 slices for element 1 and 3 for element 2.
         dvar4_array a;
         a.allocate(ad_integer(1), ad_integer(2), index_type(1), index_type(b.sh));
         return a;
       },
       nest(1, {nest(1, times(2, "()")), nest(1, times(3, "()"))})},
      {"four descriptors",
       [&] {
         // Adding the row range allocates the matrices and leaves each row unallocated, which
         // expected(false) writes as "[]".
         dvar4_array a;
         a.allocate(ad_integer(1), ad_integer(2), index_type(1), index_type(b.sh), index_type(1),
                    index_type(b.nrh));
         return a;
       },
       b.expected(false)},
      {"six descriptors",
       [&] {
         // A descriptor made from a ragged table gives up one index per level: nch is narrowed by
         // element, then by slice, then by row, until it is the single width l + k + j.
         return dvar4_array(ad_integer(1), ad_integer(2), index_type(1), index_type(b.sh), index_type(1),
                            index_type(b.nrh), index_type(1), index_type(b.nch));
       },
       b.expected()},
  };
  // The form's name is added to the message, because the line number of a failure is the same for
  // every case.
  for (const shape_case& c : cases) {
    const dvar4_array a = c.make();
    EXPECT_EQ(shape(a), c.expected) << c.form;
  }

  const dvar4_array source(ad_integer(1), ad_integer(2), index_type(1), index_type(b.sh), index_type(1),
                           index_type(b.nrh), index_type(1), index_type(b.nch));
  dvar4_array like;
  like.allocate(source);
  EXPECT_EQ(shape(like), b.expected());
  // Allocating like another array takes over its bounds and not its storage, so the same row must
  // sit at a different address.
  EXPECT_NE(like(2, 3, 5).get_va(), source(2, 3, 5).get_va());
  const d4_array constant(1, 2, 1, b.sh, 1, b.nrh, 1, b.nch);
  dvar4_array like_constant;
  like_constant.allocate(constant);
  EXPECT_EQ(shape(like_constant), b.expected());
}

TEST_F(DvarHigherArrays, ColumnBoundsOfAFourDimensionalArrayComeFromTheLastRowOfTheFirstSlice) {
  // Element 1's first slice has rows 1..2 with columns 1..3 and 1..5.
  i3_array nch(1, 1, 1, 1, 1, 2);
  // The two rows differ in width so that the answer of colmax tells which row was asked: 3 for the
  // first, 5 for the last.
  nch(1, 1, 1) = 3;
  nch(1, 1, 2) = 5;
  const dvar4_array a(ad_integer(1), ad_integer(1), index_type(1), index_type(1), index_type(1),
                      index_type(2), index_type(1), index_type(nch));
  EXPECT_EQ(a.rowmin(), 1);
  EXPECT_EQ(a.rowmax(), 2);
  EXPECT_EQ(a.colmin(), 1);
  EXPECT_EQ(a.colmax(), 5);
  EXPECT_EQ(a.colsize(), 5);
  EXPECT_EQ(a(1).colmax(), 3);  // the 3-d array answers for its first row
}

TEST_F(DvarHigherArrays, NoOuterRangeIsTested) {
  const dvar4_array no_elements(1, 0, 1, 1, 1, 1, 1, 1);
  // Operator! reports whether the array is unallocated. The range 1..0 still counts as allocated,
  // only with size 0.
  EXPECT_FALSE(!no_elements);
  EXPECT_EQ(no_elements.hslicesize(), 0);
  // With no element to ask, the sizes of the inner dimensions come out as 0 as well, although the
  // slice bounds given were 1..1.
  EXPECT_EQ(no_elements.slicesize(), 0);
  const dvar5_array five(1, 0, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(!five);
  EXPECT_EQ(five.size(), 0);
  dvar7_array seven;
  seven.allocate(3, 2);
  EXPECT_FALSE(!seven);
  EXPECT_EQ(seven.size(), 0);
  // An element's own empty-range rule still holds.
  const dvar4_array empty_slices(1, 1, 1, 0, 1, 1, 1, 1);
  // The outer array 1..1 is allocated, but its element was given slices 1..0 and stays
  // unallocated.
  EXPECT_TRUE(!empty_slices(1));
}

TEST_F(DvarHigherArrays, BoundsBelowTheFourthDimensionAreTestedByEachElement) {
  dvar4_array a;
  // The lower bounds are indexed 0..1 and the upper bounds 1..2, while the slices run 1..2. The
  // expected message names a matrix constructor, not the 4-d array.
  EXPECT_FATAL_ENDING(a.allocate(1, 2, 1, 2, 1, 1, ints(0, {1, 1}), ints(1, {1, 1})), 1,
                      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,"
                      "_CONST ivector& nch)\n");
  // Element 1 has slices 1..2 and nrh[1] a vector over 1..3.
  const imatrix nrh(1, 1, 1, 3);
  EXPECT_FATAL_ENDING(
      a.allocate(ad_integer(1), ad_integer(1), index_type(1), index_type(2), index_type(1), index_type(nrh)),
      1,
      "0 1\n1 1\n2 1\n1 1\nIncompatible array bounds in dvar3_array(int nrl,int nrh,"
      "_CONST index_type& nrl,_CONST index_type& nrh,_CONST index_type& ncl,"
      "_CONST index_type& nch)\n");
}

TEST_F(DvarHigherArrays, CopiesKeepTheStorageAliveAndDeallocateDropsOneHolder) {
  // Both counts are taken before the block, and the block's end destroys the arrays declared in
  // it, so the final comparison covers their whole life.
  const int records = row_records_in_use();
  const int pooled = pooled_shapes_in_use();
  {
    // Made with new so that the original can be destroyed while its copies live on.
    dvar4_array* source = new dvar4_array(1, 2, 1, 1, 1, 2, 1, 2);
    number(*source);
    dvar4_array copy(*source);
    dvar4_array second;
    second.shallow_copy(copy);
    // Three arrays hold the storage, and the count is 2: it covers the holders beyond the first.
    EXPECT_EQ(source->get_shape()->get_ncopies(), 2u);
    delete source;
    // Four row records for 2 elements x 1 slice x 2 rows. They are still in use after the original
    // is gone, because two holders remain.
    EXPECT_EQ(row_records_in_use(), records + 4);
    // Releases this holder alone: copy becomes unallocated, while second still reads all eight
    // cells.
    copy.deallocate();
    EXPECT_TRUE(!copy);
    EXPECT_EQ(values(second), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));

    dvar5_array* five = new dvar5_array(1, 2, 1, 1, 1, 1, 1, 1, 1, 2);
    number(*five);
    dvar5_array five_copy(*five);
    delete five;
    EXPECT_EQ(values(five_copy), (std::vector<double>{1, 2, 3, 4}));
    dvar6_array six(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    dvar6_array six_copy(six);
    six.deallocate();
    EXPECT_FALSE(!six_copy);
    dvar7_array seven(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    dvar7_array seven_copy(seven);
    // Equal cell addresses show that the copy shares the cells instead of duplicating them.
    EXPECT_EQ(seven_copy(1, 1, 1, 1, 1, 1, 1).get_v(), seven(1, 1, 1, 1, 1, 1, 1).get_v());
  }
  EXPECT_EQ(row_records_in_use(), records);
  EXPECT_EQ(pooled_shapes_in_use(), pooled);
}

TEST_F(DvarHigherArrays, ViewsShareTheElementsStorage) {
  const int records = row_records_in_use();
  // Both views are declared outside the block so that they outlive the arrays they were cut from.
  dvar4_array four_view;
  std::unique_ptr<dvar5_array> five_view;  // the 5-d array has no shallow_copy
  {
    dvar4_array four(1, 4, 1, 1, 1, 1, 1, 2);
    number(four);
    // A sub-array keeps the original indices 2..3 and is not renumbered from 1. Element i holds 2i
    // - 1 and 2i, so the view starts out as 3, 4, 5, 6.
    four_view.shallow_copy(four.sub(2, 3));
    EXPECT_EQ(four_view.hslicemin(), 2);
    EXPECT_EQ(four_view.hslicemax(), 3);
    value(four_view(3, 1, 1, 2)) = 0.5;
    EXPECT_EQ(value(four(3, 1, 1, 2)), 0.5);

    dvar5_array five(1, 4, 1, 1, 1, 1, 1, 1, 1, 2);
    number(five);
    five_view = std::make_unique<dvar5_array>(five.sub(2, 3));
    EXPECT_EQ(five_view->indexmin(), 2);
    EXPECT_EQ(five_view->indexmax(), 3);
    value((*five_view)(2, 1, 1, 1, 1)) = -1.0;
    EXPECT_EQ(value(five(2, 1, 1, 1, 1)), -1.0);
  }
  // Read after the parent arrays are destroyed: the views alone now keep the storage alive. The
  // 0.5 written through the view has replaced the 6.
  EXPECT_EQ(values(four_view), (std::vector<double>{3, 4, 5, 0.5}));
  EXPECT_EQ(values(*five_view), (std::vector<double>{-1, 4, 5, 6}));
  // The views would otherwise live to the end of the test, so they are released by hand before the
  // records are counted.
  four_view.deallocate();
  five_view->deallocate();
  EXPECT_EQ(row_records_in_use(), records);
  // A range taken from an unallocated array gives an unallocated array, not a fatal ending.
  EXPECT_TRUE(!dvar4_array().sub(1, 2));
  EXPECT_TRUE(!dvar5_array().sub(1, 2));
}

TEST_F(DvarHigherArrays, FourDimensionalAssignmentPassesEachRowsAdjointsToTheSource) {
  const ragged_bounds b;
  // The ragged shape has 2 + 3 (element 1) and 3 + 4 + 5 (element 2) rows.
  auto source_from = [&](const dvar_vector& x) {
    // Builds the ragged array afresh from x on each call, so the cells depend on the independent
    // variables and derivatives can flow back to them.
    dvar4_array a(ad_integer(1), ad_integer(2), index_type(1), index_type(b.sh), index_type(1),
                  index_type(b.nrh), index_type(1), index_type(b.nch));
    int n = x.indexmin();
    each_cell(a, [&](const prevariable& cell) {
      // The callback's argument is const. The copy refers to the same cell, so assigning through
      // it fills the array with the next component of x.
      prevariable target = cell;
      target = x(n++);
    });
    return a;
  };
  // Counts the cells with a vector that is merely long enough: 103 of the 200 components are used,
  // and their values play no part. A larger ragged shape would need a longer vector.
  const int cells = static_cast<int>(values(source_from(dvar_vector(1, 200))).size());
  std::vector<double> p;
  // The points run from -1.0 to 1.04 in steps of 0.02, so both signs occur.
  for (int n = 0; n < cells; ++n) p.push_back(0.02 * n - 1.0);
  // f = sum_n w_n t_n^2 over the target's cells; df/dx_n = 2 w_n x_n.
  auto f = [&](const dvar_vector& x) {
    dvar4_array source = source_from(x);
    dvar4_array target;
    target.allocate(source);
    // The assignment under test. The sum below reads target alone, so the derivatives reach x only
    // if this step passes the adjoints back to source.
    target = source;
    dvariable s = 0.0;
    double w = 1.0;
    each_cell(target, [&](const prevariable& t) {
      // The weight grows by 0.01 per cell, so an adjoint delivered to the wrong cell changes the
      // gradient instead of going unnoticed.
      s += w * t * t;
      w += 0.01;
    });
    return s;
  };
  std::vector<double> formula;
  for (int n = 0; n < cells; ++n) formula.push_back(2.0 * (1.0 + 0.01 * n) * p[n]);
  expect_gradient_agrees("dvar4 assignment", f, make_point(1, p), formula, 1e-9);

  dvar_vector x(1, cells);
  x = 1.0;
  const dvar4_array source = source_from(x);
  dvar4_array target;
  target.allocate(source);
  // Read after source_from, whose own assignments are recorded too; taken earlier, the difference
  // would include them.
  const grad_stack_entry* before = entries();
  target = source;
  // One entry per row and not per cell: 2 + 3 + 3 + 4 + 5 = 17 for 103 cells.
  EXPECT_EQ(entries(), before + 17);
  before = entries();
  // Assigning an array to itself records nothing.
  target = target;
  EXPECT_EQ(entries(), before);
}

TEST_F(DvarHigherArrays, ArraysFromConstantsTakeTheirValues) {
  d4_array c4(1, 2, 1, 1, 1, 2, 1, 2);
  // Assigning a number to an element fills all its cells, here 1 slice x 2 rows x 2 columns.
  c4(1) = 1.0;
  c4(2) = 2.0;
  const dvar4_array v4(c4);
  EXPECT_EQ(values(v4), (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2}));
  dvar4_array t4(1, 2, 1, 1, 1, 2, 1, 2);
  t4 = c4;
  EXPECT_EQ(values(t4), values(v4));

  d5_array c5(1, 2, 1, 1, 1, 1, 1, 1, 1, 2);
  // The later element is set first on purpose of the comparison below, which reads in index order:
  // 0.5, 0.5, then 3, 3.
  c5(2, 1) = 3.0;
  c5(1, 1) = 0.5;
  const dvar5_array v5(c5);
  EXPECT_EQ(values(v5), (std::vector<double>{0.5, 0.5, 3, 3}));
  d6_array c6(0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2);
  c6(1, 1, 1) = 4.0;
  c6(0, 1, 1) = 1.0;
  const dvar6_array v6(c6);
  EXPECT_EQ(values(v6), (std::vector<double>{1, 1, 4, 4}));
  d7_array c7(1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  c7(1, 1, 1, 1) = 5.0;
  c7(1, 2, 1, 1) = 6.0;
  dvar7_array v7(c7);
  EXPECT_EQ(values(v7), (std::vector<double>{5, 6}));
  dvar7_array t7;
  t7.allocate(v7);
  t7 = v7;
  EXPECT_EQ(values(t7), (std::vector<double>{5, 6}));
  // Sets the cells to zero and keeps the allocation, so values still returns two entries.
  t7.initialize();
  EXPECT_EQ(values(t7), (std::vector<double>{0, 0}));
}

TEST_F(DvarHigherArrays, FiveToSevenDimensionalFormsBuildTheirShapes) {
  // The innermost three dimensions shared by the shapes below: one slice with rows 1..2 and
  // columns 0..1. Each further dimension wraps another nest around it.
  const std::string inner = nest(1, times(1, rows(1, times(2, cols(0, 1)))));
  const dvar5_array five(1, 2, 1, 1, 1, 1, 1, 2, 0, 1);
  EXPECT_EQ(shape(five), nest(1, times(2, nest(1, times(1, inner)))));
  const dvar6_array six(1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 0, 1);
  EXPECT_EQ(shape(six), nest(1, {nest(1, times(2, nest(1, times(1, inner))))}));
  const dvar7_array seven(0, 0, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 0, 1);
  EXPECT_EQ(shape(seven), nest(0, {nest(1, {nest(1, times(2, nest(1, times(1, inner))))})}));
  EXPECT_EQ(seven(0, 1, 2, 1, 1, 2, 1).get_v(), seven.elem(0, 1, 2, 1, 1, 2, 1).get_v());
  // The columns start at 0, yet column 1 is still get_va() + 1, because the pointer is offset by
  // the lower bound.
  EXPECT_EQ(seven(0, 1, 2, 1, 1, 2, 1).get_v(), seven[0][1][2][1][1][2].get_va() + 1);
  EXPECT_EQ(&seven(0, 1, 2, 1, 1, 2), &seven(0)(1)(2)(1)(1)(2));

  // Descriptor forms: the first two descriptors give each element its range.
  const index_type one(1);
  // The descriptor over {1, 2} is read per element: element 1 gets the range 1..1 and element 2
  // the range 1..2, hence one and two copies of d3 in the expected shape.
  const dvar5_array d5(ad_integer(1), ad_integer(2), one, index_type(ints(1, {1, 2})), one, one, one, one,
                       one, one);
  const std::string d3 = nest(1, {rows(1, {cols(1, 1)})});
  EXPECT_EQ(shape(d5), nest(1, {nest(1, {d3}), nest(1, {d3, d3})}));
  EXPECT_EQ(shape(d5), shape(d5_array(ad_integer(1), ad_integer(2), one, index_type(ints(1, {1, 2})), one,
                                      one, one, one, one, one)));
  // The vector has a single entry, for element 1, and its value 2 is the upper bound: the element
  // has parts 1..2.
  const dvar6_array d6(ad_integer(1), ad_integer(1), one, index_type(ints(1, {2})), one, one, one, one, one,
                       one, one, one);
  EXPECT_EQ(shape(d6), nest(1, {nest(1, {nest(1, {d3}), nest(1, {d3})})}));
  // The last descriptor alone differs from 1, so the 3 must turn up as the column maximum and
  // nowhere else.
  const dvar7_array d7(ad_integer(1), ad_integer(1), one, one, one, one, one, one, one, one, one, one, one,
                       index_type(3));
  EXPECT_EQ(shape(d7), nest(1, {nest(1, {nest(1, {nest(1, {nest(1, {rows(1, {cols(1, 3)})})})})})}));

  dvar6_array like;
  like.allocate(six);
  EXPECT_EQ(shape(like), shape(six));
  dvar5_array like_constant;
  like_constant.allocate(d5_array(1, 2, 1, 1, 1, 1, 1, 2, 0, 1));
  EXPECT_EQ(shape(like_constant), shape(five));
  // Given just the outer range, the elements exist but are unallocated.
  dvar6_array empty_elements(2, 3);
  EXPECT_TRUE(!empty_elements(3));
}

TEST_F(DvarHigherArrays, InitializeOfAnUnallocatedArrayDoesNothing) {
  dvar4_array four;
  dvar5_array five;
  dvar6_array six;
  dvar7_array seven;
  four.initialize();
  five.initialize();
  six.initialize();
  seven.initialize();
  EXPECT_TRUE(!four);
  EXPECT_TRUE(!five);
  EXPECT_TRUE(!six);
  EXPECT_TRUE(!seven);
  // The counterpart to the unallocated cases: here the cells hold 1, 2, 3 first, so the zeros can
  // only come from initialize.
  dvar5_array filled(1, 1, 1, 1, 1, 1, 1, 1, 1, 3);
  number(filled);
  filled.initialize();
  EXPECT_EQ(values(filled), (std::vector<double>{0, 0, 0}));
}

TEST_F(DvarHigherArrays, AssignmentBetweenOtherOuterRangesEndsTheRun) {
  dvar4_array two(1, 2, 1, 1, 1, 1, 1, 1);
  dvar4_array three(1, 3, 1, 1, 1, 1, 1, 1);
  const char* four_text =
      "Incompatible bounds in dvar4_array& dvar4_array:: operator =  (_CONST dvar4_array& m)\n";
  EXPECT_FATAL_ENDING(three = two, 1, four_text);
  // A constant source ends with the same text as a variable one, although the text names
  // dvar4_array as the argument.
  EXPECT_FATAL_ENDING(three = d4_array(1, 2, 1, 1, 1, 1, 1, 1), 1, four_text);

  dvar5_array five(1, 2, 1, 1, 1, 1, 1, 1, 1, 1);
  const char* five_text =
      "Incompatible bounds in dvar5_array& dvar5_array:: operator =  (_CONST dvar5_array& m)\n";
  // The range 0..1 has as many elements as 1..2, so this case shows that the bounds themselves are
  // compared and not just the sizes.
  EXPECT_FATAL_ENDING(five = dvar5_array(0, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, five_text);
  EXPECT_FATAL_ENDING(five = d5_array(1, 3, 1, 1, 1, 1, 1, 1, 1, 1), 1, five_text);

  dvar6_array six(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  // The text names d6_array, and it is expected for both the variable and the constant source; the
  // 7-d text below does the same with d7_array.
  const char* six_text =
      "Incompatible bounds in dvar6_array& dvar6_array:: operator =  (_CONST d6_array& m)\n";
  EXPECT_FATAL_ENDING(six = dvar6_array(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, six_text);
  // Again equal sizes with shifted bounds, 2..3 against 1..2.
  EXPECT_FATAL_ENDING(six = d6_array(2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, six_text);

  dvar7_array seven(1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  dvar7_array other(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  const char* seven_text =
      "Incompatible bounds in dvar7_array& dvar7_array:: operator =  (_CONST d7_array& m)\n";
  EXPECT_FATAL_ENDING(seven = other, 1, seven_text);
  EXPECT_FATAL_ENDING(seven = d7_array(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, seven_text);
}
