// Constant long matrices: bounds kept in the shape record, ragged rows,
// matrices without rows, shared row arrays, assignment from lmatrix and from
// imatrix, initialize, and the fatal reports of allocation, assignment and
// the safe build's accessors.
#include <fvar.hpp>

#include <initializer_list>
#include <vector>

#include "fatal_expect.hpp"

namespace {

ivector ints(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// A full matrix whose element (i, j) holds 10 * i + j.
lmatrix numbered(int nrl, int nrh, int ncl, int nch) {
  lmatrix x(nrl, nrh, ncl, nch);
  for (int i = nrl; i <= nrh; ++i)
    for (int j = ncl; j <= nch; ++j) x(i, j) = 10 * i + j;
  return x;
}

std::vector<long> row_values(const lvector& row) {
  std::vector<long> out;
  for (int j = row.indexmin(); j <= row.indexmax(); ++j) out.push_back(row.elem(j));
  return out;
}

// Records of lvector rows in use; back at the start means every row was freed.
int row_records_in_use() { return vector_shape::xpool->num_allocated; }

}  // namespace

TEST(Lmatrix, TheShapeRecordHoldsTheBoundsItWasAllocatedWith) {
  const lmatrix full(1, 3, 1, 2);
  EXPECT_EQ(full.rowmin(), 1);
  EXPECT_EQ(full.indexmax(), 3);
  EXPECT_EQ(full.colmin(), 1);
  EXPECT_EQ(full.colmax(), 2);
  EXPECT_EQ(full.rowsize(), 3);
  EXPECT_EQ(full.colsize(), 2);

  // Rows of lengths 3, 1 and 0 (an lvector with ub = lb - 1 is allocated and
  // empty); the record keeps the first row's columns.
  const lmatrix forms[] = {lmatrix(1, 3, ints(1, {2, 3, 5}), ints(1, {4, 3, 4})),
                           lmatrix(1, 3, 2, ints(1, {4, 2, 1}))};
  for (const lmatrix& x : forms) {
    EXPECT_EQ(x.colmin(), 2);
    EXPECT_EQ(x.colmax(), 4);
    EXPECT_EQ(x.colsize(), 3);
    EXPECT_EQ(x.elem(1).size(), 3);
    EXPECT_EQ(x.elem(2).size(), 1);
    EXPECT_EQ(x.elem(3).size(), 0);
    EXPECT_FALSE(!x.elem(3));
  }
  EXPECT_EQ(forms[0].elem(2).indexmin(), 3);
  EXPECT_EQ(forms[1].elem(2).indexmin(), 2);

  // No empty-range test: rows 1..0 give an allocated matrix without rows.
  const lmatrix no_rows(1, 0, 1, 2);
  ASSERT_NE(no_rows.get_shape(), nullptr);
  EXPECT_EQ(no_rows.rowsize(), 0);
  EXPECT_EQ(lmatrix().get_shape(), nullptr);
}

TEST(Lmatrix, CopiesShareTheRowsAndTheLastHolderFreesThem) {
  const int records_before = row_records_in_use();
  {
    lmatrix* source = new lmatrix(numbered(1, 2, 1, 2));
    lmatrix copy(*source);
    EXPECT_EQ(source->get_shape()->get_ncopies(), 1u);
    copy(2, 1) = -5;
    EXPECT_EQ((*source)(2, 1), -5);
    delete source;
    EXPECT_EQ(copy.get_shape()->get_ncopies(), 0u);
    EXPECT_EQ(row_values(copy[2]), (std::vector<long>{-5, 22}));
    EXPECT_EQ(row_records_in_use(), records_before + 2);
    copy.deallocate();
    EXPECT_EQ(copy.get_shape(), nullptr);
    EXPECT_EQ(row_records_in_use(), records_before);
  }
  const lmatrix empty;
  lmatrix copy_of_empty(empty);
  EXPECT_EQ(copy_of_empty.get_shape(), nullptr);
}

TEST(Lmatrix, AllocateLikeAnotherCopiesTheShapeOnly) {
  const lmatrix source(0, 1, ints(0, {1, 3}), ints(0, {2, 5}));
  lmatrix x;
  x.allocate(source);
  EXPECT_EQ(x.rowmin(), 0);
  EXPECT_EQ(x.colmin(), 1);
  EXPECT_EQ(x.colmax(), 2);
  EXPECT_EQ(x[1].indexmin(), 3);
  EXPECT_EQ(x[1].indexmax(), 5);
  EXPECT_NE(&x(0, 1), &source(0, 1));
  lmatrix from_empty;
  from_empty.allocate(lmatrix());
  EXPECT_EQ(from_empty.get_shape(), nullptr);
}

TEST(Lmatrix, AssignmentCopiesValuesFromLongAndIntMatrices) {
  const lmatrix x = numbered(1, 2, 1, 3);
  lmatrix y(1, 2, 1, 3);
  y = x;
  EXPECT_NE(y.get_shape(), x.get_shape());
  EXPECT_EQ(row_values(y[2]), (std::vector<long>{21, 22, 23}));
  lmatrix empty_target;  // an unallocated target becomes a holder
  empty_target = x;
  EXPECT_EQ(empty_target.get_shape(), x.get_shape());

  imatrix source(1, 2, 1, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) source(i, j) = -(10 * i + j);
  y = source;
  EXPECT_EQ(row_values(y[1]), (std::vector<long>{-11, -12, -13}));
  EXPECT_EQ(row_values(y[2]), (std::vector<long>{-21, -22, -23}));

  y.initialize();
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(row_values(y(i)), (std::vector<long>{0, 0, 0}));
}

TEST(LmatrixDeathTest, MismatchedAssignmentEndsWithStatusTwentyOne) {
  EXPECT_FATAL(
      {
        lmatrix y(1, 2, 1, 4);
        y = numbered(1, 2, 1, 3);
      },
      21, " Incompatible array bounds in lmatrix& operator = (_CONST lmatrix&)\n");
  EXPECT_FATAL(
      {
        lmatrix y(1, 2, 1, 3);
        y = imatrix(1, 2, 0, 2);
      },
      21, " Incompatible array bounds in lmatrix& operator = (_CONST imatrix&)\n");
  EXPECT_FATAL(
      {
        lmatrix y(1, 2, 1, 3);
        y = imatrix(1, 3, 1, 3);
      },
      21, " Incompatible array bounds in lmatrix& operator = (_CONST imatrix&)\n");
  EXPECT_FATAL(
      {
        lmatrix y(1, 2, 1, 3);
        y = imatrix();
      },
      21, " Incompatible array bounds in lmatrix& operator = (_CONST imatrix&)\n");
  // A ragged source row of other bounds fails in the row's own assignment.
  EXPECT_FATAL(
      {
        lmatrix y(1, 2, 1, 3);
        y = imatrix(1, 2, 1, ints(1, {3, 2}));
      },
      1, " Array sizes do not match in lvector operator =(_CONST lvector&)\n");
}

TEST(LmatrixDeathTest, MisplacedIndexVectorsAndANegativeRowCountEnd) {
  EXPECT_FATAL(lmatrix(1, 3, 1, ints(0, {3, 3, 3})), 1,
               "Incompatible array bounds in lmatrix::allocate(int nrl,int nrh,int ncl,"
               "_CONST ivector& nch)\n");
  // Compared before the first row's columns are read, so a vector without
  // row nrl is reported as a mismatch.
  EXPECT_FATAL(lmatrix(1, 3, ints(2, {1, 1, 1}), ints(1, {3, 3, 3})), 1,
               "Incompatible array bounds in lmatrix::allocate(int nrl,int nrh,_CONST ivector& ncl,"
               "_CONST ivector& nch)\n");
  EXPECT_FATAL(lmatrix(3, 1, 1, 2), 21, " Error allocating memory in lmatrix contructor\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(LmatrixDeathTest, SafeBuildAccessorsReportRowsAndColumnsOutsideTheRange) {
  const struct {
    const char* name;
    void (*access)();
    int status;
    const char* text;
  } cases[] = {
      {"[] high", [] { (void)numbered(1, 5, 1, 2)[7]; }, 22,
       "matrix bound exceeded -- row index too high in lmatrix::operator[]value was7"},
      {"const [] low", [] { const lmatrix x = numbered(1, 5, 1, 2); (void)x[0]; }, 21,
       "matrix bound exceeded -- row index too low in lmatrix::operator[]value was0"},
      {"() high", [] { (void)numbered(-1, 1, 1, 2)(2); }, 22,
       "matrix bound exceeded -- row index too high in lmatrix::operator()value was2"},
      {"const () low", [] { const lmatrix x = numbered(-1, 1, 1, 2); (void)x(-2); }, 21,
       "matrix bound exceeded -- row index too low in lmatrix::operator()value was-2"},
      {"(i, j) row high", [] { numbered(1, 2, 1, 2)(3, 1) = 0; }, 22,
       "matrix bound exceeded -- row index too high in lmatrix::operator()(int, int)\nvalue was 3"},
      {"(i, j) row low", [] { numbered(1, 2, 1, 2)(0, 1) = 0; }, 21,
       "matrix bound exceeded -- row index too low in lmatrix::operator()(int, int)\nvalue was 0"},
      // Columns are tested against the row's own bounds, not the record's.
      {"ragged column high", [] { lmatrix(1, 2, 1, ints(1, {3, 2}))(2, 3) = 0; }, 22,
       "matrix bound exceeded -- column index too high in lmatrix::operator()(int, int)\nvalue was 3"},
      {"const (i, j) column low", [] { const lmatrix x = numbered(1, 2, 1, 2); (void)x(1, 0); }, 21,
       "matrix bound exceeded -- column index too low in lmatrix::operator()(int, int)\nvalue was 0"},
  };
  for (const auto& c : cases) EXPECT_FATAL_ENDING(c.access(), c.status, c.text) << c.name;
}
#endif
