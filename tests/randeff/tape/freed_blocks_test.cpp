// Blocks freed while a tape records wait for the tape's next recording and
// then go back to the pools that own them, whichever pool is current, so a
// pool serves recording after recording without growing; a tape deleted
// before its next recording gives them back too.
#include <gtest/gtest.h>

#include "three_passes.hpp"

namespace {

// Records f = a b + sum of 10 products, each a freed intermediate, and
// within it a calculation on a pool for nvar 1, as a separable call
// switches pools; returns that pool.
adpool* record_with_freed_blocks(const df1b2variable& a, const df1b2variable& b) {
  df1b2variable f = a * b;
  for (int k = 0; k < 10; ++k) f = f + a * b;
  df1b2variable::save_adpool_pointer();
  select_adpool(1);
  adpool* inner = df1b2variable::pool;
  {
    const df1b2variable c(3.0);
    const df1b2variable d = c * c;
  }
  df1b2variable::restore_adpool_pointer();
  return inner;
}

class FreedBlocks : public ::testing::Test {
 protected:
  void TearDown() override { empty_pool_table(calc.pool); }
  df1b2_test_calculation calc{2};
};

}  // namespace

TEST_F(FreedBlocks, GoBackToTheirOwnPoolsWhenTheNextRecordingBegins) {
  const df1b2variable a(1.5);
  const df1b2variable b(-2.0);
  const int live = calc.pool.num_allocated;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    adpool* inner = record_with_freed_blocks(a, b);
    // f, its 20 intermediates and the inner calculation's two blocks are kept.
    EXPECT_EQ(f1b2gradlist->freed.size(), 23u);
    EXPECT_EQ(calc.pool.num_allocated, live + 21);
    EXPECT_EQ(inner->num_allocated, 2);
    EXPECT_EQ(f1b2gradlist->blocks_reused, 0);
    clear_tape(*f1b2gradlist);
    EXPECT_EQ(f1b2gradlist->freed.size(), 0u);
    EXPECT_EQ(calc.pool.num_allocated, live);
    EXPECT_EQ(inner->num_allocated, 0);
    EXPECT_EQ(inner->num_chunks, 1);
  }
  EXPECT_EQ(calc.pool.num_chunks, 1);
}

TEST_F(FreedBlocks, ADeletedTapeGivesItsKeptBlocksBack) {
  const df1b2variable a(1.5);
  const int live = calc.pool.num_allocated;
  { const df1b2variable t = a * a; }
  EXPECT_EQ(calc.pool.num_allocated, live + 1);
  delete_main_tape();
  EXPECT_EQ(calc.pool.num_allocated, live);
}

TEST_F(FreedBlocks, GoBackAtOnceWhereNoRecordCanReferToThem) {
  const df1b2variable a(1.5);
  const double* freed;
  // While recording is off: between the records of a recording (as here),
  // where the block may have had a life on the tape, the tape then reuses
  // its blocks; in the passes it does not.
  df1b2_gradlist::set_no_derivatives();
  for (int pass : {1, 0}) {
    df1b2variable::passnumber = pass;
    {
      const df1b2variable t = a * a;
      freed = t.ptr;
    }
    EXPECT_EQ(df1b2variable(1.0).ptr, freed);
    EXPECT_EQ(f1b2gradlist->freed.size(), 0u);
    EXPECT_EQ(f1b2gradlist->blocks_reused, pass == 0);
  }
  // After the tape is cleared, before the next recording's first record.
  df1b2_gradlist::set_yes_derivatives();
  {
    const df1b2variable t(2.0);
    freed = t.ptr;
    clear_tape(*f1b2gradlist);
  }
  EXPECT_EQ(df1b2variable(1.0).ptr, freed);
}
