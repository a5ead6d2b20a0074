// Variable 3-dimensional arrays: one ragged example of every allocation form
// checked at every level, the empty-range rules, the bound tests of index
// vectors and descriptors (with the descriptor diagnostics), shared slice
// arrays and views, recorded assignment (gradients checked against formulas
// and central differences), the constant arrays shaped like a variable one,
// the element count, and the safe build's tested accessors.
#include <functional>
#include <fvar.hpp>
#include <initializer_list>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// The vector runs from lb, so its range can be made to agree with the slice range or to miss it.
// ints(2, {0, 1}) serves slices 2..3.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// Shapes written out level by level: a row "[lo..hi]" ("[]" unallocated), a
// matrix "(lo..hi" + rows + ")" ("()" unallocated), an array
// "{lo..hi" + slices + "}" ("{}" unallocated).
std::string range(int lo, int hi) { return std::to_string(lo) + ".." + std::to_string(hi); }
// An unallocated vector prints as "[]" without its bounds, so an empty range compares equal
// whatever limits it was asked for with.
std::string shape(const dvar_vector& v) { return !v ? "[]" : "[" + range(v.indexmin(), v.indexmax()) + "]"; }
std::string shape(const dvector& v) { return !v ? "[]" : "[" + range(v.indexmin(), v.indexmax()) + "]"; }
// An allocated matrix without rows prints its range, as in "(1..0)", and so stays distinct from an
// unallocated one, "()". The rows are read with the unchecked elem() so that the output doesn't
// depend on the build.
std::string shape(const dvar_matrix& m) {
  if (!m) return "()";
  std::string s = "(" + range(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) s += shape(m.elem(i));
  return s + ")";
}
// Asks for the shape pointer where the variable matrix uses operator!; the text has the same form,
// so one expected string serves both kinds.
std::string shape(const dmatrix& m) {
  if (!m.get_shape()) return "()";
  std::string s = "(" + range(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) s += shape(m.elem(i));
  return s + ")";
}
// Serves variable and constant arrays alike. The shape() overloads for matrices must stay above
// this template: they live in an unnamed namespace, where lookup by argument type at instantiation
// would not find them.
template <class Array>
std::string shape_of_slices(const Array& a) {
  if (!a) return "{}";
  std::string s = "{" + range(a.indexmin(), a.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) s += shape(a.elem(i));
  return s + "}";
}
std::string shape(const dvar3_array& a) { return shape_of_slices(a); }
std::string shape(const d3_array& a) { return shape_of_slices(a); }

// Builders of expected shapes: cols(lo, hi) is a row, rows(lo, {...}) a
// matrix whose rows start at lo, slices(lo, {...}) an array.
std::string cols(int lo, int hi) { return hi < lo ? "[]" : "[" + range(lo, hi) + "]"; }
// The last row follows from the number of strings: rows(1, {cols(1, 2), cols(1, 0)}) gives
// "(1..2[1..2][])".
std::string rows(int lo, const std::vector<std::string>& r) {
  std::string s = "(" + range(lo, lo + static_cast<int>(r.size()) - 1);
  for (const std::string& x : r) s += x;
  return s + ")";
}
std::string slices(int lo, const std::vector<std::string>& m) {
  std::string s = "{" + range(lo, lo + static_cast<int>(m.size()) - 1);
  for (const std::string& x : m) s += x;
  return s + "}";
}
// n rows from lo, each with columns cl..ch.
std::string block(int lo, int n, int cl, int ch) {
  // For instance, block(2, 1, 1, 3) is the single row "(2..2[1..3])".
  return rows(lo, std::vector<std::string>(n, cols(cl, ch)));
}

// Calls f on every cell, slice by slice, row by row, in index order.
void each_cell(const dvar3_array& a, const std::function<void(const prevariable&)>& f) {
  // Unallocated parts are skipped at each level, so ragged arrays need no care from the caller.
  // The visiting order is relied on: values() lists cells in it, and the gradient tests hand out
  // elements and weights by it.
  if (!a) return;
  for (int i = a.slicemin(); i <= a.slicemax(); ++i) {
    const dvar_matrix& m = a.elem(i);
    if (!m) continue;
    for (int j = m.rowmin(); j <= m.rowmax(); ++j) {
      const dvar_vector& row = m.elem(j);
      if (!row) continue;
      for (int k = row.indexmin(); k <= row.indexmax(); ++k) f(row.elem(k));
    }
  }
}

