// df1b2variable: its block layout, sharing of blocks between holders, the
// constructors with and without blocks and records, and the assignment of a
// double.
#include <gtest/gtest.h>

#include <cstring>

#include "fatal_expect.hpp"
#include "three_passes.hpp"

namespace {

// The parts of a variable in block order, after the head and u.
std::vector<double*> parts(const df1b2variable& v) {
  // u_tilde is a single double; the other six hold one double for each of the nvar directions.
  return {v.u_dot, v.u_bar, v.u_dot_bar, v.u_tilde, v.u_dot_tilde, v.u_bar_tilde, v.u_dot_bar_tilde};
}

// Writes x into each part but leaves u alone. u_tilde gets one write only, since a second would
// land in u_dot_tilde.
void fill_parts(const df1b2variable& v, double x) {
  for (double* p : parts(v)) {
    const int n = p == v.u_tilde ? 1 : df1b2variable::nvar;
    for (int k = 0; k < n; ++k) p[k] = x;
  }
}

}  // namespace

// With nvar 3 the head takes doubles 0 and 1, u is at 2, and each directional part takes three:
// u_dot 3 to 5, u_bar 6 to 8, u_dot_bar 9 to 11. The single u_tilde at 12 moves the rest on by
// one.
TEST(Df1b2Variable, PartsLieInOneBlockInTheirOrder) {
  df1b2_test_calculation calc(3);
  df1b2variable v(2.5);
  const double* b = v.ptr;
  EXPECT_EQ(v.u, b + 2);
  EXPECT_EQ(v.u_dot, b + 3);
  EXPECT_EQ(v.u_bar, b + 6);
  EXPECT_EQ(v.u_dot_bar, b + 9);
  EXPECT_EQ(v.u_tilde, b + 12);
  EXPECT_EQ(v.u_dot_tilde, b + 13);
  EXPECT_EQ(v.u_bar_tilde, b + 16);
  EXPECT_EQ(v.u_dot_bar_tilde, b + 19);
  EXPECT_EQ(reinterpret_cast<const void*>(v.ncopies), reinterpret_cast<const void*>(b));
  // The count is of holders beyond the first, so a block with one holder has 0.
  EXPECT_EQ(*v.ncopies, 0);
  EXPECT_EQ(v.ind_index, -1);
  EXPECT_EQ(value(v), 2.5);
  // The parts and a spare double after them.
  EXPECT_GE(df1b2variable::blocksize, 4 + 6 * 3);
  // The pool measures its units in bytes, blocksize counts doubles.
  EXPECT_EQ(calc.pool.size, static_cast<unsigned int>(df1b2variable::blocksize) * sizeof(double));
  // With 8-byte pointers this is 68 bytes. The record check further down steps back over the tape
  // by this length.
  EXPECT_EQ(header_copy_bytes, 8 * static_cast<int>(sizeof(double*)) + 4);
}

TEST(Df1b2Variable, BlockIsSharedByItsHoldersAndFreedWithTheLast) {
  df1b2_test_calculation calc(2);
  // Nothing records, so a freed block goes straight back to its pool.
  df1b2_gradlist::set_no_derivatives();
  const int before = calc.pool.num_allocated;
  auto* first = new df1b2variable(1.0);
  auto* second = new df1b2variable(*first);
  // The switch makes the default constructor take no block, which lets the assignment below share
  // one. It is static and must be put back before other variables are made.
  df1b2variable::noallocate = 1;
  auto* third = new df1b2variable();
  df1b2variable::noallocate = 0;
  *third = *first;  // a variable without a block takes a share
  EXPECT_EQ(second->ptr, first->ptr);
  EXPECT_EQ(third->ptr, first->ptr);
  EXPECT_EQ(third->u_dot_bar_tilde, first->u_dot_bar_tilde);
  // Three holders count as 2, and the pool has given out one block for all of them.
  EXPECT_EQ(*first->ncopies, 2);
  EXPECT_EQ(calc.pool.num_allocated, before + 1);
  // The holder that made the block goes first, to show that the block belongs to whichever holder
  // is left.
  delete first;
  delete third;
  EXPECT_EQ(calc.pool.num_allocated, before + 1);
  EXPECT_EQ(*second->ncopies, 0);
  EXPECT_EQ(*second->u, 1.0);
  delete second;
  EXPECT_EQ(calc.pool.num_allocated, before);
}

