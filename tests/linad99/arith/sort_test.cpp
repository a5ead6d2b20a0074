// Sorting of constant vectors and matrices: values and permutations at
// several index origins, the fixed order of equal keys, sorted, reversed and
// constant input, a vector of millions of elements, rows sorted by a column,
// and the stack and size reports.
#include <fvar.hpp>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"
#include "integer_values.hpp"

namespace {

// n distinct values in an order fixed by seed.
std::vector<int> shuffled_distinct(int n, unsigned seed) {
  std::vector<int> values(static_cast<std::size_t>(n));
  std::iota(values.begin(), values.end(), 0);
  std::shuffle(values.begin(), values.end(), std::mt19937(seed));
  return values;
}

template <class Vector>
Vector vector_from(int lb, const std::vector<int>& values) {
  Vector v(lb, lb + static_cast<int>(values.size()) - 1);
  for (std::size_t k = 0; k < values.size(); ++k) v.elem(lb + static_cast<int>(k)) = values[k];
  return v;
}

// sorted is ascending over v's range, and index over that range is a
// permutation of it that picks sorted's values out of v. The first position
// that breaks this is reported (checked without an assertion per element, so
// that millions of elements stay quick).
template <class Vector>
void expect_sorted_permutation(const Vector& v, const Vector& sorted, const ivector& index) {
  ASSERT_EQ(sorted.indexmin(), v.indexmin());
  ASSERT_EQ(sorted.indexmax(), v.indexmax());
  ASSERT_EQ(index.indexmin(), v.indexmin());
  ASSERT_EQ(index.indexmax(), v.indexmax());
  std::vector<bool> seen(static_cast<std::size_t>(v.size()), false);
  for (int k = v.indexmin(); k <= v.indexmax(); ++k) {
    const int from = index.elem(k);
    const bool in_range = from >= v.indexmin() && from <= v.indexmax();
    const bool fresh = in_range && !seen[static_cast<std::size_t>(from - v.indexmin())];
    const bool picks = fresh && sorted.elem(k) == v.elem(from);
    const bool ascending = k == v.indexmin() || sorted.elem(k - 1) <= sorted.elem(k);
    if (!(picks && ascending)) {
      FAIL() << "at position " << k << ": index " << from << (in_range ? "" : " out of range")
             << (in_range && !fresh ? " repeated" : "") << (ascending ? "" : ", not ascending");
    }
    seen[static_cast<std::size_t>(from - v.indexmin())] = true;
  }
}

// The first offset where sorted, read from its lower index, differs from reference.
template <class Vector, class T>
void expect_values(const Vector& sorted, const std::vector<T>& reference) {
  ASSERT_EQ(sorted.size(), static_cast<int>(reference.size()));
  for (std::size_t k = 0; k < reference.size(); ++k) {
    if (sorted.elem(sorted.indexmin() + static_cast<int>(k)) != reference[k]) {
      FAIL() << "at offset " << k << ": " << sorted.elem(sorted.indexmin() + static_cast<int>(k))
             << " instead of " << reference[k];
    }
  }
}

}  // namespace

TEST(Sort, SortsAtTheVectorsOwnOriginAndLeavesTheInputAlone) {
  const dvector v = vector_at(0, {3, 1, 2});
  expect_vector(sort(v), 0, {1, 2, 3});
  expect_vector(v, 0, {3, 1, 2});

  const ivector iv = ints_at(-4, {3, 1, 2});
  const ivector sorted = sort(iv);
  EXPECT_EQ(sorted.indexmin(), -4);
  EXPECT_EQ(values_of(sorted), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values_of(iv), (std::vector<int>{3, 1, 2}));
}