// Cell (i, j, k) holds 100 i + 10 j + k.
void number(dvar3_array& a) {
  // Writes through value(), which stores plain numbers and puts nothing on the gradient stack, so
  // arrays can be numbered before entries are counted. Slices and rows are not tested for
  // allocation; an empty row is passed over because its range is 1..0.
  for (int i = a.slicemin(); i <= a.slicemax(); ++i)
    for (int j = a.elem(i).rowmin(); j <= a.elem(i).rowmax(); ++j)
      for (int k = a.elem(i).elem(j).indexmin(); k <= a.elem(i).elem(j).indexmax(); ++k)
        value(a.elem(i, j, k)) = 100.0 * i + 10.0 * j + k;
}

// Keeps the values and drops the shape, so tests that care about bounds compare shape() as well.
std::vector<double> values(const dvar3_array& a) {
  std::vector<double> out;
  each_cell(a, [&](const prevariable& x) { out.push_back(value(x)); });
  return out;
}

int row_records_in_use() { return vector_shapex::xpool->num_allocated; }
// Current top of the gradient stack. Tests save it and compare later: the distance between two
// readings is the number of entries recorded in between.
grad_stack_entry* entries() { return gradient_structure::GRAD_STACK1->ptr; }

// The descriptor bounds used below: rows 1..2 in slice 1 and 1..3 in slice 2,
// row j of slice i with columns 1..nch(i)(j).
struct ragged_descriptors {
  // Must be declared before nch: members are initialized in declaration order, and nch is built
  // from this vector.
  ivector nrh = ints(1, {2, 3});
  imatrix nch;
  ragged_descriptors() : nch(1, 2, ints(1, {1, 1}), nrh) {
    // The five rows hold 2, 0, 1, 3 and 2 cells, 8 in all, which is the element count expected
    // further down.
    nch(1)(1) = 2;
    nch(1)(2) = 0;  // an empty row
    nch(2)(1) = 1;
    nch(2)(2) = 3;
    nch(2)(3) = 2;
  }
  // Written by hand from the numbers above instead of being computed from nch, so that an error in
  // the descriptors can't hide in both.
  std::string expected() const {
    return slices(1, {rows(1, {cols(1, 2), cols(1, 0)}), rows(1, {cols(1, 1), cols(1, 3), cols(1, 2)})});
  }
};

class Dvar3Array : public ::testing::Test {
 protected:
  // A new gradient structure for each test, built before the body runs and destroyed after the
  // body's arrays are gone. The variables and the stack read by entries() depend on it.
  gradient_structure engine;
};

}  // namespace

// ---- allocation ---------------------------------------------------------------

