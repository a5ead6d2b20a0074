// Unit pools: chunk layout, last-in first-out reuse, growth by chunks with
// every unit inside its chunk, size rules and the owner stamp of adpool.
#include <fvar.hpp>

#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// Address of the chunk a chunk links back to (its first cell).
char* previous_chunk(char* chunk) {
  // The copy takes the first pointer-sized bytes of the chunk as the link, so raw storage is never
  // read through a pointer of another type. The first chunk of a pool holds null here, which ends
  // the chain.
  char* previous;
  std::memcpy(&previous, chunk, sizeof previous);
  return previous;
}

// The pool must have handed out a unit already, and first must still point into last_chunk. The
// lower bound keeps the units clear of the link at the chunk's start; the upper bound keeps the
// end of the last unit inside the chunk.
template <class Pool>
void expect_units_inside_newest_chunk(Pool& pool, long chunk_bytes) {
  char* chunk = pool.last_chunk;
  char* first = reinterpret_cast<char*>(pool.first);
  EXPECT_GE(first, chunk + sizeof(char*));
  // Widening nelem to long makes the offset a signed long instead of an unsigned int product.
  EXPECT_LE(first + long(pool.nelem) * pool.size, chunk + chunk_bytes);
}

}  // namespace

// Each count is what fits in one chunk after the link, rounded down. The products stay close
// together: 5415 units of 12 bytes take 64980 bytes, 1353 units of 48 take 64944.
TEST(UnitPool, UnitsPerChunkFollowTheUnitSize) {
  struct Case {
    unsigned int size;
    int nelem;
  };
  for (Case c : {Case{12, 5415}, Case{16, 4061}, Case{24, 2707}, Case{28, 2320}, Case{48, 1353}}) {
    dfpool pool(c.size);
    // One unit is taken first because the helper needs a chunk behind last_chunk and first.
    pool.alloc();
    EXPECT_EQ(pool.nelem, c.nelem) << c.size;
    expect_units_inside_newest_chunk(pool, dfpool::chunk_bytes);
  }
}

TEST(UnitPool, GrowsByAChunkLinkedToThePreviousOne) {
  dfpool pool(16);
  std::set<void*> handed_out;
  // 4061 is the count for 16-byte units in the table above, so this loop uses up the first chunk
  // exactly and the next alloc must add a second. The set drops repeated addresses, so its final
  // size of 4062 proves that no unit was handed out twice.
  for (int k = 0; k < 4061; ++k) handed_out.insert(pool.alloc());
  EXPECT_EQ(pool.num_chunks, 1);
  // Saved before the pool grows, because last_chunk then moves on to the new chunk.
  char* first_chunk = pool.last_chunk;
  EXPECT_EQ(previous_chunk(first_chunk), nullptr);
  handed_out.insert(pool.alloc());
  EXPECT_EQ(pool.num_chunks, 2);
  EXPECT_EQ(previous_chunk(pool.last_chunk), first_chunk);
  EXPECT_EQ(handed_out.size(), 4062u);
  EXPECT_EQ(pool.num_allocated, 4062);
  // Deallocating gives up the unit size along with the chunks, so the pool needs a new size before
  // it can grow again. The addresses in the set are dangling from here on.
  pool.deallocate();
  EXPECT_EQ(pool.num_chunks, 0);
  EXPECT_EQ(pool.size, 0u);
  EXPECT_EQ(pool.head, nullptr);
}

TEST(UnitPool, ReusesUnitsLastInFirstOut) {
  dfpool pool(16);
  void* a = pool.alloc();
  void* b = pool.alloc();
  // Each free puts the unit at the head of the list, so after a and then b the list reads b, a,
  // and the next two allocs return them in that order.
  pool.free(a);
  pool.free(b);
  EXPECT_EQ(pool.alloc(), b);
  EXPECT_EQ(pool.alloc(), a);
  EXPECT_EQ(pool.num_allocated, 2);
}

