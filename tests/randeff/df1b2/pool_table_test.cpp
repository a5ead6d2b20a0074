// The pools of df1b2variable blocks: owner stamps in each unit, blocks going
// back to their own pool, the pool table and the pool stack that let a
// calculation with another nvar switch pools and come back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "fatal_expect.hpp"
#include "three_passes.hpp"

namespace {

std::int16_t nvar_stamp(const df1b2variable& v) {
  std::int16_t stamp;
  std::memcpy(&stamp, reinterpret_cast<const char*>(v.ptr) + 2, sizeof stamp);
  return stamp;
}

const adpool* owner_stamp(const df1b2variable& v) {
  const adpool* owner;
  std::memcpy(&owner, reinterpret_cast<const char*>(v.ptr) + 8, sizeof owner);
  return owner;
}

// Empties the pool table, deleting the pools that select_adpool made.
class PoolTable : public ::testing::Test {
 protected:
  void TearDown() override { empty_pool_table(outer.pool); }
  df1b2_test_calculation outer{5};
};

}  // namespace

TEST_F(PoolTable, UnitsCarryTheirPoolsNvarAndAddress) {
  const df1b2variable v(1.0);
  EXPECT_EQ(nvar_stamp(v), 5);
  EXPECT_EQ(owner_stamp(v), &outer.pool);
  EXPECT_EQ(v.get_local_nvar(), 5);
}

TEST_F(PoolTable, SwitchingPoolsAndBackRestoresThePreviousPool) {
  // Nothing records, so freed blocks go straight back to their pools.
  df1b2_gradlist::set_no_derivatives();
  auto* outer_variable = new df1b2variable(1.0);
  df1b2variable::save_adpool_pointer();
  select_adpool(2);
  adpool* inner = df1b2variable::pool;
  EXPECT_NE(inner, &outer.pool);
  EXPECT_EQ(df1b2variable::nvar, 2);
  EXPECT_EQ(df1b2variable::blocksize, df1b2_block_length(2));
  EXPECT_EQ(df1b2variable::adpool_nvar_stack[df1b2variable::adpool_stack_pointer - 1], 5);
  {
    const df1b2variable local(2.0);
    EXPECT_EQ(local.get_local_nvar(), 2);
    EXPECT_EQ(owner_stamp(local), inner);
    // A block of the outer calculation goes back to its own pool, whichever is current.
    const int outer_units = outer.pool.num_allocated;
    delete outer_variable;
    EXPECT_EQ(outer.pool.num_allocated, outer_units - 1);
    EXPECT_EQ(inner->num_allocated, 1);
  }
  EXPECT_EQ(inner->num_allocated, 0);
  df1b2variable::restore_adpool_pointer();
  EXPECT_EQ(df1b2variable::pool, &outer.pool);
  EXPECT_EQ(df1b2variable::nvar, 5);
  EXPECT_EQ(df1b2variable::blocksize, df1b2_block_length(5));
  EXPECT_EQ(df1b2variable(3.0).get_local_nvar(), 5);
}

TEST_F(PoolTable, EachNvarGetsOnePoolFoundAgainInTheTable) {
  select_adpool(2);
  adpool* two = df1b2variable::pool;
  // The outer pool was registered before it was set aside, then the new one.
  ASSERT_EQ(df1b2variable::adpool_counter, 2);
  EXPECT_EQ(df1b2variable::adpool_vector[0], &outer.pool);
  EXPECT_EQ(df1b2variable::nvar_vector[0], 5);
  EXPECT_EQ(df1b2variable::adpool_vector[1], two);
  EXPECT_EQ(df1b2variable::nvar_vector[1], 2);
  select_adpool(5);
  EXPECT_EQ(df1b2variable::pool, &outer.pool);
  select_adpool(2);
  EXPECT_EQ(df1b2variable::pool, two);
  select_adpool(2);
  EXPECT_EQ(df1b2variable::pool, two);
  EXPECT_EQ(df1b2variable::adpool_counter, 2);
  // Registering twice enters a pool once.
  register_adpool(two);
  EXPECT_EQ(df1b2variable::adpool_counter, 2);
  EXPECT_EQ(find_registered_adpool(5), &outer.pool);
  EXPECT_EQ(find_registered_adpool(3), nullptr);
}

TEST(PoolLimits, FullTablesAndStacksStopWithAMessage) {
  EXPECT_FATAL(
      {
        for (int k = 0; k < 49; ++k) {
          auto* p = new adpool();
          p->nvar = k;
          register_adpool(p);
        }
      },
      1, "need to increase adpool_counter\n");
  EXPECT_FATAL(
      {
        for (int k = 0; k <= df1b2variable::adpool_stack_size; ++k) df1b2variable::save_adpool_pointer();
      },
      1, "need to increase adpool_stack_size\n");
  EXPECT_FATAL(
      {
        df1b2variable::adpool_stack_pointer = 0;
        df1b2variable::restore_adpool_pointer();
      },
      1, "restore_adpool_pointer: the pool stack is empty\n");
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(2);
        const df1b2variable v(1.0);
        df1b2variable::nvar = 3;
        df1b2variable::set_blocksize();
      },
      1, "df1b2variable::set_blocksize: the current pool serves nvar 2, not 3\n");
}
