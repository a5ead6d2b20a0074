// Model objects bound to a caller's memory: the caller's storage orders in
// both directions (matrices with and without the row-order flag, the slice
// index fastest for 3-d arrays), ragged objects copied back over each row's
// own bounds, the start values and registration of the bound parameters,
// estimates written back after a fit, and the bounded copy of a string into
// the caller's buffer.
#include <cstring>
#include <vector>

#include "../named_objects/model_objects_fixture.hpp"

namespace {

using namespace model_objects_test;

using CallerBoundObjects = model_objects;

// A caller's array of n values 1, 2, ..., n followed by guard cells that no
// copy back may touch.
struct caller_array {
  static constexpr double guard = -777.0;
  std::vector<double> cells;
  explicit caller_array(int n, int guards = 3) : cells(n + guards, guard) {
    for (int i = 0; i < n; ++i) cells[i] = i + 1;
  }
  double* data() { return cells.data(); }
  double operator[](int i) const { return cells[i]; }
  void expect(const std::vector<double>& values) const {
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(cells[i], values[i]) << "caller cell " << i;
    for (size_t i = values.size(); i < cells.size(); ++i) EXPECT_EQ(cells[i], guard) << "guard cell " << i;
  }
  void clear(size_t n) {
    for (size_t i = 0; i < n; ++i) cells[i] = 0.0;
  }
};

TEST_F(CallerBoundObjects, MatricesReadAndWriteColumnByColumnOrRowByRow) {
  for (int flag : {0, 1}) {
    AD_gaussflag = flag;
    caller_array a(6);
    {
      dll_data_matrix m;
      m.allocate(a.data(), 1, 2, 1, 3, "m");
      const std::vector<double> row1 = flag ? std::vector<double>{1, 2, 3} : std::vector<double>{1, 3, 5};
      const std::vector<double> row2 = flag ? std::vector<double>{4, 5, 6} : std::vector<double>{2, 4, 6};
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(m(1, j), row1[j - 1]) << "flag " << flag;
        EXPECT_EQ(m(2, j), row2[j - 1]) << "flag " << flag;
      }
      // [[1,2,3],[4,5,6]] goes back as 1,4,2,5,3,6 in column order and
      // 1..6 in row order: the order in which it was read.
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = 3 * (i - 1) + j;
      a.clear(6);
    }
    a.expect(flag ? std::vector<double>{1, 2, 3, 4, 5, 6} : std::vector<double>{1, 4, 2, 5, 3, 6});
  }
}

TEST_F(CallerBoundObjects, VariableAndParameterMatricesUseTheSameOrder) {
  for (int flag : {0, 1}) {
    AD_gaussflag = flag;
    caller_array a(6), b(6);
    {
      dll_param_matrix m;
      m.allocate(a.data(), 1, 2, 1, 3, "m");
      dll_param_init_matrix p;
      p.allocate(b.data(), 1, 2, 1, 3, "p");
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) value(m(i, j)) = value(p(i, j)) = 3 * (i - 1) + j;
    }
    const std::vector<double> expected =
        flag ? std::vector<double>{1, 2, 3, 4, 5, 6} : std::vector<double>{1, 4, 2, 5, 3, 6};
    a.expect(expected);
    b.expect(expected);
  }
}

TEST_F(CallerBoundObjects, ThreeDimensionalArraysRunTheSliceIndexFastest) {
  AD_gaussflag = 1;  // does not apply to 3-d arrays
  caller_array a(8), b(8), c(8);
  {
    dll_data_3array x;
    x.allocate(a.data(), 1, 2, 1, 2, 1, 2, "x");
    EXPECT_EQ(x(2, 1, 1), 2.0);
    EXPECT_EQ(x(1, 2, 1), 3.0);
    EXPECT_EQ(x(1, 1, 2), 5.0);
    EXPECT_EQ(x(2, 2, 2), 8.0);
    x(2, 1, 1) = 20.0;

    dll_param_d3array v;
    v.allocate(b.data(), 1, 2, 1, 2, 1, 2, "v");
    dll_param_init_d3array p;
    p.allocate(c.data(), 1, 2, 1, 2, 1, 2, 3, "p");
    EXPECT_EQ(value(v(1, 2, 1)), 3.0);
    EXPECT_EQ(value(p(2, 1, 1)), 2.0);
    EXPECT_EQ(p.phase_start, 3);
    value(v(1, 1, 2)) = 50.0;
    value(p(2, 2, 2)) = 80.0;
  }
  a.expect({1, 20, 3, 4, 5, 6, 7, 8});
  b.expect({1, 2, 3, 4, 50, 6, 7, 8});
  c.expect({1, 2, 3, 4, 5, 6, 7, 80});
}