TEST_F(Dvar3Array, EveryAllocationFormBuildsItsRaggedShape) {
  // Each maker returns its array by value. std::function is used because some makers capture the
  // descriptors, which a plain function pointer could not do.
  struct shape_case {
    const char* form;
    std::function<dvar3_array()> make;
    std::string expected;
  };
  // Captured by reference in the descriptor cases, so it has to outlive the table.
  const ragged_descriptors d;
  const std::vector<shape_case> cases = {
      {"(sl, sh)", [] { return dvar3_array(0, 1); }, slices(0, {"()", "()"})},
      {"allocate(ad_integer, ad_integer)",
       [] {
         dvar3_array a;
         a.allocate(ad_integer(-1), ad_integer(0));
         return a;
       },
       slices(-1, {"()", "()"})},
      {"allocate rows without columns",
       [] {
         dvar3_array a;
         a.allocate(1, 2, 0, 1);
         return a;
       },
       slices(1, {rows(0, {"[]", "[]"}), rows(0, {"[]", "[]"})})},
      {"six ints", [] { return dvar3_array(1, 3, 1, 2, 1, 4); },
       slices(1, {block(1, 2, 1, 4), block(1, 2, 1, 4), block(1, 2, 1, 4)})},
      {"rows per slice", [] { return dvar3_array(1, 3, 1, ints(1, {2, 3, 4}), 1, 5); },
       slices(1, {block(1, 2, 1, 5), block(1, 3, 1, 5), block(1, 4, 1, 5)})},
      {"rows and last columns per slice",
       [] { return dvar3_array(0, 1, 2, ints(0, {2, 3}), 1, ints(0, {3, 1})); },
       slices(0, {block(2, 1, 1, 3), block(2, 2, 1, 1)})},
      {"every bound per slice",
       [] { return dvar3_array(1, 2, ints(1, {0, 2}), ints(1, {1, 2}), ints(1, {1, -1}), ints(1, {2, 0})); },
       slices(1, {block(0, 2, 1, 2), block(2, 1, -1, 0)})},
      {"first columns per slice", [] { return dvar3_array(1, 2, 1, 2, ints(1, {1, 3}), 3); },
       slices(1, {block(1, 2, 1, 3), block(1, 2, 3, 3)})},
      {"first rows per slice (tested)",
       [] {
         dvar3_array a;
         // The first row varies and the last is fixed at 2: slice 1 gets rows 1..2 and slice 2 the
         // single row 2..2.
         a.allocate(1, 2, ints(1, {1, 2}), 2, 1, 2);
         return a;
       },
       slices(1, {block(1, 2, 1, 2), block(2, 1, 1, 2)})},
      {"rows per slice (both tested)",
       [] {
         dvar3_array a;
         // The slices run 2..3, so both vectors start at 2; the same values indexed from 1 would
         // be refused.
         a.allocate(2, 3, ints(2, {0, 1}), ints(2, {0, 3}), 1, 1);
         return a;
       },
       slices(2, {block(0, 1, 1, 1), block(1, 3, 1, 1)})},
      {"last columns per slice (tested)",
       [] {
         dvar3_array a;
         a.allocate(1, 2, 1, 1, 1, ints(1, {2, 4}));
         return a;
       },
       slices(1, {block(1, 1, 1, 2), block(1, 1, 1, 4)})},
      {"columns per slice (both tested)",
       [] {
         dvar3_array a;
         a.allocate(1, 2, 1, 2, ints(1, {0, 2}), ints(1, {1, 2}));
         return a;
       },
       slices(1, {block(1, 2, 0, 1), block(1, 2, 2, 2)})},
      {"two descriptors with int bounds",
       [&] {
         dvar3_array a;
         // The first descriptor is one number used for both slices, the second is looked up by
         // slice. Rows 0..2 and 0..3 result, all without columns because no column bounds were
         // given.
         a.allocate(1, 2, index_type(0), index_type(d.nrh));
         return a;
       },
       slices(1, {rows(0, {"[]", "[]", "[]"}), rows(0, {"[]", "[]", "[]", "[]"})})},
      {"two descriptors with ad_integer bounds",
       [&] {
         dvar3_array a;
         a.allocate(ad_integer(1), ad_integer(2), index_type(1), index_type(d.nrh));
         return a;
       },
       slices(1, {rows(1, {"[]", "[]"}), rows(1, {"[]", "[]", "[]"})})},
      {"four descriptors",
       [&] {
         // Here the last column depends on slice and row together: the matrix descriptor is
         // indexed first by slice and then by row, which gives slice 1 its empty second row.
         return dvar3_array(ad_integer(1), ad_integer(2), index_type(1), index_type(d.nrh), index_type(1),
                            index_type(d.nch));
       },
       d.expected()},
  };
  for (const shape_case& c : cases) {
    const dvar3_array a = c.make();
    EXPECT_EQ(shape(a), c.expected) << c.form;
  }

  // Allocation like another array copies the shape, not the values.
  dvar3_array source(ad_integer(1), ad_integer(2), index_type(1), index_type(d.nrh), index_type(1),
                     index_type(d.nch));
  number(source);
  dvar3_array like;
  like.allocate(source);
  EXPECT_EQ(shape(like), d.expected());
  // Equal shapes would also result from sharing, so the row storage itself has to differ.
  EXPECT_NE(like(2, 2).get_va(), source(2, 2).get_va());
  // The shape goes from variable to constant and back again. The empty row must survive both steps
  // as unallocated.
  d3_array constant_like;
  constant_like.allocate(source);
  EXPECT_EQ(shape(constant_like), d.expected());
  dvar3_array like_constant;
  like_constant.allocate(constant_like);
  EXPECT_EQ(shape(like_constant), d.expected());
}

