// Double 3-dimensional arrays: every ragged allocation form checked at every
// level, the index vectors each form tests, copies that outlive their source,
// views that write through, a deallocate that drops only its own holder,
// assignment, fills and sums, the saved position and values, and the access
// reports of the safe build.
#include <fvar.hpp>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// The upper bound follows from the number of values: ints(1, {0, 1, 2}) spans 1..3, and ints(0,
// {1, 1, 1}) spans 0..2.
ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// An integer matrix over rows lo.. whose row i runs over lows(i)..highs(i)
// and holds value(i, j) at column j.
imatrix int_matrix(const ivector& lows, const ivector& highs, std::function<int(int, int)> value) {
  // Rows may differ in both ends, so the loops below ask each row for its own bounds instead of
  // using one column range.
  imatrix m(lows.indexmin(), lows.indexmax(), lows, highs);
  for (int i = m.rowmin(); i <= m.rowmax(); ++i)
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) m(i)(j) = value(i, j);
  return m;
}

// Element (i, j, k) holds 100 * i + 10 * j + k.
void number(d3_array& a) {
  // The bounds are read from the array at each level, so ragged shapes are walked correctly and
  // slices without rows are passed over. Element (2, 1, 3) gets 213.
  for (int i = a.slicemin(); i <= a.slicemax(); ++i)
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j)
      for (int k = a(i, j).indexmin(); k <= a(i, j).indexmax(); ++k) a(i, j, k) = 100 * i + 10 * j + k;
}

void expect_numbered(const d3_array& a) {
  for (int i = a.slicemin(); i <= a.slicemax(); ++i)
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j)
      for (int k = a(i, j).indexmin(); k <= a(i, j).indexmax(); ++k)
        EXPECT_EQ(a(i, j, k), 100 * i + 10 * j + k) << i << ", " << j << ", " << k;
}

// Row blocks in use: every allocated row holds one record of this pool.
int row_records_in_use() { return vector_shapex::xpool->num_allocated; }

struct Range {
  int min, max;
};
using SliceRows = std::function<Range(int i)>;
using RowColumns = std::function<Range(int i, int j)>;

// Slices 1..3 with the given rows and columns at every level.
void expect_shape(const d3_array& a, SliceRows rows, RowColumns columns) {
  // A failed ASSERT leaves this function at once, so that rows and columns are not indexed with
  // bounds that were just found wrong. It does not end the calling test.
  ASSERT_FALSE(!a);
  ASSERT_EQ(a.slicemin(), 1);
  ASSERT_EQ(a.slicemax(), 3);
  // The slices 1..3 are fixed here, so each entry in ragged_cases has to allocate exactly that
  // range.
  for (int i = 1; i <= 3; ++i) {
    const Range r = rows(i);
    ASSERT_EQ(a(i).rowmin(), r.min) << "slice " << i;
    ASSERT_EQ(a(i).rowmax(), r.max) << "slice " << i;
    for (int j = r.min; j <= r.max; ++j) {
      const Range c = columns(i, j);
      EXPECT_EQ(a(i)(j).indexmin(), c.min) << "slice " << i << " row " << j;
      EXPECT_EQ(a(i)(j).indexmax(), c.max) << "slice " << i << " row " << j;
    }
  }
}

// The bounds every ragged case draws from, indexed by slice 1..3.
struct Bounds {
  // Members are initialized in the order they are declared. The row bounds must stay above the
  // matrices, which read nrl and nrh while they are built.
  ivector nrl = ints(1, {0, 1, 2});
  ivector nrh = ints(1, {2, 3, 4});
  ivector ncl = ints(1, {1, 2, 3});
  ivector nch = ints(1, {5, 6, 7});
  // Row i of these spans 1..nrh(i), or nrl(i)..nrh(i); its entries give
  // columns that differ from row to row.
  imatrix nch_from_one = int_matrix(ints(1, {1, 1, 1}), nrh, [](int i, int j) { return i + j; });
  // Row 2 spans 1..3 and holds -1, 0, 1 here and 4, 6, 8 in nch_ragged. Row (2, 1) of an array
  // allocated from the pair therefore has the columns -1..4.
  imatrix ncl_ragged = int_matrix(nrl, nrh, [](int i, int j) { return j - i; });
  imatrix nch_ragged = int_matrix(nrl, nrh, [](int i, int j) { return 2 * j + i; });
};

