// The array memory block allocator: first fit with splitting, merging release,
// tail shrinking, the high-water marks and the end-of-arena refusal. Each test
// sets up the engine state the allocator reads (arena, block list, instance).
#include <fvar.hpp>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <random>
#include <vector>

#include "engine/engine_room.hpp"
#include "fatal_expect.hpp"

namespace {

// Each test runs on a fresh arena of 4096 bytes with an empty block list. Tests that need another
// size call restart, which tears the state down and builds it again, so pointers taken before it
// must not be used afterwards.
class ArrayMemoryBlock : public ::testing::Test {
 protected:
  void SetUp() override { start(4096); }
  void TearDown() override { stop(); }

  // The size is set before the arena is allocated. One engine instance is declared because arr_new
  // ends the run when instances is 0, and num_free_obj is zeroed because it is a global that would
  // otherwise carry over free blocks left by an earlier test.
  void start(unsigned long size) {
    gradient_structure::ARRAY_MEMBLOCK_SIZE = size;
    allocate_array_memory_block();
    gradient_structure::ARR_LIST1 = new arr_list;
    gradient_structure::instances = 1;
    gradient_structure::max_last_offset = 0;
    num_free_obj = 0;
  }
  void stop() {
    delete gradient_structure::ARR_LIST1;
    gradient_structure::ARR_LIST1 = nullptr;
    free_array_memory_block();
    gradient_structure::instances = 0;
    gradient_structure::max_last_offset = 0;
  }
  void restart(unsigned long size) {
    stop();
    start(size);
  }

  static arr_list& list() { return *gradient_structure::ARR_LIST1; }
  static char* base() { return gradient_structure::ARRAY_MEMBLOCK_BASE; }
  static unsigned long offset_of(double_and_int* p) {
    return static_cast<unsigned long>(reinterpret_cast<char*>(p) - base());
  }
  // The first cell of a block holds the pointer to its arr_link, so tests that fill a block start
  // at cell 1 or byte 8. The tests also read this pointer after arr_free, relying on release
  // leaving that cell as it was.
  static arr_link* descriptor(double_and_int* p) {
    arr_link* b;
    std::memcpy(&b, p, sizeof b);
    return b;
  }
  // A block of the given bytes followed by a one-cell guard, so that the block
  // is not the last one and goes into the free list when released.
  static double_and_int* guarded(unsigned int bytes) {
    // Requests are counted in cells of 8 bytes, so bytes should be a multiple of 8: 200 asks for
    // 25 cells, while a remainder would be dropped by the division.
    double_and_int* p = arr_new(bytes / 8);
    arr_new(1);
    return p;
  }

  // Checks every invariant of the block list against the arena.
  static void expect_consistent() {
    std::vector<arr_link*> order;
    // The walk goes from the highest block down, and inserting at the front turns it into
    // ascending address order for the checks below.
    for (arr_link* b = list().last; b; b = b->prev) order.insert(order.begin(), b);
    ASSERT_EQ(static_cast<long>(order.size()), list().number_arr_links);
    unsigned long end = 0;
    int free_blocks = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      arr_link* b = order[k];
      // With no gap or overlap, each offset equals the sum of the sizes before it: blocks of 24,
      // 40 and 56 bytes lie at 0, 24 and 64, and end reaches 120.
      EXPECT_EQ(b->offset, end) << "blocks tile the used part";
      EXPECT_EQ(b->size % 8, 0u);
      EXPECT_EQ(b->prev, k == 0 ? nullptr : order[k - 1]);
      EXPECT_EQ(b->next, k + 1 == order.size() ? nullptr : order[k + 1]);
      if (b->status == 0) {
        ++free_blocks;
        EXPECT_NE(b, list().last) << "the last block is never free";
        if (k > 0) {
          EXPECT_NE(order[k - 1]->status, 0u) << "free neighbours merge";
        }
      }
      end += b->size;
    }
    EXPECT_EQ(end, list().last_offset);
    // The comparison is strict because a block that would end exactly at the arena size is
    // refused.
    EXPECT_LT(list().last_offset, gradient_structure::ARRAY_MEMBLOCK_SIZE);
    EXPECT_GE(list().max_last_offset, list().last_offset);
    int listed = 0;
    // The free chain is walked separately from the address order. Comparing both counts with
    // num_free_obj reveals a free block missing from the chain or a global counter that has
    // drifted.
    for (arr_link* b = list().free_last; b; b = b->free_prev) {
      ++listed;
      EXPECT_EQ(b->status, 0u);
      if (b->free_prev) {
        EXPECT_EQ(b->free_prev->free_next, b);
      }
    }
    EXPECT_EQ(listed, free_blocks);
    EXPECT_EQ(num_free_obj, free_blocks);
  }
};