TEST_F(Dvar3Array, BoundQueriesReadTheFirstSliceAndItsFirstRow) {
  dvar3_array a(1, 3, 1, 2, 1, 4);
  EXPECT_EQ(a.slicemin(), 1);
  EXPECT_EQ(a.slicemax(), 3);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.rowsize(), 2);
  EXPECT_EQ(a.colsize(), 4);
  value(a(3, 2, 4)) = 2.5;
  EXPECT_EQ(value(a.elem(3, 2, 4)), 2.5);
  // get_va() is offset so that adding a column index gives that cell's address; column 4 is
  // get_va() + 4 although it is the fourth cell counted from 1.
  EXPECT_EQ(a(3, 2, 4).get_v(), a.elem(3).elem(2).get_va() + 4);
  EXPECT_EQ(&a[3], &a(3));
  EXPECT_EQ(&a(3, 2), &a.elem(3).elem(2));

  // The slices differ on purpose: slice 0 has rows 2..3 and columns -1..1, slice 1 has rows 2..4
  // and columns -1..5. The queries must answer 3 and 1 from slice 0, not the larger bounds.
  const dvar3_array b(0, 1, 2, ints(0, {3, 4}), -1, ints(0, {1, 5}));
  EXPECT_EQ(b.indexmin(), 0);
  EXPECT_EQ(b.indexmax(), 1);
  EXPECT_EQ(b.rowmin(), 2);
  EXPECT_EQ(b.rowmax(), 3);
  EXPECT_EQ(b.colmin(), -1);
  EXPECT_EQ(b.colmax(), 1);
  EXPECT_EQ(value(b(1, 4, 5)), value(b.elem(1, 4, 5)));
}

TEST_F(Dvar3Array, EmptyRangesFollowEachFormsRule) {
  const ivector nrh = ints(1, {2});
  // In each of these an empty slice range leaves the array unallocated. nrh covers index 1 alone
  // and would not have to fit, because no slice is looked up in it.
  const std::vector<std::pair<const char*, std::function<dvar3_array()>>> empty = {
      {"(1, 0)", [] { return dvar3_array(1, 0); }},
      {"six ints", [] { return dvar3_array(1, 0, 1, 2, 1, 2); }},
      {"constructor with rows per slice", [&] { return dvar3_array(1, 0, 1, nrh, 1, 5); }},
      {"constructor with every bound per slice", [&] { return dvar3_array(1, 0, nrh, nrh, nrh, nrh); }},
      {"rows without columns",
       [] {
         dvar3_array a;
         a.allocate(1, 0, 1, 2);
         return a;
       }},
      {"tested vector",
       [&] {
         dvar3_array a;
         a.allocate(1, 0, 1, 2, 1, nrh);  // the empty range is settled first
         return a;
       }},
      {"descriptors",
       [&] {
         return dvar3_array(ad_integer(1), ad_integer(0), index_type(nrh), index_type(nrh), index_type(1),
                            index_type(1));
       }},
  };
  for (const auto& c : empty) {
    const dvar3_array a = c.second();
    // operator! is true for an array without a shape, and the element count has to accept such an
    // array and return 0.
    EXPECT_TRUE(!a) << c.first;
    EXPECT_EQ(size_count(a), 0) << c.first;
  }

  // Without an empty-range test, sh = sl - 1 gives slices 1..0.
  const std::vector<std::pair<const char*, std::function<void(dvar3_array&)>>> no_slices = {
      {"rows per slice", [&](dvar3_array& a) { a.allocate(1, 0, 1, nrh, 1, 5); }},
      {"like an array without slices",
       [&](dvar3_array& a) {
         // The model itself has a shape but no slices. Copying it must give the same state, not an
         // unallocated array.
         dvar3_array model;
         model.allocate(1, 0, 1, nrh, 1, 5);
         a.allocate(model);
       }},
      {"like a constant array without slices", [](dvar3_array& a) { a.allocate(d3_array(1, 0)); }},
  };
  for (const auto& c : no_slices) {
    dvar3_array a;
    c.second(a);
    // Set against the table above: the constructor given (1, 0, 1, nrh, 1, 5) leaves no shape,
    // while allocate() with the same arguments makes one with zero slices. Code that tests with
    // operator! sees a difference; code that loops over slices sees none.
    EXPECT_FALSE(!a) << c.first;
    EXPECT_EQ(a.slicesize(), 0) << c.first;
    EXPECT_EQ(size_count(a), 0) << c.first;
  }
}

TEST_F(Dvar3Array, IndexVectorsOverOtherSlicesEndTheRun) {
  const char* vectors =
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";
  const char* last_columns =
      "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n";
  // Runs 0..2 while the slices are 1..3: the length is right and the position wrong. The vector
  // named on runs 1..3, so in the mixed calls exactly one of the two is at fault.
  const ivector off = ints(0, {1, 1, 1});
  const ivector on = ints(1, {2, 2, 2});
  dvar3_array a;
  EXPECT_FATAL_ENDING(a.allocate(1, 3, off, 2, 1, 2), 1, vectors);
  EXPECT_FATAL_ENDING(a.allocate(1, 3, on, off, 1, 2), 1, vectors);
  // The one call with a lone last-column vector, and the one that reports the shorter text. The
  // lone first-row vector above gets the text that names two vectors.
  EXPECT_FATAL_ENDING(a.allocate(1, 3, 1, 2, 1, off), 1, last_columns);
  EXPECT_FATAL_ENDING(a.allocate(1, 3, 1, 2, on, off), 1, vectors);
  EXPECT_FATAL_ENDING(a.allocate(1, 3, 1, 2, off, on), 1, vectors);
}