TEST_F(CallerBoundObjects, RaggedMatrixCopiesBackOverEachRowsOwnColumns) {
  // Row 1 has the columns 1..2, row 2 the columns 1..4, row 3 column 3: 7
  // values. In column order column 1 holds rows 1 and 2, column 2 rows 1
  // and 2, column 3 rows 2 and 3, column 4 row 2.
  const ivector clo = ivec({1, 1, 3});
  const ivector chi = ivec({2, 4, 3});
  for (int flag : {0, 1}) {
    AD_gaussflag = flag;
    caller_array a(7), b(7), c(7);
    {
      dll_data_matrix m;
      m.allocate(a.data(), 1, 3, clo, chi, "m");
      dll_param_matrix v;
      v.allocate(b.data(), 1, 3, clo, chi, "v");
      dll_param_init_matrix p;
      p.allocate(c.data(), 1, 3, clo, chi, "p");
      if (flag) {
        EXPECT_EQ(m(2, 1), 3.0);
        EXPECT_EQ(m(3, 3), 7.0);
      } else {
        EXPECT_EQ(m(2, 1), 2.0);
        EXPECT_EQ(m(2, 4), 7.0);
        EXPECT_EQ(m(3, 3), 6.0);
      }
      EXPECT_EQ(p.size_count(), 7);
      // Each element becomes ten times its place in the caller's array.
      for (int i = 1; i <= 3; ++i) {
        for (int j = clo(i); j <= chi(i); ++j) {
          m(i, j) *= 10.0;
          value(v(i, j)) *= 10.0;
          value(p(i, j)) *= 10.0;
        }
      }
      a.clear(7), b.clear(7), c.clear(7);
    }
    const std::vector<double> expected = {10, 20, 30, 40, 50, 60, 70};
    a.expect(expected);
    b.expect(expected);
    c.expect(expected);
  }
}

TEST_F(CallerBoundObjects, RaggedThreeDimensionalArraysKeepTheirOwnBounds) {
  // Slice 1: rows 1..2 of columns 1..2; slice 2: row 2 of columns 2..3.
  d3_array x;
  x.allocate(1, 2, ivec({1, 2}), ivec({2, 2}), 1, 2);
  x(2).deallocate();
  x(2).allocate(2, 2, 2, 3);
  ASSERT_EQ(caller_memory::element_count(x), 6u);
  // Column 1: (1,1,1) (1,2,1); column 2: (1,1,2) (1,2,2) (2,2,2); column 3: (2,2,3).
  caller_array a(6);
  caller_memory::copy_in(x, a.data());
  EXPECT_EQ(x(1, 2, 1), 2.0);
  EXPECT_EQ(x(2, 2, 2), 5.0);
  EXPECT_EQ(x(2, 2, 3), 6.0);
  a.clear(6);
  caller_memory::copy_out(x, a.data());
  a.expect({1, 2, 3, 4, 5, 6});
}

TEST_F(CallerBoundObjects, VectorsAndNumbersGoBackFromTheLowestIndex) {
  caller_array v(3), pv(3), bv(3);
  int count = 4;
  double number = 2.5, variable = 1.5, estimate = 0.5, bounded = 0.25;
  {
    dll_param_vector x;
    x.allocate(v.data(), 3, 5, "x");
    EXPECT_EQ(value(x(3)), 1.0);
    EXPECT_EQ(value(x(5)), 3.0);
    x(4) = 7.0;
    dll_data_vector dv;
    dv.allocate(pv.data(), 0, 2, "dv");
    dv(2) = 9.0;
    dll_param_init_vector p;
    p.allocate(bv.data(), -1, 1, "p");
    p = 6.0;

    dll_data_int n;
    n.allocate(&count, "n");
    dll_data_number d;
    d.allocate(&number, "d");
    dll_param_number y;
    y.allocate(&variable, "y");
    dll_param_init_number e;
    e.allocate(&estimate, 2, "e");
    dll_param_init_bounded_number b;
    b.allocate(&bounded, 0.0, 1.0, "b");
    EXPECT_EQ(static_cast<int>(n), 4);
    EXPECT_EQ(static_cast<double>(d), 2.5);
    EXPECT_EQ(value(y), 1.5);
    EXPECT_EQ(value(e), 0.5);
    EXPECT_EQ(e.phase_start, 2);
    EXPECT_EQ(value(b), 0.25);
    static_cast<data_int&>(n) = 5;
    d = 3.5;
    y = 4.5;
    e = 5.5;
    value(b) = 0.75;
  }
  v.expect({1, 7, 3});
  pv.expect({1, 2, 9});
  bv.expect({6, 6, 6});
  EXPECT_EQ(count, 5);
  EXPECT_EQ(number, 3.5);
  EXPECT_EQ(variable, 4.5);
  EXPECT_EQ(estimate, 5.5);
  EXPECT_EQ(bounded, 0.75);
}