using ArrayMemoryBlockDeathTest = ArrayMemoryBlock;

TEST_F(ArrayMemoryBlock, ArenaStartIsEightAlignedWithEveryByteOfTheSizeUsable) {
  const humungous_pointer& arena = gradient_structure::ARRAY_MEMBLOCK_BASE;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arena.ptr) % 8, 0u);
  // The adjustment is the number of bytes the start was advanced to reach a multiple of 8, hence 0
  // to 7.
  EXPECT_GE(arena.adjustment, 0);
  EXPECT_LT(arena.adjustment, 8);
  ASSERT_NE(arr_link::xpool, nullptr);
  EXPECT_EQ(arr_link::xpool->size, sizeof(arr_link));
}

TEST_F(ArrayMemoryBlock, FirstBlockStartsTheArenaAndReleasingItEmptiesIt) {
  double_and_int* p = arr_new(5);
  EXPECT_EQ(offset_of(p), 0u);
  EXPECT_EQ(list().get_last_offset(), 40u);
  EXPECT_EQ(list().get_number_arr_links(), 1);
  arr_link* b = descriptor(p);
  EXPECT_EQ(b, list().last);
  EXPECT_EQ(b->status, 1u);
  EXPECT_EQ(b->size, 40u);
  EXPECT_EQ(b->offset, 0u);

  // The only block is also the last one, so its release lowers the used end instead of putting it
  // in the free list, and num_free_obj stays 0.
  arr_free(p);
  EXPECT_EQ(list().get_last_offset(), 0u);
  EXPECT_EQ(list().get_number_arr_links(), 0);
  EXPECT_EQ(list().last, nullptr);
  EXPECT_EQ(num_free_obj, 0);
}

TEST_F(ArrayMemoryBlock, HighWaterMarksOutliveReleaseUntilReset) {
  double_and_int* a = arr_new(10);
  double_and_int* b = arr_new(20);
  arr_free(b);
  arr_free(a);
  EXPECT_EQ(list().get_last_offset(), 0u);
  // The peak is 10 plus 20 cells, which is 240 bytes. Both releases lower the used end but leave
  // the two marks alone.
  EXPECT_EQ(list().get_max_last_offset(), 240u);
  EXPECT_EQ(gradient_structure::max_last_offset, 240);
  list().reset_max_last_offset();
  EXPECT_EQ(list().get_max_last_offset(), 0u);
  arr_free(arr_new(3));
  EXPECT_EQ(list().get_max_last_offset(), 24u);
  EXPECT_EQ(gradient_structure::max_last_offset, 240) << "the engine's mark is only raised";
}

TEST_F(ArrayMemoryBlock, ReleasedMiddleBlockIsReusedWholeForAnEqualRequest) {
  arr_new(4);
  double_and_int* b = arr_new(6);
  arr_new(4);
  arr_free(b);
  EXPECT_EQ(num_free_obj, 1);
  EXPECT_EQ(list().free_last, descriptor(b));
  expect_consistent();

  // A released middle block keeps its descriptor in the address list, so this count includes it
  // and reuse must leave the number unchanged.
  const long links = list().get_number_arr_links();
  double_and_int* again = arr_new(6);
  EXPECT_EQ(again, b);
  EXPECT_EQ(list().get_number_arr_links(), links) << "no new descriptor";
  EXPECT_EQ(num_free_obj, 0);
  EXPECT_EQ(list().free_last, nullptr);
  expect_consistent();
}