TEST(Sort, IndexFormRenumbersTheIndexToTheVectorsRange) {
  // The index starts over 1..3 and comes back over v's range 0..2.
  const dvector v = vector_at(0, {3, 1, 2});
  const ivector index(1, 3);
  expect_vector(sort(v, index), 0, {1, 2, 3});
  EXPECT_EQ(index.indexmin(), 0);
  EXPECT_EQ(values_of(index), (std::vector<int>{1, 2, 0}));

  const ivector iv = ints_at(0, {3, 1, 2});
  const ivector iindex(5, 7);
  EXPECT_EQ(values_of(sort(iv, iindex)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(iindex.indexmin(), 0);
  EXPECT_EQ(values_of(iindex), (std::vector<int>{1, 2, 0}));
}

TEST(Sort, EqualKeysTakeTheOrderTheAlgorithmFixes) {
  // Up to 7 elements are sorted by insertion, which keeps equal keys in order.
  const ivector short_ties(1, 4);
  sort(ints_at(1, {2, 1, 2, 1}), short_ties);
  EXPECT_EQ(values_of(short_ties), (std::vector<int>{2, 4, 1, 3}));

  // Longer ranges are partitioned first; equal keys then land in the order
  // the partition sequence gives (traced by hand), on every run.
  const dvector v = vector_at(1, {5, 3, 5, 1, 5, 2, 5, 4, 5});
  for (int run = 0; run < 2; ++run) {
    const ivector index(1, 9);
    expect_vector(sort(v, index), 1, {1, 2, 3, 4, 5, 5, 5, 5, 5});
    EXPECT_EQ(values_of(index), (std::vector<int>{4, 6, 2, 8, 3, 5, 1, 7, 9})) << "run " << run;
  }
}

TEST(Sort, SortedReversedAndConstantInputsNeedOnlyASmallStack) {
  const int n = 10000;
  std::vector<int> ascending(n);
  std::iota(ascending.begin(), ascending.end(), -500);
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> constant(n, 7);

  for (const std::vector<int>* values : {&ascending, &descending, &constant}) {
    const dvector v = vector_from<dvector>(2, *values);
    const ivector index(2, n + 1);
    const dvector sorted = sort(v, index, 60);
    expect_sorted_permutation(v, sorted, index);
    const ivector iv = vector_from<ivector>(-3, *values);
    const ivector iindex(1, n);
    expect_sorted_permutation(iv, sort(iv, iindex, 60), iindex);
  }
  // Distinct values come back in exactly one order.
  const ivector reversed_index(1, n);
  sort(vector_from<ivector>(1, descending), reversed_index);
  for (int k = 1; k <= n; ++k) ASSERT_EQ(reversed_index(k), n + 1 - k);
}

TEST(Sort, SortsMillionsOfElementsWherePivotProductsExceed32Bits) {
  // With several million elements the pivot position's product passes the
  // 32-bit range; the sort must still agree with a reference sort.
  const int n = 3000000;
  std::mt19937_64 generator(20261221);
  std::uniform_real_distribution<double> uniform(-1e6, 1e6);
  dvector v(-7, n - 8);
  std::vector<double> reference;
  reference.reserve(n);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) {
    // Rounded so that many keys repeat.
    v.elem(i) = static_cast<double>(static_cast<long>(uniform(generator)));
    reference.push_back(v.elem(i));
  }
  std::sort(reference.begin(), reference.end());

  expect_values(sort(v), reference);

  const ivector index(1, n);
  expect_sorted_permutation(v, sort(v, index), index);

  ivector iv(0, n - 1);
  for (int i = 0; i < n; ++i) iv.elem(i) = static_cast<int>(v.elem(v.indexmin() + i));
  expect_values(sort(iv), std::vector<int>(reference.begin(), reference.end()));
}

TEST(Sort, EmptyVectorsSortToEmptyVectors) {
  const dvector empty;
  EXPECT_FALSE(sort(empty).allocated());
  const ivector no_index;
  EXPECT_FALSE(sort(empty, no_index).allocated());
  EXPECT_FALSE(sort(ivector()).allocated());
}

TEST(Sort, MatrixRowsFollowTheirValuesInOneColumn) {
  const dmatrix m = matrix_at(1, 1, {{10, 5}, {20, 1}, {30, 3}});
  dmatrix sorted = sort(m, 2);
  ASSERT_EQ(sorted.rowmin(), 1);
  expect_vector(sorted(1), 1, {20, 1});
  expect_vector(sorted(2), 1, {30, 3});
  expect_vector(sorted(3), 1, {10, 5});
  // Rows are copies, not views of m.
  sorted(1, 1) = -1;
  EXPECT_EQ(m(2, 1), 20);

  const imatrix im = imatrix_at(0, 3, {{7, 5}, {8, 1}, {9, 3}});
  const imatrix isorted = sort(im, 4);
  ASSERT_EQ(isorted.rowmin(), 0);
  EXPECT_EQ(isorted(0).indexmin(), 3);
  EXPECT_EQ(values_of(column(isorted, 3)), (std::vector<int>{8, 9, 7}));
}

TEST(Sort, MatrixFormsIgnoreTheStackSizeTheyAreGiven) {
  // Twenty rows need partitioning; a stack of 0 would fail a vector sort.
  const std::vector<int> keys = shuffled_distinct(20, 3);
  imatrix m(1, 20, 1, 2);
  dmatrix d(1, 20, 1, 2);
  for (int i = 1; i <= 20; ++i) {
    m(i, 1) = d(i, 1) = i;
    m(i, 2) = d(i, 2) = keys[static_cast<std::size_t>(i - 1)];
  }
  const imatrix isorted = sort(m, 2, 0);
  const dmatrix dsorted = sort(d, 2, 0);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(isorted(k, 2), k - 1);
    EXPECT_EQ(dsorted(k, 2), k - 1);
    EXPECT_EQ(keys[static_cast<std::size_t>(isorted(k, 1) - 1)], k - 1);
  }
}

TEST(SortDeathTest, TooSmallAStackStopsWithItsMessage) {
  const std::vector<int> values = shuffled_distinct(1000, 11);
  const dvector v = vector_from<dvector>(1, values);
  const ivector iv = vector_from<ivector>(1, values);
  EXPECT_FATAL(sort(v, 2), 1, "Need to increase the stack in sort(_CONST dvector&)\n");
  EXPECT_FATAL(sort(v, ivector(1, 1000), 2), 1, "Need to increase the stack in sort(_CONST dvector&)\n");
  EXPECT_FATAL(sort(iv, 2), 1, "Need to increase the stack in sort(_CONST ivector&)\n");
  EXPECT_FATAL(sort(iv, ivector(1, 1000), 2), 1, "Need to increase the stack in sort(_CONST ivector&)\n");
}

TEST(SortDeathTest, IndexOfAnotherSizeStopsWithTheSizeMessage) {
  EXPECT_FATAL(sort(vector_at(1, {5, 4, 3, 2, 1}), ivector(1, 4)), 1,
               " Incompatible array sizes in vector v and ivector index\n"
               " in dvector sort(_CONST dvector& v,_CONST ivector& index)\n");
  EXPECT_FATAL(sort(ints_at(1, {5, 4, 3, 2, 1}), ivector(1, 4)), 1,
               " Incompatible array sizes in vector v and ivector index\n"
               " in ivector sort(_CONST ivector& v,_CONST ivector& index)\n");
}

TEST(SortDeathTest, RaggedRowsThatCannotTakeTheirPlaceStopInTheRowAssignment) {
  dmatrix m(1, 2, 1, 2);
  m(1).deallocate();
  m(1).allocate(1, 3);
  m(1, 2) = 9;
  m(2, 2) = 1;
  EXPECT_FATAL(sort(m, 2), 1, "Index bounds do not match in dvector& operator = (_CONST dvector&)\n");
}
