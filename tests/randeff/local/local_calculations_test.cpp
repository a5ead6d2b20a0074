// Local calculations on their own: the start (allocate_all) switches to the
// local tape and a pool sized for the local independents and gives each its
// value, the chain rule carries the local result's derivatives back to the
// main variable it stands for, the main pool loses no block, and the local
// dependents keep their contracts (registration, index rows, direction
// counts).
#include <gtest/gtest.h>

#include "containers/imatrix.hpp"
#include "fatal_expect.hpp"
#include "local/local_calculations.hpp"
#include "three_passes.hpp"

namespace {

// A main calculation of 3 independents; the pools that local calculations
// made, and the registries they leave filled, go when a test ends.
class LocalCalculation : public ::testing::Test {
 protected:
  void TearDown() override {
    local_dep_var::num_vars = 0;
    local_init_pass1_var::num_vars = 0;
    empty_pool_table(calc.pool);
  }
  df1b2_test_calculation calc{3};
};

// The main variable g = a^2 x3 with a = x1 x2, its square computed as a
// local calculation on two local independents standing for a and x3.
void square_times_third_as_local_calculation(const init_df1b2vector& x, df1b2variable& g) {
  const df1b2variable a = x(1) * x(2);
  local_dep_df1b2variable d(g);
  EXPECT_EQ(d.xu, value(g));
  EXPECT_EQ(d.p, &g);
  EXPECT_FALSE(d.allocated());

  df1b2_gradlist::set_no_derivatives();
  local_init_pass1_df1b2variable la(value(a), a.u_dot);
  local_init_pass1_df1b2variable lb(value(x(3)), x(3).u_dot);
  EXPECT_FALSE(la.allocated());
  local_init_pass1_var::allocate_all();
  ASSERT_EQ(local_init_pass1_var::num_active_parameters, 2);
  EXPECT_EQ(f1b2gradlist, localf1b2gradlist);
  EXPECT_EQ(la.get_local_nvar(), 2);
  EXPECT_EQ(value(la), value(a));
  EXPECT_EQ(value(lb), value(x(3)));
  local_init_pass1_var::set_dot_all();
  {
    const df1b2variable r = la * la * lb;
    d = r;
  }
  la.dot_calcs(d, 0);
  lb.dot_calcs(d, 1);
  local_init_var::end_local_calculations();
  EXPECT_EQ(df1b2variable::nvar, 3);
  EXPECT_EQ(df1b2_gradlist::no_derivatives, 0);
}

}  // namespace

TEST_F(LocalCalculation, ChainRuleGivesTheMainDerivativesAndTheMainPoolKeepsItsBlocks) {
  init_df1b2vector x;
  x.allocate(1, 3);
  const double x1 = 0.5, x2 = -1.5, x3 = 2.0;
  x(1) = x1;
  x(2) = x2;
  x(3) = x3;
  const int main_units = calc.pool.num_allocated;
  for (int calculation = 1; calculation <= 3; ++calculation) {
    SCOPED_TRACE(calculation);
    {
      df1b2variable g(4.0);
      square_times_third_as_local_calculation(x, g);
      const double a = x1 * x2;
      EXPECT_DOUBLE_EQ(value(g), a * a * x3);
      EXPECT_DOUBLE_EQ(g.u_dot[0], 2 * a * x2 * x3);
      EXPECT_DOUBLE_EQ(g.u_dot[1], 2 * a * x1 * x3);
      EXPECT_DOUBLE_EQ(g.u_dot[2], a * a);
    }
    // The main recording ends: the blocks it freed go back to their pools.
    clear_tape(*f1b2gradlist);
    EXPECT_EQ(calc.pool.num_allocated, main_units);
  }
}

TEST_F(LocalCalculation, WithoutLocalIndependentsThePoolServesNoDirections) {
  df1b2_gradlist::set_no_derivatives();
  local_init_pass1_var::allocate_all();
  EXPECT_EQ(local_init_pass1_var::num_active_parameters, 0);
  EXPECT_EQ(df1b2variable::nvar, 0);
  EXPECT_NE(df1b2variable::pool, &calc.pool);
  {
    const df1b2variable v(1.5);
    EXPECT_EQ(v.get_local_nvar(), 0);
  }
  local_init_var::end_local_calculations();
  EXPECT_EQ(df1b2variable::pool, &calc.pool);
  EXPECT_EQ(df1b2variable(2.0).get_local_nvar(), 3);
}

TEST_F(LocalCalculation, DependentGivenTwoPointersHasABlockAndNoMainVariable) {
  double first = 0.0;
  double second = 0.0;
  const int records = f1b2gradlist->ncount;
  local_dep_df1b2variable d(&first, &second);
  EXPECT_EQ(d.index, 0);
  EXPECT_EQ(local_dep_var::num_vars, 1);
  EXPECT_EQ(local_dep_var::list[0], &d);
  EXPECT_TRUE(d.allocated());
  EXPECT_EQ(d.get_local_nvar(), 3);
  EXPECT_EQ(f1b2gradlist->ncount, records + 1);
  EXPECT_EQ(d.p, nullptr);
  EXPECT_EQ(d.pu1, &first);
  EXPECT_EQ(d.pu2, &second);
  EXPECT_FATAL(d = df1b2variable(1.0), 1, "local_dep_df1b2variable: assigned to, but it stands for no main variable\n");
}

namespace {

// The vector dependent leaves the getting and giving up of its elements'
// blocks to a class of its own; this one counts the calls.
class counting_dep_vector : public local_dep_df1b2vector {
 public:
  using local_dep_df1b2vector::local_dep_df1b2vector;
  void allocate() override { ++allocations; }
  void deallocate() override { ++deallocations; }
  int allocations = 0;
  int deallocations = 0;
};

}  // namespace

TEST_F(LocalCalculation, VectorDependentRegistersAndNumbersItsElements) {
  const df1b2vector main_vector(3, 6);
  const int units = calc.pool.num_allocated;
  counting_dep_vector d(main_vector);
  EXPECT_EQ(d.index, 0);
  ASSERT_EQ(local_dep_var::num_vars, 1);
  EXPECT_EQ(local_dep_var::list[0], &d);
  EXPECT_EQ(d.pv, &main_vector);
  // Its elements span the main vector's bounds, without blocks.
  EXPECT_EQ(d.indexmin(), 3);
  EXPECT_EQ(d.indexmax(), 6);
  for (int i = 3; i <= 6; ++i) EXPECT_FALSE(d(i).allocated());
  EXPECT_EQ(calc.pool.num_allocated, units);
  EXPECT_EQ(df1b2variable::noallocate, 0);

  EXPECT_EQ(d.nvar_calc(), 4);
  EXPECT_EQ(local_dep_var::nvarcalc_all(), 4);
  imatrix m(1, 8, 1, 2);
  m.initialize();
  int ii = 2;
  d.set_index(m, ii);
  EXPECT_EQ(ii, 6);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(m(row, 1), 0) << row;
    EXPECT_EQ(m(row, 2), row >= 2 && row <= 5 ? row : 0) << row;
  }
  local_dep_var::allocate_all();
  local_dep_var::deallocate_all();
  EXPECT_EQ(d.allocations, 1);
  EXPECT_EQ(d.deallocations, 1);

  // Made while elements are being made without blocks, it leaves that so.
  df1b2variable::noallocate = 1;
  const counting_dep_vector e(main_vector);
  EXPECT_EQ(df1b2variable::noallocate, 1);
  df1b2variable::noallocate = 0;
  EXPECT_EQ(e.index, 1);
}