TEST_F(Dvar3Array, DescriptorsOverOtherSlicesPrintWhatWasComparedAndEndTheRun) {
  const std::string text =
      "Incompatible array bounds in dvar3_array(int nrl,int nrh,_CONST index_type& nrl,_CONST index_type& "
      "nrh,"
      "_CONST index_type& ncl,_CONST index_type& nch)\n";
  // One element too many for slices 1..3. In the expected output the line "3 4" shows the last
  // slice beside the vector's last index, the pair that disagrees.
  const ivector over_1_to_4 = ints(1, {1, 1, 1, 1});
  EXPECT_FATAL_ENDING(dvar3_array(ad_integer(1), ad_integer(3), index_type(over_1_to_4), index_type(5),
                                  index_type(1), index_type(2)),
                      1, "1 0\n1 1\n3 4\n1 1\n3 1\n" + text);
  // The two-descriptor form leaves out the last pair; here nrh fails.
  dvar3_array a;
  // nrh runs 0..2 against slices 1..3. The closing "1 0" is the first slice beside its first
  // index; the upper bounds are not printed for it.
  EXPECT_FATAL_ENDING(a.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ints(0, {1, 1, 1}))),
                      1, "0 1\n1 1\n3 1\n1 0\n" + text);

  // A single number agrees with every slice range.
  const dvar3_array passes(ad_integer(1), ad_integer(3), index_type(1), index_type(5), index_type(1),
                           index_type(2));
  // The number 5 is the last row in each of the three slices, so no range test can fail.
  EXPECT_EQ(shape(passes), slices(1, {block(1, 5, 1, 2), block(1, 5, 1, 2), block(1, 5, 1, 2)}));
}

TEST_F(Dvar3Array, TheDescriptorConstructorZeroesOnlyInTheSafeBuild) {
  {
    // Fills 18 cells with 7 and releases them just before the real allocation, so that memory used
    // again is unlikely to hold zeros by chance.
    dvar3_array dirty(1, 2, 1, 3, 1, 3);
    dirty = 7.0;
  }
  const grad_stack_entry* before = entries();
  const dvar3_array a(ad_integer(1), ad_integer(2), index_type(1), index_type(3), index_type(1),
                      index_type(3));
#ifdef MORVIL_SAFE_BUILD
  EXPECT_GT(entries(), before);  // the zeroing is recorded
  // Two slices of 3 by 3 cells make the 18 zeros. The values are not checked in the other build,
  // where nothing is written.
  EXPECT_EQ(values(a), std::vector<double>(18, 0.0));
#else
  EXPECT_EQ(entries(), before);
#endif
}

// ---- sharing and views -----------------------------------------------------------

TEST_F(Dvar3Array, CopiesShareTheSlicesAndTheLastHolderFreesThem) {
  const int records_before = row_records_in_use();
  {
    // Held by pointer so that it can be destroyed before its two copies.
    dvar3_array* source = new dvar3_array(1, 2, 1, 2, 1, 3);
    number(*source);
    dvar3_array copy(*source);
    dvar3_array second;
    second.shallow_copy(copy);
    // Holders beyond the first are counted, so three arrays give 2. The deletion lowers it to 1
    // and the deallocation below to 0, which leaves second as the last holder.
    EXPECT_EQ(source->get_shape()->get_ncopies(), 2u);
    value(copy(2, 1, 3)) = -1.0;
    EXPECT_EQ(value((*source)(2, 1, 3)), -1.0);

    delete source;  // only the count drops
    EXPECT_EQ(copy.get_shape()->get_ncopies(), 1u);
    // Two slices of two rows each give four row records, and a drop in the holder count frees none
    // of them.
    EXPECT_EQ(row_records_in_use(), records_before + 4);
    copy.deallocate();  // drops this holder only
    EXPECT_TRUE(!copy);
    EXPECT_EQ(second.get_shape()->get_ncopies(), 0u);
    EXPECT_EQ(values(second),
              (std::vector<double>{111, 112, 113, 121, 122, 123, 211, 212, -1, 221, 222, 223}));
  }
  EXPECT_EQ(row_records_in_use(), records_before);
  const dvar3_array empty;
  // Copying an array without a shape must not touch a holder count, as there is none.
  const dvar3_array empty_copy(empty);
  EXPECT_TRUE(!empty_copy);
}