struct RaggedCase {
  const char* form;
  // The expected bounds in rows and columns are written out apart from this call, so they do not
  // repeat whatever the allocation does. Bounds come in as an argument, so the table itself holds
  // no index vectors.
  std::function<void(d3_array&, const Bounds&)> allocate;
  std::function<Range(const Bounds&, int)> rows;
  std::function<Range(const Bounds&, int, int)> columns;
};

const std::vector<RaggedCase>& ragged_cases() {
  // The table is built once, on the first call, and the reference returned stays valid afterwards.
  static const std::vector<RaggedCase> cases = {
      {"int rows, vector nrh and nch",
       [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, b.nrh, 1, b.nch); },
       [](const Bounds& b, int i) { return Range{1, b.nrh(i)}; },
       [](const Bounds& b, int i, int) { return Range{1, b.nch(i)}; }},
      {"int rows, vector ncl and nch",
       [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, 2, b.ncl, b.nch); },
       [](const Bounds&, int) { return Range{1, 2}; },
       [](const Bounds& b, int i, int) { return Range{b.ncl(i), b.nch(i)}; }},
      {"vector nrh", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, b.nrh, 1, 5); },
       [](const Bounds& b, int i) { return Range{1, b.nrh(i)}; },
       [](const Bounds&, int, int) { return Range{1, 5}; }},
      {"vector ncl", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, 2, b.ncl, 9); },
       [](const Bounds&, int) { return Range{1, 2}; },
       [](const Bounds& b, int i, int) { return Range{b.ncl(i), 9}; }},
      {"vector nch", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, 2, 0, b.nch); },
       [](const Bounds&, int) { return Range{1, 2}; },
       [](const Bounds& b, int i, int) { return Range{0, b.nch(i)}; }},
      {"vector nrl", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, b.nrl, 4, 1, 2); },
       [](const Bounds& b, int i) { return Range{b.nrl(i), 4}; },
       [](const Bounds&, int, int) { return Range{1, 2}; }},
      {"vector nrl and nrh", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, b.nrl, b.nrh, 2, 3); },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds&, int, int) { return Range{2, 3}; }},
      {"four vectors", [](d3_array& a, const Bounds& b) { a.allocate(1, 3, b.nrl, b.nrh, b.ncl, b.nch); },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds& b, int i, int) { return Range{b.ncl(i), b.nch(i)}; }},
      {"vector nrh, matrix nch",
       [](d3_array& a, const Bounds& b) { a.allocate(1, 3, 1, b.nrh, 1, b.nch_from_one); },
       [](const Bounds& b, int i) { return Range{1, b.nrh(i)}; },
       [](const Bounds&, int i, int j) { return Range{1, i + j}; }},
      {"vectors nrl and nrh, matrix nch",
       [](d3_array& a, const Bounds& b) { a.allocate(1, 3, b.nrl, b.nrh, -1, b.nch_ragged); },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds&, int i, int j) { return Range{-1, 2 * j + i}; }},
      {"vectors nrl and nrh, matrices ncl and nch",
       [](d3_array& a, const Bounds& b) { a.allocate(1, 3, b.nrl, b.nrh, b.ncl_ragged, b.nch_ragged); },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds&, int i, int j) { return Range{j - i, 2 * j + i}; }},
      {"six descriptors",
       [](d3_array& a, const Bounds& b) {
         // An index_type can wrap a single number, a vector with one entry per slice or a matrix
         // with one entry per row. This case mixes all three.
         a.allocate(ad_integer(1), ad_integer(3), index_type(b.nrl), index_type(b.nrh), index_type(-2),
                    index_type(b.nch_ragged));
       },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds&, int i, int j) { return Range{-2, 2 * j + i}; }},
      {"like a ragged model",
       [](d3_array& a, const Bounds& b) {
         // The model is destroyed when the function returns, so the bounds checked later must
         // belong to the new array and not to the model.
         const d3_array model(1, 3, b.nrl, b.nrh, b.ncl_ragged, b.nch_ragged);
         a.allocate(model);
       },
       [](const Bounds& b, int i) { return Range{b.nrl(i), b.nrh(i)}; },
       [](const Bounds&, int i, int j) { return Range{j - i, 2 * j + i}; }},
  };
  return cases;
}