TEST(UnitPool, UnitSizeIsFixedOnceSet) {
  dfpool pool(16);
  // Repeating the current size is accepted; a different one is reported on stderr and ignored, and
  // the program goes on.
  pool.set_size(16);
  EXPECT_EQ(pool.size, 16u);
  testing::internal::CaptureStderr();
  pool.set_size(24);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "You can not change the allocation size in mid stream\n");
  EXPECT_EQ(pool.size, 16u);
  // A unit must hold the free-list link.
  EXPECT_EQ(dfpool(2).size, sizeof(void*));
  // A pool built without a size takes its first one from set_size.
  dfpool unsized;
  unsized.set_size(40);
  EXPECT_EQ(unsized.size, 40u);
}

TEST(UnitPool, VectorShapePoolIsCutForShapeRecordsUnlessSizedOtherwise) {
  vector_shape_pool shapes;
  EXPECT_EQ(shapes.size, sizeof(vector_shape));
  void* unit = shapes.alloc();
  // The same count as for 12-byte units in the table above.
  EXPECT_EQ(shapes.nelem, 5415);
  // The record is built in the unit's own storage, so the unit goes back through the pool's free
  // and not through delete.
  vector_shape* record = ::new (unit) vector_shape(2, 7);
  EXPECT_EQ(record->indexmax(), 7);
  shapes.free(unit);
  EXPECT_EQ(shapes.num_allocated, 0);
  EXPECT_EQ(vector_shape_pool(40).size, 40u);
  // A size too small for the free-list link is raised just as dfpool raises it, while 0 stays 0
  // and means that no size is set.
  EXPECT_EQ(vector_shape_pool(2).size, dfpool(2).size);
  EXPECT_EQ(vector_shape_pool(0).size, 0u);
}

TEST(UnitPoolDeathTest, PoolWithoutUnitSizeCannotGrow) {
  EXPECT_FATAL(dfpool(0).alloc(), 1, "error in dfpool object  you must set the unit size \n");
  EXPECT_FATAL(adpool(0).alloc(), 1, "error in adpool object  you must set the unit size \n");
}

TEST(UnitPool, CleanZeroesAllButTheOuterCellsOfEachUnit) {
  dfpool pool(32);
  // A 32-byte unit is four doubles. The unit is still handed out when clean runs, so clean also
  // reaches units in use: cells 1 and 2 become zero and cell 3 keeps its 4.0.
  double* unit = static_cast<double*>(pool.alloc());
  for (int k = 0; k < 4; ++k) unit[k] = k + 1.0;
  pool.clean();
  EXPECT_EQ(unit[1], 0.0);
  EXPECT_EQ(unit[2], 0.0);
  EXPECT_EQ(unit[3], 4.0);
}

#ifdef MORVIL_SAFE_BUILD
TEST(UnitPoolDeathTest, ClassPoolRefusesARequestOfAnotherSize) {
  dfpool* pool = nullptr;
  EXPECT_NE(pooled_unit_new(pool, 16, 16), nullptr);
  // The first call starts from a null pool pointer and still returns a unit. The owner is made
  // after it, so that it deletes the pool which that call left in the pointer.
  const std::unique_ptr<dfpool> owner(pool);
  EXPECT_FATAL(pooled_unit_new(pool, 16, 24), 1, "incorrect size requested in dfpool\n");
}
#endif

TEST(AdPool, StampsUnitsWithOwnerAndPool) {
  // The count is shared by all pools of the process, so the test compares with its starting value.
  // The inner block makes the destructor run before the last check.
  const int before = adpool::num_adpools;
  {
    adpool pool(24);
    EXPECT_EQ(adpool::num_adpools, before + 1);
    pool.nvar = 0x1234;
    char* unit = static_cast<char*>(pool.alloc());
    std::uint16_t tag;
    // The stamp lies inside the unit: the pool's nvar in bytes 2 and 3, the address of the pool
    // from byte 8.
    std::memcpy(&tag, unit + 2, sizeof tag);
    adpool* owner;
    std::memcpy(&owner, unit + 8, sizeof owner);
    EXPECT_EQ(tag, 0x1234);
    EXPECT_EQ(owner, &pool);
    expect_units_inside_newest_chunk(pool, adpool::chunk_bytes);
    const int free_units = pool.depth_check();
    pool.free(unit);
    EXPECT_EQ(pool.depth_check(), free_units + 1);
    // With 8-byte pointers the stamp ends at byte 16, so a smaller request is raised to 16.
    EXPECT_EQ(adpool(4).size, 16u);
  }
  EXPECT_EQ(adpool::num_adpools, before);
}