TEST_F(Dvar3Array, SubSharesTheRowsThroughASliceArrayOfItsOwn) {
  const int records_before = row_records_in_use();
  dvar3_array view;
  {
    dvar3_array a(1, 4, 1, 1, 1, 2);
    number(a);
    // shallow_copy is needed here: plain assignment copies into existing slices, and with an
    // unallocated target it ends the run.
    view.shallow_copy(a.sub(2, 3));
    EXPECT_EQ(view.slicemin(), 2);
    EXPECT_EQ(view.slicemax(), 3);
    EXPECT_NE(view.get_shape(), a.get_shape());
    EXPECT_EQ(view.get_shape()->get_ncopies(), 0u);  // the returned copy is gone
    // Slice 2 exists as a matrix in both slice arrays, with one set of rows between them, so its
    // row array has one holder beyond the first.
    EXPECT_EQ(a(2).get_shape()->get_ncopies(), 1u);  // the view's slice shares the rows
    value(view(3, 1, 2)) = 0.5;
    EXPECT_EQ(value(a(3, 1, 2)), 0.5);
  }
  // Slices 2 and 3 with one row of two cells each; the write made through the view is still there
  // after the source has gone.
  EXPECT_EQ(values(view), (std::vector<double>{211, 212, 311, 0.5}));
  view.deallocate();
  EXPECT_EQ(row_records_in_use(), records_before);
  EXPECT_TRUE(!dvar3_array().sub(1, 2));
}

// ---- assignment ------------------------------------------------------------------

namespace {
// Slices 0..1 of a ragged shape of five rows (one of them empty) whose eight
// cells take x's elements in order, each by a recorded copy.
dvar3_array ragged_from(const dvar_vector& x) {
  // Both the row bounds and the column table start at slice 0, as the array does. The rows hold 2,
  // 0, 1, 3 and 2 cells, so x must supply eight elements from its first index on.
  imatrix nch(0, 1, ints(0, {1, 1}), ints(0, {2, 3}));
  nch(0)(1) = 2;
  nch(0)(2) = 0;
  nch(1)(1) = 1;
  nch(1)(2) = 3;
  nch(1)(3) = 2;
  dvar3_array a(ad_integer(0), ad_integer(1), index_type(1), index_type(ints(0, {2, 3})), index_type(1),
                index_type(nch));
  int n = x.indexmin();
  each_cell(a, [&](const prevariable& cell) {
    // The copy is a second handle on the same cell, not a new variable. Assigning through it is
    // recorded, which links the cell to x(n) for the reverse pass; writing with value() would
    // leave the gradient at zero.
    prevariable target = cell;
    target = x(n++);
  });
  return a;
}
}  // namespace

TEST_F(Dvar3Array, AssignmentPassesEachRowsAdjointsToTheSource) {
  const std::vector<double> p = {0.5, -1.0, 2.0, 1.5, -0.25, 3.0, 0.75, -2.0};
  // f = sum_n w_n t_n^2 over the target's cells; df/dx_n = 2 w_n x_n.
  auto f = [](const dvar_vector& x) {
    dvar3_array source = ragged_from(x);
    dvar3_array target;
    // Assignment does not allocate its target, so the shape has to be taken over first.
    target.allocate(source);
    target = source;
    dvariable s = 0.0;
    // The weights 1, 1.5, 2 and so on differ from cell to cell, so adjoints passed to the wrong
    // cell or row would change the gradient.
    double w = 1.0;
    each_cell(target, [&](const prevariable& t) {
      s += w * t * t;
      w += 0.5;
    });
    return s;
  };
  std::vector<double> formula;
  // For n = 1 the weight is 1.5 and the element -1, which gives 2 * 1.5 * -1 = -3.
  for (std::size_t n = 0; n < p.size(); ++n) formula.push_back(2.0 * (1.0 + 0.5 * n) * p[n]);
  // Run once with elements from 1 and once from -2, so the result can't depend on x starting at a
  // fixed index.
  for (int lb : {1, -2}) expect_gradient_agrees("dvar3 assignment", f, make_point(lb, p), formula, 1e-9);
}

