// Members of the parameter classes beyond the plain allocate forms: the
// recorded assignments of vector and matrix parameters (values and
// gradients), the ragged ad_integer / index_type allocations of the matrix,
// bounded matrix and 3-d array parameters with their start values, and the
// row sharing of 3-d array parameters.
#include <memory>
#include <new>
#include <quillet.hpp>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../program/program_fixture.hpp"

namespace {

using program_test::write_file;

// Each test starts from an empty registry in a directory of its own, with an
// engine and no initial-value file open.
class ParameterMembers : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    ad_comm::global_parfile = nullptr;
    initial_params::num_initial_params = 0;
    in_fresh_directory::TearDown();
  }

  std::unique_ptr<gradient_structure> gs;
};

using ParameterMembersDeathTest = ParameterMembers;

// Rows 1..3 of lengths 1, 2 and 3 (columns 1..i).
ivector ragged_column_ends() {
  ivector ends(1, 3);
  for (int i = 1; i <= 3; ++i) ends(i) = i;
  return ends;
}

// ---- assignments ----

TEST_F(ParameterMembers, AssignmentsSetEveryElementAndReturnTheObject) {
  param_init_vector v;
  v.allocate(1, 3, "v");
  param_init_bounded_vector w;
  w.allocate(1, 3, 0.0, 1.0, "w");
  param_init_matrix m;
  m.allocate(1, 2, 1, 2, "m");

  EXPECT_EQ(&(v = 2.5), &v);
  EXPECT_EQ(&(w = 7.0), &w);  // outside the bounds: no bound test
  EXPECT_EQ(&(m = -1.5), &m);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(value(v(i)), 2.5);
    EXPECT_DOUBLE_EQ(value(w(i)), 7.0);
  }
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(value(m(i, j)), -1.5);

  dvector d(1, 3);
  d(1) = 4.0;
  d(2) = 5.0;
  d(3) = 6.0;
  v = d;
  w = d;
  dmatrix dm(1, 2, 1, 2);
  dm(1, 1) = 1.0;
  dm(1, 2) = 2.0;
  dm(2, 1) = 3.0;
  dm(2, 2) = 4.0;
  m = dm;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(value(v(i)), d(i));
    EXPECT_DOUBLE_EQ(value(w(i)), d(i));
  }
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(value(m(i, j)), dm(i, j));
}

// Each case assigns the independent variables to a parameter through one of
// the variable right-hand sides and weighs the parameter's elements; the
// formula gradient follows from the weights.
TEST_F(ParameterMembers, VariableAssignmentsAreRecorded) {
  param_init_vector v;
  v.allocate(1, 3, "v");
  param_init_bounded_vector w;
  w.allocate(1, 3, 0.0, 1.0, "w");
  param_init_matrix m;
  m.allocate(1, 2, 1, 2, "m");
  const dvector x3 = make_point(1, {0.3, -0.7, 1.1});
  const dvector x4 = make_point(1, {0.3, -0.7, 1.1, 2.0});

  struct gradient_case {
    const char* name;
    recorded_function f;
    dvector x;
    std::vector<double> expected;
  };
  auto weighted_vector = [](const dvar_vector& p) { return 1.0 * p(1) + 2.0 * p(2) + 3.0 * p(3) * p(3); };
  const gradient_case cases[] = {
      {"vector = dvar_vector",
       [&](const dvar_vector& x) {
         v = x;
         return weighted_vector(v);
       },
       x3,
       {1.0, 2.0, 6.0 * 1.1}},
      {"vector = prevariable",
       [&](const dvar_vector& x) {
         v = x(2) * x(1);
         return weighted_vector(v);
       },
       x3,
       // sum of weights times d(x1 x2), plus 3 (x1 x2)^2 differentiated.
       {3.0 * -0.7 + 6.0 * 0.3 * -0.7 * -0.7, 3.0 * 0.3 + 6.0 * 0.3 * 0.3 * -0.7, 0.0}},
      {"bounded vector = dvar_vector",
       [&](const dvar_vector& x) {
         w = x;
         return weighted_vector(w);
       },
       x3,
       {1.0, 2.0, 6.0 * 1.1}},
      {"bounded vector = prevariable",
       [&](const dvar_vector& x) {
         w = x(3);
         return weighted_vector(w);
       },
       x3,
       {0.0, 0.0, 3.0 + 6.0 * 1.1}},
      {"matrix = dvar_matrix",
       [&](const dvar_vector& x) {
         dvar_matrix a(1, 2, 1, 2);
         a(1, 1) = x(1);
         a(1, 2) = x(2);
         a(2, 1) = x(3);
         a(2, 2) = x(4);
         m = a;
         dvariable r = m(1, 1) * m(2, 2) - 2.0 * m(1, 2) + m(2, 1);
         return r;
       },
       x4,
       {2.0, -2.0, 1.0, 0.3}},
      {"matrix = dvariable",
       [&](const dvar_vector& x) {
         dvariable s = x(1) + x(2);
         m = s;
         dvariable r = m(1, 1) * m(2, 2) + m(1, 2);
         return r;
       },
       x3,
       {2.0 * (0.3 - 0.7) + 1.0, 2.0 * (0.3 - 0.7) + 1.0, 0.0}},
  };
  for (const auto& c : cases) expect_gradient_agrees(c.name, c.f, c.x, c.expected);
}