TEST_F(ArrayMemoryBlock, SplitsAFreeBlockOnlyWhenTheSurplusExceedsFiftyBytes) {
  struct Case {
    unsigned int request_bytes;
    unsigned int handed_out_bytes;  // size of the used block
    unsigned int left_free_bytes;   // 0 when the block is taken whole
  };
  // From a free block of 200 bytes, 136 leaves 64 and 144 leaves 56, so both split. A request for
  // 152 would leave only 48, so all 200 bytes are handed out.
  const Case cases[] = {{136, 136, 64}, {144, 144, 56}, {152, 200, 0}, {200, 200, 0}};
  for (const Case& c : cases) {
    restart(4096);
    // These 16 bytes keep the free block away from the arena start, so the offset of the remainder
    // is tested with a nonzero base: 16 + 136 = 152 in the first case.
    arr_new(2);
    double_and_int* free_block = guarded(200);
    arr_free(free_block);
    const long links = list().get_number_arr_links();

    double_and_int* p = arr_new(c.request_bytes / 8);
    EXPECT_EQ(p, free_block) << c.request_bytes << ": the lower part is handed out";
    EXPECT_EQ(descriptor(p)->size, c.handed_out_bytes) << c.request_bytes;
    if (c.left_free_bytes) {
      arr_link* rest = descriptor(p)->next;
      EXPECT_EQ(rest->status, 0u);
      EXPECT_EQ(rest->size, c.left_free_bytes) << c.request_bytes;
      EXPECT_EQ(rest->offset, offset_of(p) + c.request_bytes);
      EXPECT_EQ(list().free_last, rest);
      EXPECT_EQ(list().get_number_arr_links(), links + 1);
    } else {
      EXPECT_EQ(list().free_last, nullptr) << c.request_bytes;
      EXPECT_EQ(list().get_number_arr_links(), links);
    }
    expect_consistent();
  }
}

// The search starts at free_last and follows free_prev, so the latest release is tried first. The
// guards keep the three blocks from merging, which would leave one large block and no order to
// observe.
TEST_F(ArrayMemoryBlock, FirstFitTakesTheNewestFreedBlockThatIsLargeEnough) {
  double_and_int* older = guarded(80);
  double_and_int* newer = guarded(80);
  double_and_int* small = guarded(16);
  arr_free(older);
  arr_free(newer);
  arr_free(small);
  EXPECT_EQ(num_free_obj, 3);
  EXPECT_EQ(arr_new(10), newer) << "the smaller, newest block is passed over";
  EXPECT_EQ(arr_new(10), older);
  // Only the 16-byte block is still free here, too small for 80 bytes, so the next block must
  // start at the current end.
  const unsigned long end = list().get_last_offset();
  EXPECT_EQ(offset_of(arr_new(10)), end) << "nothing left that fits: appended";
  expect_consistent();
}

TEST_F(ArrayMemoryBlock, ReleasingTheLastBlockAlsoReturnsAFreeBlockBelowIt) {
  double_and_int* a = arr_new(3);
  double_and_int* b = arr_new(5);
  double_and_int* c = arr_new(7);
  arr_free(b);
  // The middle block was released, so the used end stays at 24 + 40 + 56 = 120. Releasing the last
  // block then takes off 56 and 40, leaving 24.
  EXPECT_EQ(list().get_last_offset(), 120u);
  arr_free(c);
  EXPECT_EQ(list().get_last_offset(), 24u) << "lowered by both sizes";
  EXPECT_EQ(list().get_number_arr_links(), 1);
  EXPECT_EQ(list().last, descriptor(a));
  EXPECT_EQ(descriptor(a)->next, nullptr);
  EXPECT_EQ(num_free_obj, 0);
  expect_consistent();
}

TEST_F(ArrayMemoryBlock, ReleasingABlockBetweenTwoFreeBlocksMergesAllThree) {
  double_and_int* a = arr_new(3);
  double_and_int* b = arr_new(5);
  double_and_int* c = arr_new(7);
  double_and_int* d = arr_new(1);
  arr_free(a);
  arr_free(c);
  EXPECT_EQ(list().get_number_arr_links(), 4);
  EXPECT_EQ(num_free_obj, 2);
  // The neighbours at offsets 0 and 64 are already free, so this release joins 24, 40 and 56 bytes
  // into one block of 120 and removes two of the four descriptors.
  arr_free(b);
  EXPECT_EQ(list().get_number_arr_links(), 2) << "two fewer descriptors";
  EXPECT_EQ(num_free_obj, 1);
  arr_link* merged = list().free_last;
  EXPECT_EQ(merged->offset, 0u);
  EXPECT_EQ(merged->size, 120u);
  EXPECT_EQ(merged->next, descriptor(d));
  expect_consistent();
  // The last block sits directly above the merged one, so this single release returns both and
  // empties the arena.
  arr_free(d);
  EXPECT_EQ(list().get_last_offset(), 0u);
  EXPECT_EQ(list().get_number_arr_links(), 0);
  EXPECT_EQ(num_free_obj, 0);
}