TEST_F(Dvar3Array, AssignmentRecordsOneEntryPerRowAndNothingBetweenHolders) {
  dvar3_array source(0, 1, 1, ints(0, {2, 3}), 1, 2);
  number(source);
  dvar3_array target(0, 1, 1, ints(0, {2, 3}), 1, 2);
  const grad_stack_entry* before = entries();
  target = source;
  // One entry for each of the 2 + 3 rows, although ten cells are copied.
  EXPECT_EQ(entries(), before + 5);
  EXPECT_EQ(values(target), values(source));
  EXPECT_NE(target(1, 3).get_va(), source(1, 3).get_va());

  // The ragged shape has four rows with cells and one empty row.
  dvar_vector x(1, 8);
  x = 1.0;
  const dvar3_array ragged = ragged_from(x);
  dvar3_array ragged_target;
  ragged_target.allocate(ragged);
  before = entries();
  ragged_target = ragged;
  // Four, not five: the row without cells leaves no entry.
  EXPECT_EQ(entries(), before + 4);

  dvar3_array copy(source);
  before = entries();
  // Source and target share one slice array here and in the next line, so there is nothing to
  // copy. An entry for a row assigned to itself would be needless work in the reverse pass.
  source = source;
  source = copy;
  EXPECT_EQ(entries(), before);
}

TEST_F(Dvar3Array, AssignmentFromConstantsOverwritesTheVariables) {
  // The overwritten cells reach nothing: f = sum_n w_n t_n + sum_n x_n^2
  // depends on x only through the second sum.
  auto f = [](const dvar_vector& x) {
    // The cells start out linked to x, so the test has something to cut; cells without a history
    // would pass even if the overwriting failed to clear their adjoints.
    dvar3_array target = ragged_from(x);
    d3_array constants;
    constants.allocate(target);
    constants = 1.5;
    // The reverse pass has to clear the adjoints of the old values here. If they leaked through,
    // the first derivative would be 2 * 0.5 + 1 = 2 instead of 1.
    target = constants;
    dvariable s = 0.0;
    double w = 1.0;
    each_cell(target, [&](const prevariable& t) {
      s += w * t;
      w += 1.0;
    });
    for (int n = x.indexmin(); n <= x.indexmax(); ++n) s += x(n) * x(n);
    return s;
  };
  const std::vector<double> p = {0.5, -1.0, 2.0, 1.5, -0.25, 3.0, 0.75, -2.0};
  std::vector<double> formula;
  for (double v : p) formula.push_back(2.0 * v);
  expect_gradient_agrees("dvar3 from constants", f, make_point(1, p), formula, 1e-9);

  d3_array c(1, 2, 1, 2, 1, 2);
  c.fill_seqadd(1.0, 1.0);
  const grad_stack_entry* before = entries();
  const dvar3_array built(c);
  // One entry per row, two slices of two rows, even though the source is constant: each
  // overwritten row must be known to the reverse pass.
  EXPECT_EQ(entries(), before + 4);
  EXPECT_EQ(values(built), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));

  dvar3_array filled(1, 2, 1, ints(1, {1, 2}), 0, 1);
  filled = 2.5;
  // Rows 1..1 and 1..2 with two columns each make 6 cells.
  EXPECT_EQ(values(filled), std::vector<double>(6, 2.5));
  filled.initialize();
  EXPECT_EQ(values(filled), std::vector<double>(6, 0.0));
  dvar3_array unallocated;
  // Neither zeroing nor filling with a number needs a shape, so both leave an unallocated array as
  // it is. Assigning a whole array to one ends the run, as the next test shows.
  unallocated.initialize();
  unallocated = 1.0;
  EXPECT_TRUE(!unallocated);
}

TEST_F(Dvar3Array, AssignmentBetweenOtherSliceRangesEndsTheRun) {
  // The text names dvar_matrix although three-dimensional arrays are assigned, so it can't be used
  // to tell which level failed.
  const char* text = " Incompatible array bounds in dvar_matrix& operator = (_CONST dvar_vector&)\n";
  dvar3_array three(1, 3, 1, 1, 1, 1);
  dvar3_array four(1, 4, 1, 1, 1, 1);
  dvar3_array unallocated;
  EXPECT_FATAL_ENDING(three = four, 21, text);
  // Three slices on both sides, but numbered 0..2 against 1..3; the bounds must agree, not just
  // the sizes.
  EXPECT_FATAL_ENDING(three = d3_array(0, 2, 1, 1, 1, 1), 21, text);
  // The opposite of dmatrix, where assigning to an empty target makes it share the source.
  EXPECT_FATAL_ENDING(unallocated = three, 21, text);
}