class RaggedD3Allocation : public ::testing::TestWithParam<RaggedCase> {};

}  // namespace

TEST_P(RaggedD3Allocation, GivesEverySliceAndRowItsOwnBounds) {
  const Bounds b;
  const RaggedCase& c = GetParam();
  d3_array a;
  c.allocate(a, b);
  expect_shape(
      a, [&](int i) { return c.rows(b, i); }, [&](int i, int j) { return c.columns(b, i, j); });
  // Every element exists and holds what was written there.
  number(a);
  // All elements are written before the first is read back, so rows that overlapped in storage
  // would show as overwritten values.
  expect_numbered(a);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, RaggedD3Allocation, ::testing::ValuesIn(ragged_cases()),
                         [](const ::testing::TestParamInfo<RaggedCase>& info) {
                           // Test names may hold letters and digits only here, so blanks and
                           // commas are dropped: "vector nrh" becomes vectornrh. Two forms that
                           // differ only in punctuation would clash.
                           std::string name;
                           for (const char* p = info.param.form; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(D3Array, RectangularAllocationAnswersItsBounds) {
  d3_array a(1, 3, 1, 2, 1, 4);
  EXPECT_EQ(a.slicesize(), 3);
  EXPECT_EQ(a.indexmin(), 1);
  EXPECT_EQ(a.indexmax(), 3);
  EXPECT_EQ(a.rowmin(), 1);
  EXPECT_EQ(a.rowmax(), 2);
  EXPECT_EQ(a.rowsize(), 2);
  EXPECT_EQ(a.colmin(), 1);
  EXPECT_EQ(a.colmax(), 4);
  EXPECT_EQ(a.colsize(), 4);
  a(3, 2, 4) = 7.5;
  EXPECT_EQ(a.elem(3).elem(2).elem(4), 7.5);
  EXPECT_EQ(a[3][2][4], 7.5);
}

TEST(D3Array, BoundQueriesReadTheFirstRowOfTheFirstSlice) {
  const ivector nrh = ints(2, {1, 3});
  // Row (2, 0) ends at column 20 and row (3, 3) at 33. The queries below must answer 20, so they
  // do not look for the widest row.
  const imatrix nch = int_matrix(ints(2, {0, 0}), nrh, [](int i, int j) { return i * 10 + j; });
  const d3_array a(2, 3, 0, nrh, 1, nch);
  EXPECT_EQ(a.slicemin(), 2);
  EXPECT_EQ(a.rowmin(), 0);
  EXPECT_EQ(a.rowmax(), 1);
  EXPECT_EQ(a.colmin(), 1);
  EXPECT_EQ(a.colmax(), 20);
  EXPECT_EQ(a.colsize(), 20);
}

TEST(D3Array, EmptySliceRangeIsAllocatedWithoutSlices) {
  const d3_array a(1, 0, 1, 2, 1, 2);
  EXPECT_FALSE(!a);
  EXPECT_EQ(a.slicesize(), 0);
  EXPECT_EQ(sum(a), 0.0);
}

TEST(D3Array, SlicesWithoutRowsOrColumnsStayEmpty) {
  // The pool may already have records in use, so the test compares with this count and not with
  // zero.
  const int before = row_records_in_use();
  {
    const d3_array slices_only(1, 2);
    EXPECT_EQ(slices_only.slicesize(), 2);
    EXPECT_TRUE(!slices_only(1).get_shape());

    const d3_array_position p(-1, 1);
    const d3_array from_position(p);
    EXPECT_EQ(from_position.slicemin(), -1);
    EXPECT_EQ(from_position.slicemax(), 1);
    EXPECT_TRUE(!from_position(0).get_shape());

    d3_array rows_only;
    rows_only.allocate(1, 3, 2, 4);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(rows_only(i).rowmin(), 2);
      EXPECT_EQ(rows_only(i).rowmax(), 4);
      EXPECT_FALSE(rows_only(i)(3).allocated());
    }

    d3_array described_rows;
    // The lower row bound comes from the vector and the upper one is the same for all, so slice i
    // has the rows i - 1..5.
    described_rows.allocate(1, 3, index_type(ints(1, {0, 1, 2})), index_type(5));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(described_rows(i).rowmin(), i - 1);
      EXPECT_EQ(described_rows(i).rowmax(), 5);
      EXPECT_FALSE(described_rows(i)(5).allocated());
    }
  }
  // The arrays above have been destroyed by now, so an equal count shows that none of them left a
  // row record behind.
  EXPECT_EQ(row_records_in_use(), before) << "rows without columns hold no blocks";
}

TEST(D3Array, SixDescriptorFormLeavesAnEmptyRangeUnallocated) {
  // An empty range makes this form return without storage, whereas the form with plain integers
  // gives an allocated array without slices. The vector over 0..0 does not fit either, yet it is
  // not reported.
  const d3_array a(ad_integer(2), ad_integer(1), index_type(ints(0, {1})), index_type(3), index_type(1),
                   index_type(2));
  EXPECT_TRUE(!a);
}

TEST(D3Array, AllocationLikeAnUnallocatedModelIsUnallocated) {
  d3_array a;
  a.allocate(d3_array());
  EXPECT_TRUE(!a);
}

TEST(D3ArrayDeathTest, TestedIndexVectorsMustSpanTheSliceRange) {
  const char* const vector_text =
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";
  // The forms with one number for the first column and a matrix for the last one give this text;
  // the other forms tested here give the one above.
  const char* const matrix_text = "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n";
  // This vector has as many entries as there are slices, so a test of length alone would let it
  // through; its bounds have to be compared.
  const ivector off = ints(0, {1, 1, 1});  // over 0..2, not 1..3
  const ivector good = ints(1, {2, 2, 2});
  const imatrix nch(1, 3, 1, 2);
  d3_array a;
  EXPECT_FATAL(a.allocate(1, 3, off, 2, 1, 2), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, 1, off, 1, 2), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, 1, 2, off, 2), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, 1, 2, 1, off), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, good, off, 1, 2), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, off, good, off, good), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, good, off, nch, nch), 1, vector_text);
  EXPECT_FATAL(a.allocate(1, 3, 1, off, 1, nch), 1, matrix_text);
  EXPECT_FATAL(a.allocate(1, 3, off, good, 1, nch), 1, matrix_text);
  // The same vector over the slice range is accepted.
  a.allocate(1, 3, ints(1, {0, 1, 2}), 2, 1, 2);
  EXPECT_EQ(a(3).rowmin(), 2);
}