TEST_F(ArrayMemoryBlock, RandomTrafficKeepsTheArenaTiledAndLiveCellsIntact) {
  restart(1 << 17);
  // A fixed seed makes the sequence of requests and releases repeatable, so a failure can be
  // reproduced.
  std::mt19937 random(12345);
  struct Live {
    double_and_int* p;
    unsigned int cells;
    std::uint64_t tag;
  };
  std::vector<Live> live;
  std::uint64_t next_tag = 1;
  auto cells_of = [](double_and_int* p) { return reinterpret_cast<std::uint64_t*>(p); };
  auto verify_and_free = [&](size_t k) {
    const Live& v = live[k];
    // Cell 0 is skipped because it holds the descriptor pointer. The contents are checked before
    // the release, while the block still belongs to the test.
    for (unsigned int j = 1; j < v.cells; ++j) ASSERT_EQ(cells_of(v.p)[j], v.tag + j);
    arr_free(v.p);
    live.erase(live.begin() + static_cast<long>(k));
  };
  for (int step = 0; step < 4000; ++step) {
    // Below 60 live blocks, three draws in five allocate. An empty list forces an allocation,
    // which also keeps the modulo in the other branch from dividing by zero.
    if (live.size() < 60 && (live.empty() || random() % 5 < 3)) {
      const unsigned int cells = 1 + random() % 40;
      double_and_int* p = arr_new(cells);
      arr_link* b = descriptor(p);
      ASSERT_EQ(b->status, 1u);
      ASSERT_GE(b->size, 8 * cells);
      // A block may exceed its request by at most 50 bytes, since a larger surplus would have been
      // split off.
      ASSERT_LE(b->size, 8 * cells + 50);
      ASSERT_LE(offset_of(p) + b->size, gradient_structure::ARRAY_MEMBLOCK_SIZE);
      const std::uint64_t tag = next_tag;
      // Blocks have at most 40 cells, so tags 1000 apart give every block its own values and a
      // write from one block into another is detected.
      next_tag += 1000;
      for (unsigned int j = 1; j < cells; ++j) cells_of(p)[j] = tag + j;
      live.push_back({p, cells, tag});
    } else {
      verify_and_free(random() % live.size());
    }
    if (step % 97 == 0) expect_consistent();
  }
  while (!live.empty()) verify_and_free(live.size() - 1);
  EXPECT_EQ(list().get_last_offset(), 0u);
  EXPECT_EQ(list().get_number_arr_links(), 0);
  EXPECT_EQ(num_free_obj, 0);
  EXPECT_EQ(list().free_last, nullptr);
}

TEST_F(ArrayMemoryBlock, BlockEndingJustBelowTheArenaEndIsHandedOut) {
  restart(800);
  double_and_int* p = arr_new(99);
  EXPECT_EQ(offset_of(p), 0u);
  EXPECT_EQ(list().get_last_offset(), 792u);
  // The arena's allocation holds the whole block after the alignment advance.
  const humungous_pointer& arena = gradient_structure::ARRAY_MEMBLOCK_BASE;
  // The slack of 8 bytes covers the largest advance: 7 + 792 = 799, within 808.
  EXPECT_LE(arena.adjustment + 792, 800 + 8);
  std::memset(reinterpret_cast<char*>(p) + 8, 0x5a, 792 - 8);
}