// ---- constants from variables, element count ------------------------------------------

TEST_F(Dvar3Array, ValueCopiesTheShapeAndValuesWithoutRecording) {
  const ragged_descriptors d;
  dvar3_array a(ad_integer(1), ad_integer(2), index_type(1), index_type(d.nrh), index_type(1),
                index_type(d.nch));
  number(a);
  const grad_stack_entry* before = entries();
  // The result has storage of its own and no link to the gradient stack, so nothing computed from
  // it passes a derivative back to a.
  const d3_array v = value(a);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(shape(v), d.expected());
  // The last cell of the ragged shape, slice 2, row 3, column 2; a wrong offset in an earlier row
  // would show here.
  EXPECT_EQ(v(2, 3, 2), 232.0);
  EXPECT_EQ(v(1, 1, 1), 111.0);
  EXPECT_TRUE(!value(dvar3_array()));
}

TEST_F(Dvar3Array, SizeCountAddsTheAllocatedRowsOfEverySlice) {
  const ragged_descriptors d;
  const dvar3_array a(ad_integer(1), ad_integer(2), index_type(1), index_type(d.nrh), index_type(1),
                      index_type(d.nch));
  // The rows add up as 2 + 0 in slice 1 and 1 + 3 + 2 in slice 2.
  EXPECT_EQ(size_count(a), 8);
  EXPECT_EQ(size_count(dvar3_array()), 0);
  // Two slices exist here, but neither has rows, so this is a different path from the unallocated
  // array above.
  EXPECT_EQ(size_count(dvar3_array(1, 2)), 0);
}

// ---- the safe build's tested access -------------------------------------------------------

#ifdef MORVIL_SAFE_BUILD
TEST_F(Dvar3Array, SliceIndicesOutsideTheRangeEndTheRun) {
  dvar3_array a(1, 3, 1, 2, 1, 4);
  // A const view of the same array, to reach the const overloads, which carry bound tests of their
  // own.
  const dvar3_array& c = a;
  // One text serves both a(i) and a[i]: it says "row index" and operator[] even when a slice is
  // chosen with parentheses.
  const char* slice_low = "matrix bound exceeded -- row index too low in dvar3_array::operator[]value was";
  const char* slice_high = "matrix bound exceeded -- row index too high in dvar3_array::operator[]value was";
  EXPECT_FATAL_ENDING(a(4), 22, std::string(slice_high) + "4");
  EXPECT_FATAL_ENDING(a[0], 21, std::string(slice_low) + "0");
  EXPECT_FATAL_ENDING(c[4], 22, std::string(slice_high) + "4");
  EXPECT_FATAL_ENDING(a[-1], 21, std::string(slice_low) + "-1");

  // The two- and three-index forms report the slice in other words, add the bound that was broken,
  // and end with status 1 for both directions instead of 21 and 22.
  const std::string two = "array bound exceeded -- slice index too ";
  EXPECT_FATAL_ENDING(a(0, 1), 1,
                      two + "low in dvar3_array::operator(int,int)\n mimumum bound is 1  you have 0\n");
  EXPECT_FATAL_ENDING(c(4, 1), 1,
                      two + "high in dvar3_array::operator(int,int)\n maximum bound is 3  you have 4\n");
  EXPECT_FATAL_ENDING(a(0, 1, 1), 1,
                      two + "low in dvar3_array::operator(int,int,int)\n mimumum bound is 1  you have 0\n");
  EXPECT_FATAL_ENDING(c(5, 1, 1), 1,
                      two + "high in dvar3_array::operator(int,int,int)\n maximum bound is 3  you have 5\n");

  // Inside the slice range the slice's own tested access takes over.
  EXPECT_FATAL_ENDING(a(1, 3), 22,
                      "matrix bound exceeded -- row index too high in dvar_matrix::operator()value was3");
  // Slice 1 and row 1 exist, so the failure is column 5 against 1..4. This level ends with status
  // 1, while the row failure just above ends with 22.
  EXPECT_FATAL_ENDING(a(1, 1, 5), 1,
                      "array bound exceeded -- index too high in dvar_matrix::operator(int,int)");

  dvar3_array unallocated;
  // The missing shape is reported before any range test, so the text doesn't speak of a bound.
  // Without that order the index would be compared with bounds the array doesn't have.
  EXPECT_FATAL_ENDING(unallocated(1), 21, "trying to access an unallocated object\n");
  EXPECT_FATAL_ENDING(unallocated(1, 1, 1), 21, "trying to access an unallocated object\n");
}
#endif