TEST(D3ArrayDeathTest, DescriptorsWithOtherBoundsThanTheSlicesStop) {
  d3_array a;
  // Here the vector has the right length but starts at 0. The second call passes one that starts
  // at 1 and ends a slice too early.
  EXPECT_FATAL(a.allocate(ad_integer(1), ad_integer(3), index_type(ints(0, {1, 1, 1})), index_type(2),
                          index_type(1), index_type(2)),
               1, "Incompatible array bounds in d3_array(");
  EXPECT_FATAL(a.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ints(1, {1, 1})),
                          index_type(1), index_type(2)),
               1, "Incompatible array bounds in d3_array(");
}

#ifdef MORVIL_SAFE_BUILD
TEST(D3ArrayDeathTest, UntestedVectorsStopAtTheirOwnAccess) {
  d3_array a;
  // These forms do not compare bounds beforehand. The row vector ends at 2, so the report comes
  // from the vector itself when slice 3 is reached; in the second call the vector starts at 2 and
  // slice 1 is too low.
  EXPECT_FATAL(a.allocate(1, 3, 1, ints(1, {1, 2}), 1, ints(1, {1, 2, 3})), 1,
               "index too high in ivector::operator()");
  EXPECT_FATAL(a.allocate(1, 3, 1, 2, ints(2, {1, 1}), ints(1, {1, 2, 3})), 1,
               "index too low in ivector::operator()");
}
#endif