// Widening keeps every block where it is, with its cells, and admits the
// request the old end refused; the arena never grows past its reservation.
TEST_F(ArrayMemoryBlock, WideningInPlaceKeepsBlocksAndAdmitsWhatTheOldEndRefused) {
  restart(800);
  // The address is recorded because callers hold raw pointers into the arena, which would dangle
  // if widening moved it.
  char* const start = base();
  double_and_int* p = arr_new(90);
  std::memset(reinterpret_cast<char*>(p) + 8, 0x5a, 90 * 8 - 8);
  ASSERT_TRUE(widen_array_memory_block(1UL << 20));
  EXPECT_EQ(gradient_structure::ARRAY_MEMBLOCK_SIZE, 1UL << 20);
  EXPECT_EQ(base(), start);
  // This block starts at 90 * 8 = 720 and ends at 800720, far past the old end of 800 but below
  // the new one of 1048576.
  double_and_int* q = arr_new(100000);
  EXPECT_EQ(offset_of(q), 720u);
  std::memset(reinterpret_cast<char*>(q) + 8, 0x33, 100000 * 8 - 8);
  for (int b = 8; b < 90 * 8; ++b) ASSERT_EQ(reinterpret_cast<unsigned char*>(p)[b], 0x5a) << b;
  EXPECT_TRUE(widen_array_memory_block(1000));  // narrower: nothing to do
  EXPECT_EQ(gradient_structure::ARRAY_MEMBLOCK_SIZE, 1UL << 20);
  // A refused widening returns false and must leave the size as it was, so the arena stays usable.
  EXPECT_FALSE(widen_array_memory_block(1UL << 50));
  EXPECT_EQ(gradient_structure::ARRAY_MEMBLOCK_SIZE, 1UL << 20);
  expect_consistent();
}

// A run that counted the room it needs names it after the refusal: the count,
// or the end the refused request reached when that is further.
TEST_F(ArrayMemoryBlockDeathTest, RefusalOfARunThatCountedItsNeedNamesTheSize) {
  const std::string refusal =
      "800>=800\n No memory for dvar_vectors\n"
      " Need to increase ARRAY_MEMBLOCK_SIZE parameter\nIn gradient_structure declaration\n";
  // The request for 100 cells ends at 800, and an end equal to the size is refused, so the
  // smallest sufficient size is 801. The noted need of 5000 is larger and is named, while 100
  // gives way to 801.
  const std::pair<unsigned long, const char*> cases[] = {{5000, "5000"}, {100, "801"}};
  for (const auto& c : cases) {
    restart(800);
    EXPECT_FATAL(
        {
          dup2(2, 1);
          engine_room::note_array_memory_need(c.first);
          arr_new(100);
        },
        1, refusal + " This run needs -ams " + c.second + "\n")
        << c.first;
  }
}

TEST_F(ArrayMemoryBlockDeathTest, RequestReachingOrPassingTheArenaEndIsRefused) {
  // A first_cells of 0 means that no earlier block is requested. The reported text starts with the
  // end the refused request would reach, followed by the arena size.
  struct Case {
    unsigned int first_cells;
    unsigned int second_cells;
    const char* reported;
  };
  // The ends are 100 * 8 = 800, 101 * 8 = 808, 792 + 8 = 800 and 400 + 480 = 880. Two of them land
  // exactly on the limit, so a check using only "greater than" would fail here.
  const Case cases[] = {{0, 100, "800>=800\n"}, {0, 101, "808>=800\n"}, {99, 1, "800>=800\n"},
                        {50, 60, "880>=800\n"}};
  for (const Case& c : cases) {
    restart(800);
    // The message goes to standard output; the child sends it to standard
    // error, where the death test looks.
    EXPECT_FATAL(
        {
          dup2(2, 1);
          if (c.first_cells) arr_new(c.first_cells);
          arr_new(c.second_cells);
        },
        1,
        std::string(c.reported) +
            " No memory for dvar_vectors\n"
            " Need to increase ARRAY_MEMBLOCK_SIZE parameter\nIn gradient_structure declaration\n")
        << c.first_cells << " then " << c.second_cells;
  }
}

TEST_F(ArrayMemoryBlockDeathTest, RequestWithoutAnEngineIsRefused) {
  // The arena and the block list still exist, so the instance count alone must cause the refusal.
  gradient_structure::instances = 0;
  EXPECT_FATAL(arr_new(1), 1,
               "Error -- you are trying to create a dvar_vector object when there is \n"
               "no object of type gradient_structure in scope \n");
  gradient_structure::instances = 1;
}

}  // namespace