TEST(Df1b2Variable, CopyOfAVariableWithoutABlockHasNone) {
  df1b2_test_calculation calc(1);
  // The typed null pointer only selects the constructor that leaves the variable without a block.
  const df1b2variable none(static_cast<const newadkludge*>(nullptr));
  const df1b2variable copy(none);
  EXPECT_TRUE(copy.unallocated());
  EXPECT_EQ(copy.ncopies, nullptr);
  EXPECT_EQ(copy.u, nullptr);
}

TEST(Df1b2Variable, ConstructorsAllocateAndRecordAsTheSwitchesSay) {
  df1b2_test_calculation calc(2);
  const int records = f1b2gradlist->ncount;
  df1b2variable::noallocate = 1;
  const df1b2variable unallocated;
  // The switch holds back the default constructor only: a variable made from a value still takes
  // its block and writes the one record counted below.
  const df1b2variable valued(2.5);
  df1b2variable::noallocate = 0;
  EXPECT_TRUE(unallocated.unallocated());
  EXPECT_EQ(unallocated.u_dot, nullptr);
  EXPECT_TRUE(valued.allocated());
  EXPECT_EQ(f1b2gradlist->ncount, records + 1);

  // This constructor takes a block and clears it but writes no record. The block's last double
  // holds a fixed mark.
  const df1b2variable quiet(static_cast<adkludge1*>(nullptr));
  EXPECT_EQ(f1b2gradlist->ncount, records + 1);
  EXPECT_EQ(quiet.ptr[df1b2variable::blocksize - 1], 8219.4);
  EXPECT_EQ(*quiet.u_dot_bar_tilde, 0.0);

  // With derivatives off, construction and assignment still set values but add nothing to the
  // tape.
  df1b2_gradlist::set_no_derivatives();
  df1b2variable plain(4.0);
  df1b2variable later;
  later = 3.0;
  df1b2_gradlist::set_yes_derivatives();
  EXPECT_EQ(*plain.u, 4.0);
  EXPECT_EQ(*later.u, 3.0);
  EXPECT_EQ(f1b2gradlist->ncount, records + 1);
}

TEST(Df1b2Variable, AssigningADoubleClearsEveryPartAndRecordsANewStart) {
  df1b2_test_calculation calc(2);
  df1b2variable v(1.0);
  v.ind_index = 4;
  // Old contents in each part show that the assignment clears them and doesn't just find them
  // zero.
  fill_parts(v, 7.0);
  // Counted after the constructor, whose own record must not enter the difference.
  const int records = f1b2gradlist->ncount;
  v = -2.0;
  EXPECT_EQ(*v.u, -2.0);
  EXPECT_EQ(v.ind_index, -1);
  for (const double* p : parts(v)) EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(v.u_dot_bar_tilde[1], 0.0);
  // "YS" (the end of the old value) and then "AZ".
  EXPECT_EQ(f1b2gradlist->ncount, records + 2);
  const char* end = f1b2gradlist->list.bptr;
  // The tape is read back from its end. With a 68-byte header copy the last record takes 2 + 68 +
  // 4 = 74 bytes, and the one before it 2 + 68 = 70, so its tag starts 144 bytes back.
  EXPECT_EQ(std::string(end - (2 + header_copy_bytes + 4), 2), "AZ");
  EXPECT_EQ(std::string(end - (2 + header_copy_bytes + 4) - (2 + header_copy_bytes), 2), "YS");
}