TEST(D3Array, CopyOutlivesTheArrayItWasMadeFrom) {
  const int before = row_records_in_use();
  // Holding the original through a pointer lets the test destroy it midway, while the copy is
  // still in use.
  auto original = std::make_unique<d3_array>(1, 2, 1, 2, 1, 3);
  number(*original);
  d3_array copy(*original);
  EXPECT_EQ(copy.get_shape(), original->get_shape());
  // The counter ncopies counts the holders beyond the first, so it is 1 with two holders and goes
  // back to 0 when one of them is left.
  EXPECT_EQ(copy.get_shape()->ncopies, 1u);
  copy(2, 1, 3) = -1.0;
  EXPECT_EQ((*original)(2, 1, 3), -1.0) << "the copy shares the values";
  (*original)(2, 1, 3) = 213.0;
  original.reset();
  EXPECT_EQ(copy.get_shape()->ncopies, 0u);
  expect_numbered(copy);
  // Two slices of two rows each hold four records, and all four must still be there for the
  // remaining holder.
  EXPECT_EQ(row_records_in_use(), before + 4);
  copy.deallocate();
  EXPECT_TRUE(!copy);
  EXPECT_EQ(row_records_in_use(), before) << "the last holder frees the rows";
}

TEST(D3Array, CopyOfAnEmptyArrayIsEmpty) {
  const d3_array empty;
  const d3_array copy(empty);
  EXPECT_TRUE(!copy);
  EXPECT_EQ(copy.get_shape(), nullptr);
}

// With other holders, deallocate gives up this holder only: the others keep
// valid storage, and the last one still frees it.
TEST(D3Array, DeallocateOfASharedArrayDropsOnlyThisHolder) {
  const int before = row_records_in_use();
  d3_array a(1, 2, 0, 1, 1, 2);
  number(a);
  d3_array b(a);
  d3_array c;
  // shallow_copy joins the holders just as the copy constructor does, so the count reaches 2 with
  // a, b and c.
  c.shallow_copy(a);
  EXPECT_EQ(a.get_shape()->ncopies, 2u);
  a.deallocate();
  EXPECT_TRUE(!a);
  // Each deallocate lowers the count by one and empties its own object. The values are checked
  // again after each step, since early freeing would show there.
  EXPECT_EQ(b.get_shape()->ncopies, 1u);
  expect_numbered(b);
  b.deallocate();
  EXPECT_TRUE(!b);
  EXPECT_EQ(c.get_shape()->ncopies, 0u);
  expect_numbered(c);
  EXPECT_EQ(row_records_in_use(), before + 4);
  c.deallocate();
  EXPECT_EQ(row_records_in_use(), before);
  c.deallocate();  // an empty array: nothing happens
  EXPECT_TRUE(!c);
}