// ---- ragged allocations ----

TEST_F(ParameterMembers, RaggedMatrixAllocationFillsEveryRowWithTheInitialValue) {
  param_init_matrix m;
  m.set_initial_value(0.75);
  m.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ragged_column_ends()), 2, "m");
  EXPECT_EQ(m.get_phase_start(), 2);
  EXPECT_STREQ(m.label(), "m");
  EXPECT_EQ(m.size_count(), 6);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m(i).indexmin(), 1);
    EXPECT_EQ(m(i).indexmax(), i);
    for (int j = 1; j <= i; ++j) EXPECT_DOUBLE_EQ(value(m(i, j)), 0.75);
  }
  param_init_matrix phase_one;
  phase_one.allocate(ad_integer(1), ad_integer(2), index_type(0), index_type(1), "phase_one");
  EXPECT_EQ(phase_one.get_phase_start(), 1);
  EXPECT_DOUBLE_EQ(value(phase_one(2, 0)), 0.0);
}

TEST_F(ParameterMembers, RaggedAllocationsReadTheTextInitialValueFileInOrder) {
  write_file("model.pin", "# m\n 1\n 2 3\n 4 5 6\n# b\n 0.1\n 0.2 0.3\n 0.4 0.5 0.6\n# a\n 7 8\n 9\n 10 11\n");
  cifstream in("model.pin", static_cast<int>(std::ios::in), '#');
  ad_comm::global_parfile = &in;
  param_init_matrix m;
  m.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ragged_column_ends()), "m");
  param_init_bounded_matrix b;
  b.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ragged_column_ends()), 0.0, 1.0,
             "b");
  // Slice 1: rows 1..2 of lengths 2 and 1; slice 2: one row of length 2.
  ivector rmax(1, 2);
  rmax(1) = 2;
  rmax(2) = 1;
  imatrix cmax(1, 2, 1, rmax);
  cmax(1, 1) = 2;
  cmax(1, 2) = 1;
  cmax(2, 1) = 2;
  param_init_d3array a;
  a.allocate(ad_integer(1), ad_integer(2), index_type(1), index_type(rmax), index_type(1), index_type(cmax),
             3, "a");
  ad_comm::global_parfile = nullptr;

  double expected = 1.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) {
      EXPECT_DOUBLE_EQ(value(m(i, j)), expected);
      EXPECT_DOUBLE_EQ(value(b(i, j)), expected / 10.0);
      expected += 1.0;
    }
  EXPECT_DOUBLE_EQ(value(a(1, 1, 1)), 7.0);
  EXPECT_DOUBLE_EQ(value(a(1, 1, 2)), 8.0);
  EXPECT_DOUBLE_EQ(value(a(1, 2, 1)), 9.0);
  EXPECT_DOUBLE_EQ(value(a(2, 1, 1)), 10.0);
  EXPECT_DOUBLE_EQ(value(a(2, 1, 2)), 11.0);
  EXPECT_EQ(a.get_phase_start(), 3);
  EXPECT_EQ(a.size_count(), 5);
}