TEST(Df1b2Variable, DeallocateGivesTheBlockUpAndAllocateTakesANewOne) {
  df1b2_test_calculation calc(1);
  // Nothing records, so a freed block goes straight back to its pool.
  df1b2_gradlist::set_no_derivatives();
  const int before = calc.pool.num_allocated;
  df1b2variable v(3.0);
  v.deallocate();
  EXPECT_TRUE(v.unallocated());
  EXPECT_EQ(calc.pool.num_allocated, before);
  v.allocate();
  EXPECT_TRUE(v.allocated());
  // The new block starts at 0 and keeps nothing of the 3 held before.
  EXPECT_EQ(*v.u, 0.0);
  EXPECT_EQ(calc.pool.num_allocated, before + 1);
}

TEST(Df1b2Variable, IndependentVariablesCarryAUnitDirectionAndNoRecord) {
  df1b2_test_calculation calc(3);
  const int records = f1b2gradlist->ncount;
  init_df1b2vector x;
  x.allocate(0, 2);
  EXPECT_EQ(f1b2gradlist->ncount, records);
  for (int i = 0; i <= 2; ++i) {
    // Independents are numbered from 1 whatever the vector's lower bound, so x(0) is number 1 and
    // carries direction 0.
    EXPECT_EQ(x(i).get_index(), i + 1);
    EXPECT_EQ(x(i).ind_index, i + 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(x(i).u_dot[k], k == i ? 1.0 : 0.0);
  }
  // This overwrites the unit direction too, so the assignment below has to rebuild it. Assigning
  // to an ordinary variable would clear u_dot and write records.
  fill_parts(x(1), 5.0);
  x(1) = 0.5;
  EXPECT_EQ(*x(1).u, 0.5);
  EXPECT_EQ(x(1).u_dot[0], 0.0);
  EXPECT_EQ(x(1).u_dot[1], 1.0);
  EXPECT_EQ(x(1).u_bar[1], 0.0);
  EXPECT_EQ(*x(1).u_tilde, 0.0);
  EXPECT_EQ(f1b2gradlist->ncount, records);
}

TEST(Df1b2Variable, AVectorOfIndependentsMadeAgainStartsAfreshAndGivesItsBlocksBack) {
  df1b2_test_calculation calc(3);
  const int before = calc.pool.num_allocated;
  init_df1b2vector x;
  // Shrinking into the kept storage, growing beyond it, and back.
  for (const int n : {3, 2, 5, 3}) {
    SCOPED_TRACE(n);
    x.allocate(1, n);
    EXPECT_EQ(calc.pool.num_allocated, before + n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(x(i).get_index(), i);
      EXPECT_EQ(*x(i).u, 0.0);
      EXPECT_EQ(x(i).u_bar[0], 0.0);
      // With n = 5 there are more elements than the three directions, so elements 4 and 5 have no
      // direction of their own and their u_dot is all zero.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(x(i).u_dot[k], k == i - 1 ? 1.0 : 0.0);
      // Leaves old values behind, so the next round shows whether allocate clears storage it uses
      // again.
      fill_parts(x(i), 7.0);
      *x(i).u = 7.0;
    }
    x.deallocate();
    EXPECT_EQ(calc.pool.num_allocated, before);
    EXPECT_EQ(x.indexmax(), 0);
  }
}

TEST(Df1b2Variable, MisuseStopsWithAMessage) {
  EXPECT_FATAL(
      {
        df1b2variable::pool = nullptr;
        df1b2variable v(1.0);
      },
      1, "df1b2variable: no pool is current, so no block can be allocated\n");
  // Sharing needs a block on the right-hand side. Only the target of an assignment may be without
  // one.
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(1);
        df1b2variable z(1.0);
        df1b2variable none(static_cast<const newadkludge*>(nullptr));
        z = none;
      },
      1, "df1b2variable::operator=: the source has no block\n");
#ifdef MORVIL_SAFE_BUILD
  // The pool was made for nvar 1, with blocks of 11 doubles or 88 bytes. Raising nvar alone would
  // let the parts run past the block's end, and builds with this macro stop at the mismatch.
  EXPECT_FATAL(
      {
        df1b2_test_calculation calc(1);
        df1b2variable::nvar = 4;  // changed without a pool for it
        df1b2variable v(1.0);
      },
      1, "df1b2variable: the current pool's blocks (88 bytes) are not those of nvar 4\n");
#endif
}