TEST(D3Array, SubViewSharesTheRowsOfItsSlices) {
  const int before = row_records_in_use();
  auto full = std::make_unique<d3_array>(1, 4, 1, 2, 1, 2);
  number(*full);
  // The view gets a slice array of its own, whose slices share their rows with the full array.
  // This is why the shapes differ while writes pass both ways.
  d3_array view = full->sub(2, 3);
  EXPECT_EQ(view.slicemin(), 2);
  EXPECT_EQ(view.slicemax(), 3);
  EXPECT_NE(view.get_shape(), full->get_shape());
  EXPECT_EQ(view.get_shape()->ncopies, 0u) << "the caller's view is the only holder of its slice array";
  view(3, 2, 1) = -5.0;
  EXPECT_EQ((*full)(3, 2, 1), -5.0);
  (*full)(2, 1, 2) = 0.25;
  EXPECT_EQ(view(2, 1, 2), 0.25);
  (*full)(3, 2, 1) = 321.0;
  (*full)(2, 1, 2) = 212.0;
  // The two writes before this put back the numbering, so expect_numbered can be used on what is
  // left. Only slices 2 and 3 are still held by the view.
  full.reset();
  expect_numbered(view);  // the rows live on with the view
  view.deallocate();
  EXPECT_EQ(row_records_in_use(), before);
}

TEST(D3Array, SubViewOfAnUnallocatedArrayIsUnallocatedAndAnEmptyViewIsAllocated) {
  const d3_array empty;
  EXPECT_TRUE(!empty.sub(1, 2));
  const d3_array full(1, 4, 1, 2, 1, 2);
  // The range 3..2 gives an allocated view without slices, unlike the view of an unallocated array
  // above, which stays unallocated.
  const d3_array none = full.sub(3, 2);
  EXPECT_FALSE(!none);
  EXPECT_EQ(none.slicesize(), 0);
}

TEST(D3Array, AssignmentCopiesValuesBetweenDistinctArrays) {
  d3_array a(1, 2, 1, 2, 1, 3);
  d3_array b(1, 2, 1, 2, 1, 3);
  number(b);
  a = b;
  expect_numbered(a);
  b(1, 1, 1) = 0.0;
  EXPECT_EQ(a(1, 1, 1), 111.0) << "the values were copied, not shared";
  EXPECT_NE(a.get_shape(), b.get_shape());

  a = a;
  expect_numbered(a);
  // This copy uses the same slice array as a, so source and target of the next assignment are one
  // set of values, just as in the self-assignment above.
  d3_array shared(a);
  a = shared;  // one slice array: nothing to copy
  expect_numbered(a);
}

TEST(D3Array, AssignmentIntoEmptySlicesSharesTheSourceRows) {
  // The target has slices but no rows to copy into. Each slice therefore becomes another holder of
  // the source's rows, and a later write to the source shows in the target.
  d3_array target(1, 2);
  d3_array source(1, 2, 1, 2, 1, 2);
  number(source);
  target = source;
  expect_numbered(target);
  source(2, 2, 2) = -1.0;
  EXPECT_EQ(target(2, 2, 2), -1.0);
}

TEST(D3ArrayDeathTest, AssignmentBetweenDifferentSliceRangesStops) {
  d3_array a(1, 3, 1, 2, 1, 2);
  const d3_array b(1, 4, 1, 2, 1, 2);
  EXPECT_FATAL(a = b, 21, " Incompatible array bounds in d3_array& operator = (_CONST d3_array&)\n");
}

TEST(D3Array, ScalarAssignmentAndInitializeReachEveryElement) {
  const Bounds bounds;
  d3_array a(1, 3, bounds.nrl, bounds.nrh, bounds.ncl_ragged, bounds.nch_ragged);
  a = 2.5;
  // Row (i, j) has j + 2i + 1 columns, which makes 12, 21 and 30 elements in the three slices. The
  // sum is 2.5 * 63 = 157.5, which a double holds exactly.
  double count = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = a(i).rowmin(); j <= a(i).rowmax(); ++j) count += a(i, j).size();
  EXPECT_EQ(sum(a), 2.5 * count);
  a.initialize();
  EXPECT_EQ(sum(a), 0.0);
  d3_array empty;
  // On an unallocated array both the zeroing and the scalar assignment do nothing; neither may
  // allocate storage.
  empty.initialize();
  empty = 1.0;
  EXPECT_TRUE(!empty);
}