TEST_F(CallerBoundObjects, BoundedStartValuesStayInsideTheBounds) {
  double edge = 1.0;
  double inside = 0.3;
  caller_array values(3);  // 1, 2, 3 against the bounds 1.5 and 2.5
  {
    dll_param_init_bounded_number on_bound, within, unbound;
    on_bound.allocate(&edge, 0.0, 1.0, "on_bound");
    within.allocate(&inside, 0.0, 1.0, "within");
    unbound.allocate(nullptr, 2.0, 4.0, "unbound");
    EXPECT_EQ(value(on_bound), 0.5);
    EXPECT_EQ(value(within), 0.3);
    EXPECT_EQ(value(unbound), 3.0);
    dll_param_init_bounded_vector w;
    w.allocate(values.data(), 1, 3, 1.5, 2.5, "w");
    EXPECT_EQ(w.elem_value(1), 2.0);
    EXPECT_EQ(w.elem_value(2), 2.0);
    EXPECT_EQ(w.elem_value(3), 2.0);
    w.elem_value(2) = 2.25;
  }
  EXPECT_EQ(edge, 0.5);
  values.expect({2, 2.25, 2});
}

TEST_F(CallerBoundObjects, NullPointersBindNothing) {
  {
    dll_param_init_vector v;
    v.allocate(nullptr, 1, 3, "v");
    dll_param_init_bounded_vector w;
    w.allocate(nullptr, 1, 2, 0.0, 4.0, "w");
    dll_data_matrix m;
    m.allocate(nullptr, 1, 2, 1, 2, "m");
    dll_param_init_matrix p;
    p.allocate(nullptr, 1, 2, 1, 2, "p");
    // The vector without caller values is not registered, so never
    // estimated; the bounded vector is, starting at its midpoint.
    ASSERT_EQ(initial_params::num_initial_params, 2);
    EXPECT_EQ(initial_params::varsptr[0], static_cast<initial_params*>(&w));
    EXPECT_EQ(w.elem_value(2), 2.0);
    EXPECT_EQ(value(p(2, 2)), 0.0);
    EXPECT_EQ(initial_params::nvarcalc(), 6);
    dll_param_init_vector empty;
    double unused = 1.0;
    empty.allocate(&unused, 1, 0, "empty");
    EXPECT_EQ(initial_params::num_initial_params, 2);
  }
  SUCCEED();  // nothing was written anywhere
}

TEST_F(CallerBoundObjects, EstimatesOfAFitGoBackToTheCallerInTheOrderRead) {
  caller_array a(6);
  double bounded = 0.2;
  {
    dll_param_init_matrix p;
    p.allocate(a.data(), 1, 2, 1, 3, "p");
    dll_param_init_bounded_number b;
    b.allocate(&bounded, 0.0, 1.0, "b");
    // A minimiser's step: the flat vector out, every entry moved, and the
    // parameters set from it again (the bounded one through its transform).
    const int n = initial_params::nvarcalc();
    ASSERT_EQ(n, 7);
    dvector x(1, n);
    initial_params::xinit(x);
    // Flat order is row by row: p(1,1..3), p(2,1..3), then b.
    EXPECT_EQ(x(2), 3.0);
    for (int i = 1; i <= 6; ++i) x(i) += 0.5;
    x(7) = 0.0;  // the middle of the bounds
    initial_params::reset(dvar_vector(x));
  }
  a.expect({1.5, 2.5, 3.5, 4.5, 5.5, 6.5});
  EXPECT_NEAR(bounded, 0.5, 1e-15);
}

TEST_F(CallerBoundObjects, StringGoesBackIntoTheCallersBufferWithinItsCapacity) {
  char buffer[32] = "first text";
  char* p = buffer;
  {
    dll_named_adstring s;
    s.allocate(&p, sizeof buffer, "s");
    EXPECT_STREQ(static_cast<const char*>(s), "first text");
    EXPECT_STREQ(s.label().mychar(), "s");
    s = "a second, longer text";
  }
  EXPECT_STREQ(buffer, "a second, longer text");

  // Capacity 8 with guard bytes behind it: seven characters and the NUL.
  char small[16];
  std::memset(small, '#', sizeof small);
  std::memcpy(small, "abc", 4);
  char* q = small;
  {
    dll_named_adstring s;
    s.allocate(&q, 8, "s");
    s = adstring("far too long for it");
  }
  EXPECT_STREQ(small, "far too");
  for (size_t i = 8; i < sizeof small; ++i) EXPECT_EQ(small[i], '#') << "byte " << i;

  // Without a capacity the buffer is taken to hold its own text only.
  char own[12];
  std::memset(own, '#', sizeof own);
  std::memcpy(own, "four", 5);
  char* r = own;
  {
    dll_named_adstring s;
    s.allocate(&r, "s");
    s = "seventeen letters";
  }
  EXPECT_STREQ(own, "seve");
  for (size_t i = 5; i < sizeof own; ++i) EXPECT_EQ(own[i], '#') << "byte " << i;

  // A null buffer pointer binds nothing.
  char* none = nullptr;
  {
    dll_named_adstring s;
    s.allocate(&none, "s");
    s = "text";
  }
  EXPECT_EQ(none, nullptr);
}

}  // namespace