TEST(AdPoolDeathTest, RefusesAUnitStampedByAnotherOwner) {
  auto free_after_owner_changed = [] {
    adpool pool(24);
    pool.nvar = 3;
    void* unit = pool.alloc();
    // The unit keeps the 3 it was stamped with while the pool now says 4, and free compares the
    // two.
    pool.nvar = 4;
    pool.free(unit);
  };
  EXPECT_FATAL(free_after_owner_changed(), 1, "trying to add wrong sized memory block to adpool\n");
}

TEST(AdPool, KeepsARefusedUnitOffItsFreeList) {
  // With an exit hook that returns, a unit another owner stamped must not be
  // handed out again as one of this pool's blocks.
  const ad_exit_function saved_hook = ad_exit;
  // Because this hook returns, free carries on after its report, and the test can see what became
  // of the unit.
  ad_exit = [](int) {};
  adpool pool(24);
  pool.nvar = 3;
  void* unit = pool.alloc();
  const int free_units = pool.depth_check();
  pool.nvar = 4;
  testing::internal::CaptureStderr();
  pool.free(unit);
  const std::string report = testing::internal::GetCapturedStderr();
  // Restored before the checks, so that later tests get the usual exit behaviour.
  ad_exit = saved_hook;
  EXPECT_EQ(report, "trying to add wrong sized memory block to adpool\n");
  EXPECT_EQ(pool.depth_check(), free_units);
  // Last-in first-out reuse would return this very unit had it been linked in.
  EXPECT_NE(pool.alloc(), unit);
}

TEST(AdPool, HeldUnitsGoBackAsTheirFreesInTurnWould) {
  // Two pools in the same state: one frees units one at a time, the other
  // holds them and frees the chain; both must then hand out the same units.
  adpool freeing(24);
  adpool holding(24);
  // The two pools have different addresses, so units are compared by their position from first.
  // This holds while each pool has a single chunk.
  auto index_of = [](const adpool& pool, void* unit) {
    return (static_cast<char*>(unit) - reinterpret_cast<char*>(pool.first)) / pool.size;
  };
  std::vector<void*> by_free, by_hold;
  for (int k = 0; k < 5; ++k) {
    by_free.push_back(freeing.alloc());
    by_hold.push_back(holding.alloc());
  }
  adpool::unit_chain chain;
  // Freeing an empty chain changes nothing: the count stays at 5.
  holding.free_chain(chain);
  EXPECT_EQ(holding.num_allocated, 5);
  for (int k : {3, 0, 4}) {
    freeing.free(by_free[k]);
    holding.hold(by_hold[k], chain);
  }
  EXPECT_EQ(chain.size(), 3);
  // Held units still count as allocated and are not on the free list until the chain is freed.
  EXPECT_EQ(holding.num_allocated, 5);
  const int free_units = holding.depth_check();
  holding.free_chain(chain);
  EXPECT_EQ(chain.size(), 0);
  EXPECT_EQ(holding.num_allocated, freeing.num_allocated);
  EXPECT_EQ(holding.depth_check(), free_units + 3);
  // Five allocs go past the three returned units, so the order of the list behind them is compared
  // too.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(index_of(holding, holding.alloc()), index_of(freeing, freeing.alloc())) << k;
  }
}

TEST(AdPoolDeathTest, RefusesToHoldAUnitStampedForAnotherNvar) {
  adpool pool(24);
  pool.nvar = 3;
  void* unit = pool.alloc();
  const std::uint16_t other = 4;
  // Overwriting bytes 2 and 3 changes the stamp while the pool keeps its nvar of 3. The refusal
  // comes from hold itself, before any chain is freed.
  std::memcpy(static_cast<char*>(unit) + 2, &other, sizeof other);
  adpool::unit_chain chain;
  EXPECT_FATAL(pool.hold(unit, chain), 1, "trying to add wrong sized memory block to adpool\n");
}

TEST(AdPool, RefusedSizeChangeNamesBothSizes) {
  adpool pool(24);
  testing::internal::CaptureStderr();
  pool.set_size(32);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "You can not change the allocation size in mid stream\n"
            " current size is 24 trying to change to 32\n");
}