TEST(D3Array, FillSeqaddRunsInIndexOrderAndReturnsTheNextValue) {
  d3_array a(1, 2, 1, 2, 1, 2);
  // Eight elements take the values 1 to 8, so the value returned is 9, the start for whatever
  // continues the sequence.
  EXPECT_EQ(a.fill_seqadd(1, 1), 9.0);
  double expected = 1;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(a(i, j, k), expected++);
  EXPECT_EQ(sum(a), 36.0);

  // Ragged slices continue the sequence where the last one stopped.
  d3_array ragged(1, 2, 1, ints(1, {1, 2}), 0, ints(1, {0, 2}));
  // Slice 1 has one element and slice 2 has two rows of three, seven in all. The last element is
  // 0.5 - 0.25 * 6 = -1 and the value returned is -1.25, both exact in binary.
  EXPECT_EQ(ragged.fill_seqadd(0.5, -0.25), 0.5 - 0.25 * 7);
  EXPECT_EQ(ragged(2, 2, 2), 0.5 - 0.25 * 6);

  d3_array none(1, 0);
  EXPECT_EQ(none.fill_seqadd(4, 1), 4.0);
  EXPECT_EQ(d3_array().fill_seqadd(4, 1), 4.0);
}

TEST(D3Array, SumAddsTheSlicesInOrder) {
  d3_array a(0, 2, 1, 1, 1, 2);
  number(a);
  EXPECT_EQ(sum(a), (11 + 12) + (111 + 112) + (211 + 212));
  EXPECT_EQ(sum(d3_array()), 0.0);
}

// ---- saved position and values ------------------------------------------

namespace {

// Seeking by zero from the current place reports the position without moving it. Blocks that have
// left the buffer are counted here, and stack_top gives what is still in memory.
long spill_file_position() { return static_cast<long>(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR)); }
unsigned int stack_top() { return gradient_structure::fp->offset; }

// With a buffer large enough and with one so small that the saved items
// cross spilled blocks.
class SavedD3Array : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    // The buffer size must be set before the engine is created, because the engine's buffer is
    // what the test parameter is meant to vary.
    gradient_structure::set_CMPDIF_BUFFER_SIZE(GetParam());
    engine = std::make_unique<gradient_structure>();
  }
  std::unique_ptr<gradient_structure> engine;
};

}  // namespace

TEST_P(SavedD3Array, PositionIsTheSliceRangeInEightBytes) {
  const d3_array a(-2, 5, 1, 1, 1, 1);
  save_int_value(77);
  // Adding the file position to the buffer offset gives the depth of the saved data, wherever the
  // bytes are held at the moment.
  const unsigned int below = stack_top() + static_cast<unsigned int>(spill_file_position());
  a.save_d3_array_position();
  EXPECT_EQ(stack_top() + spill_file_position() - below, 2 * sizeof(int));
  const d3_array_position p = restore_d3_array_position();
  EXPECT_EQ(p.indexmin(), -2);
  EXPECT_EQ(p.indexmax(), 5);
  // The value 77 was saved first and lies under the position. It comes back intact only if the
  // restore took exactly the two integers that were saved.
  EXPECT_EQ(restore_int_value(), 77) << "the position popped exactly what it pushed";
}

TEST_P(SavedD3Array, ValuesComeBackIntoAnArrayOfTheSavedShape) {
  const Bounds b;
  d3_array a(1, 3, b.nrl, b.nrh, b.ncl_ragged, b.nch_ragged);
  number(a);
  save_double_value(0.5);
  // Saved items come back in reverse order. The values go in before the position so that the
  // position is restored first, as the restore of the values needs it.
  a.save_d3_array_value();
  a.save_d3_array_position();
  if (GetParam() < 1000) {
    EXPECT_GT(spill_file_position(), 0) << "the items crossed into spilled blocks";
  }
  // The saved values stand for the array as it was.
  a.initialize();

  const d3_array_position p = restore_d3_array_position();
  const d3_array r = restore_d3_array_value(p);
  EXPECT_EQ(restore_double_value(), 0.5);
  // An empty buffer and a file position of zero together show that the restores took back
  // everything, spilled blocks included.
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(spill_file_position(), 0);

  expect_shape(
      r, [&](int i) { return Range{b.nrl(i), b.nrh(i)}; }, [](int i, int j) { return Range{j - i, 2 * j + i}; });
  expect_numbered(r);
  EXPECT_EQ(r.get_shape()->ncopies, 0u);
  EXPECT_NE(r(2).get_shape(), a(2).get_shape()) << "the restored slices own new rows";
}