// Start values of the ragged bounded matrix without files: the table gives
// the initial value set before allocate (none when not set) and the value
// every element must start at.
TEST_F(ParameterMembers, RaggedBoundedMatrixStartsAtTheMidpointOrAnInsideInitialValue) {
  struct start_case {
    const char* name;
    bool set;
    double initial;
    double start;
  };
  const start_case cases[] = {
      {"no initial value", false, 0.0, 0.5},
      {"inside", true, 0.2, 0.2},
      {"on the upper bound", true, 1.0, 0.5},
      {"below the lower bound", true, -3.0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    param_init_bounded_matrix b;
    if (c.set) b.set_initial_value(c.initial);
    b.allocate(ad_integer(1), ad_integer(3), index_type(1), index_type(ragged_column_ends()), 0.0, 1.0, 4,
               c.name);
    EXPECT_EQ(b.get_phase_start(), 4);
    EXPECT_DOUBLE_EQ(b.get_minb(), 0.0);
    EXPECT_DOUBLE_EQ(b.get_maxb(), 1.0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= i; ++j) EXPECT_DOUBLE_EQ(value(b(i, j)), c.start);
    EXPECT_DOUBLE_EQ(b.get_initial_value(), c.start);
  }
}

TEST_F(ParameterMembers, EmptyRaggedBoundedMatrixIsNeverEstimated) {
  param_init_bounded_matrix b;
  b.allocate(ad_integer(2), ad_integer(1), index_type(1), index_type(3), 0.0, 1.0, 3, "b");
  EXPECT_EQ(b.get_phase_start(), -1);
  initial_params::current_phase = 3;
  EXPECT_EQ(initial_params::nvarcalc(), 0);
}

// The ragged 3-d array round trip through the flat vector: every allocated
// element takes one entry, slice by slice and row by row.
TEST_F(ParameterMembers, RaggedD3ArrayFillsAndTransfersEveryAllocatedElement) {
  ivector rmax(1, 2);
  rmax(1) = 1;
  rmax(2) = 2;
  imatrix cmax(1, 2, 1, rmax);
  cmax(1, 1) = 3;
  cmax(2, 1) = 1;
  cmax(2, 2) = 2;
  param_init_d3array a;
  a.set_initial_value(-2.0);
  a.allocate(ad_integer(1), ad_integer(2), index_type(1), index_type(rmax), index_type(1), index_type(cmax),
             "a");
  EXPECT_EQ(a.get_phase_start(), 1);
  EXPECT_EQ(a.size_count(), 6);
  EXPECT_EQ(initial_params::nvarcalc(), 6);
  EXPECT_DOUBLE_EQ(value(a(1, 1, 3)), -2.0);
  EXPECT_DOUBLE_EQ(value(a(2, 2, 2)), -2.0);

  dvar_vector x(1, 6);
  for (int k = 1; k <= 6; ++k) x(k) = 0.5 * k;
  int ii = 1;
  dvariable pen = 0.0;
  a.set_value(x, ii, pen);
  EXPECT_EQ(ii, 7);
  EXPECT_DOUBLE_EQ(value(a(1, 1, 1)), 0.5);
  EXPECT_DOUBLE_EQ(value(a(2, 1, 1)), 2.0);
  EXPECT_DOUBLE_EQ(value(a(2, 2, 2)), 3.0);
  dvector y(1, 6);
  y = 0.0;
  ii = 1;
  a.set_value_inv(y, ii);
  EXPECT_EQ(ii, 7);
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(y(k), 0.5 * k);
}

// ---- row sharing of 3-d arrays ----

// Slices 1..2 of rows 1..2 of columns 1..3; rows (1,1) and (2,2) form group
// 1, row (1,2) group 2 and row (2,1) group 3, all active from phase 1.
struct shared_rows {
  param_init_d3array a;
  imatrix groups{1, 2, 1, 2};
  imatrix active{1, 2, 1, 2};
  shared_rows() {
    a.allocate(1, 2, 1, 2, 1, 3, "a");
    groups(1, 1) = 1;
    groups(2, 2) = 1;
    groups(1, 2) = 2;
    groups(2, 1) = 3;
    active = 1;
    a.setshare(index_type(groups), index_type(active));
  }
};

TEST_F(ParameterMembers, SharedRowsOfAD3ArrayTakeTheSameValues) {
  shared_rows model;
  param_init_d3array& a = model.a;
  EXPECT_EQ(a.shared_size_count(), 9);

  dvar_vector x(1, 9);
  for (int k = 1; k <= 9; ++k) x(k) = 10.0 * k;
  int ii = 1;
  dvariable pen = 0.0;
  a.shared_set_value(x, ii, pen);
  EXPECT_EQ(ii, 10);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_DOUBLE_EQ(value(a(1, 1, j)), 10.0 * j);
    EXPECT_DOUBLE_EQ(value(a(2, 2, j)), 10.0 * j);
    EXPECT_DOUBLE_EQ(value(a(1, 2, j)), 10.0 * (j + 3));
    EXPECT_DOUBLE_EQ(value(a(2, 1, j)), 10.0 * (j + 6));
  }
  EXPECT_DOUBLE_EQ(value(pen), 0.0);

  dvector y(1, 9);
  y = 0.0;
  ii = 1;
  a.shared_set_value_inv(y, ii);
  EXPECT_EQ(ii, 10);
  for (int k = 1; k <= 9; ++k) EXPECT_DOUBLE_EQ(y(k), 10.0 * k);

  // The weight of a shared entry collects the weights of both member rows.
  auto f = [&](const dvar_vector& v) {
    int i = 1;
    dvariable p = 0.0;
    a.shared_set_value(v, i, p);
    dvariable r = 1.0 * a(1, 1, 1) + 2.0 * a(2, 2, 1) + a(1, 2, 3) * a(2, 1, 2);
    return r;
  };
  const dvector at = make_point(1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9});
  expect_gradient_agrees("shared rows", f, at, {3.0, 0.0, 0.0, 0.0, 0.0, 0.8, 0.0, 0.6, 0.0});
}

TEST_F(ParameterMembersDeathTest, D3ArraySharingRefusesMismatchedOrDeepDescriptors) {
  param_init_d3array a;
  a.allocate(1, 2, 1, 2, 1, 3, "a");
  imatrix wrong_slices(1, 3, 1, 2);
  wrong_slices = 1;
  EXPECT_FATAL(a.setshare(index_type(wrong_slices), index_type(wrong_slices)), 1, "sanity error\n");
  i3_array deep(1, 2, 1, 2, 1, 3);
  deep.initialize();
  EXPECT_FATAL(a.setshare(index_type(deep), index_type(deep)), 1, "Error\n");
}

// Flags of dimension 1 are accepted by setshare but name no rows, so the row
// transfers refuse them instead of reading a member list that was never built.
TEST_F(ParameterMembersDeathTest, D3ArrayRowSharingNeedsFlagsOverSlicesAndRows) {
  param_init_d3array a;
  a.allocate(1, 2, 1, 2, 1, 3, "a");
  ivector flags(1, 2);
  flags = 1;
  a.setshare(index_type(flags), index_type(flags));
  EXPECT_FATAL(a.shared_size_count(), 1, "error \n");
}

}  // namespace