TEST_P(SavedD3Array, SlicesWithoutRowsComeBackEmpty) {
  d3_array a(1, 2);
  a.save_d3_array_value();
  a.save_d3_array_position();
  // The inner restore runs first because its result is the argument of the outer one, which gives
  // the order the saves require.
  const d3_array r = restore_d3_array_value(restore_d3_array_position());
  EXPECT_EQ(r.slicemin(), 1);
  EXPECT_EQ(r.slicemax(), 2);
  EXPECT_EQ(r(1).rowsize(), 0);
  EXPECT_EQ(r(2).rowsize(), 0);
  EXPECT_EQ(stack_top(), 0u);
}

TEST_P(SavedD3Array, NothingIsKeptWhileRecordingIsOff) {
  d3_array a(1, 2, 1, 2, 1, 2);
  number(a);
  // With this flag set both saves return without pushing anything, so no restore may follow them:
  // there would be nothing to take back.
  gradient_structure::no_derivatives = 1;
  a.save_d3_array_value();
  a.save_d3_array_position();
  EXPECT_EQ(stack_top(), 0u);
  EXPECT_EQ(spill_file_position(), 0);
}

// The array in the value test holds 63 doubles, or 504 bytes. It fits easily in the first buffer
// and has to spill from one of 40 bytes.
INSTANTIATE_TEST_SUITE_P(Buffers, SavedD3Array, ::testing::Values(1400000L, 40L));

#ifdef MORVIL_SAFE_BUILD
TEST(D3ArrayDeathTest, SafeBuildTestsTheSliceIndex) {
  d3_array a(1, 3, 1, 2, 1, 2);
  const d3_array& ca = a;
  // The forms with one index end with 22 for too high and 21 for too low and give the value. The
  // forms with two or three indices end with 1 in both directions.
  EXPECT_FATAL_ENDING(a(4), 22, "matrix bound exceeded -- row index too high in 3d_array::operator[]value was4");
  EXPECT_FATAL_ENDING(a(0), 21, "matrix bound exceeded -- row index too low in 3d_array::operator[]value was0");
  EXPECT_FATAL_ENDING(a[0], 21, "matrix bound exceeded -- row index too low in 3d_array::operator[]value was0");
  EXPECT_FATAL_ENDING(ca[4], 22, "matrix bound exceeded -- row index too high in 3d_array::operator[]value was4");
  EXPECT_FATAL_ENDING(a(0, 1), 1, "array bound exceeded -- slice index too low in d3_array::operator(int,int)");
  EXPECT_FATAL_ENDING(ca(4, 1), 1, "array bound exceeded -- slice index too high in d3_array::operator(int,int)");
  EXPECT_FATAL_ENDING(a(0, 1, 1), 1, "array bound exceeded -- slice index too low in d3_array::operator(int,int)");
  EXPECT_FATAL_ENDING(ca(4, 1, 1), 1,
                      "array bound exceeded -- slice index too high in d3_array::operator(int,int)");
  // Row and column indices are the slice's own to test.
  EXPECT_FATAL(a(1, 3), 22, "row index too high in dmatrix::operator()");
  EXPECT_FATAL(ca(1, 1, 0), 21, "column index too low in dmatrix::operator()");
  // An unallocated array has no slices, so index 1 is reported as too high.
  EXPECT_FATAL(d3_array()[1], 22, "row index too high in 3d_array::operator[]value was1");
}
#endif
