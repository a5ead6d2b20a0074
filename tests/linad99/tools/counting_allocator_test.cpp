// The counting allocator: live-block counting, the out-of-memory policies and
// the end-of-run leak report. Allocation failures are provoked by lowering
// the memory limit around a single large request.
#include <fvar.hpp>

#include <csignal>
#include <cstring>

#include "fatal_expect.hpp"
#include "memory_limit.hpp"

namespace {

// More than the lowered memory limit allows.
constexpr unsigned kTooMuch = 3u << 30;

// The limit object goes out of scope on return, so it covers this one request. The 3 GiB asked for
// (3221225472) exceeds the int range but fits the unsigned argument.
void* allocate_too_much() {
  data_growth_limit limit(1 << 20);
  return mem_malloc(kTooMuch);
}

// One counter serves as the number of calls and as the index of the next answer, so it must go
// back to 0 before each use, and four calls are the most the array can answer.
int handler_calls = 0;
int handler_answers[4];
int answering_handler() { return handler_answers[handler_calls++]; }

class CountingAllocator : public ::testing::Test {
 protected:
  // The policy outlives a test, so it goes back to 0 without a handler; otherwise a give-up or
  // handler setting would carry over into the next test.
  void TearDown() override { mem_setexception(0, nullptr); }
};

}  // namespace

TEST_F(CountingAllocator, ZeroSizedRequestsGiveNullAndAreNotCounted) {
  // Checks are relative to this reading because blocks from elsewhere in the process may already
  // be counted.
  int before = mem_live_count();
  EXPECT_EQ(mem_malloc(0), nullptr);
  EXPECT_EQ(mem_calloc(0), nullptr);
  EXPECT_EQ(mem_realloc(nullptr, 0), nullptr);
  EXPECT_EQ(mem_strdup(nullptr), nullptr);
  mem_free(nullptr);
  EXPECT_EQ(mem_live_count(), before);
}

TEST_F(CountingAllocator, CountsLiveBlocks) {
  int before = mem_live_count();
  void* a = mem_malloc(16);
  void* b = mem_calloc(16);
  char* c = mem_strdup("abc");
  EXPECT_EQ(mem_live_count(), before + 3);
  mem_free(a);
  mem_free(b);
  EXPECT_EQ(mem_live_count(), before + 1);
  EXPECT_STREQ(c, "abc");
  mem_free(c);
  EXPECT_EQ(mem_live_count(), before);
}

TEST_F(CountingAllocator, CallocZeroesTheBlock) {
  unsigned char* p = static_cast<unsigned char*>(mem_calloc(64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
  mem_free(p);
}

TEST_F(CountingAllocator, ReallocAllocatesResizesAndFrees) {
  int before = mem_live_count();
  char* p = static_cast<char*>(mem_realloc(nullptr, 4));
  EXPECT_EQ(mem_live_count(), before + 1);
  std::memcpy(p, "abc", 4);
  // Growing from 4 bytes to 1 MiB must carry over the three letters and their terminator. One
  // block replaces another, so the count stays at before + 1.
  p = static_cast<char*>(mem_realloc(p, 1 << 20));
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(mem_live_count(), before + 1);
  // Size 0 frees the block, so p must not be used or freed after this.
  EXPECT_EQ(mem_realloc(p, 0), nullptr);
  EXPECT_EQ(mem_live_count(), before);
}

TEST_F(CountingAllocator, GiveUpPolicyReturnsNull) {
  int before = mem_live_count();
  mem_setexception(2, nullptr);
  EXPECT_EQ(allocate_too_much(), nullptr);
  EXPECT_EQ(mem_live_count(), before);
}

TEST_F(CountingAllocator, HandlerPolicyAppliesTheCodeTheHandlerReturns) {
  // 2: give up at once; 4 then 2: one retry, then the handler again.
  struct Case {
    int answers[2];
    int calls;
  };
  // With {4, 2} the first answer asks for a retry, which fails too because the limit still holds;
  // the second answer, 2, then gives null after two calls.
  const Case cases[] = {{{2, 0}, 1}, {{4, 2}, 2}};
  for (const Case& c : cases) {
    handler_calls = 0;
    std::memcpy(handler_answers, c.answers, sizeof c.answers);
    mem_setexception(3, answering_handler);
    EXPECT_EQ(allocate_too_much(), nullptr);
    EXPECT_EQ(handler_calls, c.calls);
  }
}

TEST_F(CountingAllocator, FailedResizeKeepsTheOldBlock) {
  mem_setexception(2, nullptr);
  int before = mem_live_count();
  char* p = mem_strdup("kept");
  void* q;
  {
    // The inner block ends the limit before the checks and the free run.
    data_growth_limit limit(1 << 20);
    q = mem_realloc(p, kTooMuch);
  }
  EXPECT_EQ(q, nullptr);
  EXPECT_STREQ(p, "kept");
  // A failed resize leaves the caller owning p, so it still has to be freed.
  mem_free(p);
  EXPECT_EQ(mem_live_count(), before);
}

// Each statement runs in a child process, so neither the exit nor the policy it sets reaches this
// one. Code 0 ends with a message, code 1 silently with the same status; code 3 without a handler
// and code 7 both abort on an assertion.
TEST_F(CountingAllocator, OutOfMemoryPoliciesThatEndTheRun) {
  EXPECT_FATAL(
      {
        mem_setexception(0, nullptr);
        allocate_too_much();
      },
      1, "Fatal error: out of memory\n");
  EXPECT_EXIT(
      {
        mem_setexception(1, nullptr);
        allocate_too_much();
      },
      ::testing::ExitedWithCode(1), ::testing::IsEmpty());
  EXPECT_EXIT(
      {
        mem_setexception(3, nullptr);
        allocate_too_much();
      },
      ::testing::KilledBySignal(SIGABRT), ::testing::HasSubstr("Assertion failed: fp, module mem"));
  EXPECT_EXIT(
      {
        mem_setexception(7, nullptr);
        allocate_too_much();
      },
      ::testing::KilledBySignal(SIGABRT), ::testing::HasSubstr("Assertion failed: 0, module mem"));
}

// Three blocks are taken and two freed, so the count at the end is 1, the number the report must
// show.
TEST_F(CountingAllocator, TermReportsUnfreedBlocksAndStops) {
  EXPECT_EXIT(
      {
        mem_init();
        void* a = mem_malloc(8);
        void* b = mem_malloc(8);
        mem_malloc(8);
        mem_free(a);
        mem_free(b);
        mem_term();
      },
      ::testing::KilledBySignal(SIGABRT),
      ::testing::HasSubstr("1 unfreed items\n"
                           "Assertion failed: mem_count == 0 && mem_scount == 0, module mem\n"));
}

// Status 3 separates wrong results from mem_init, which should give 0 and then 1, from a run that
// ended some other way.
TEST_F(CountingAllocator, BalancedRunTerminatesQuietly) {
  EXPECT_EXIT(
      {
        int first = mem_init();
        int second = mem_init();
        mem_free(mem_malloc(8));
        mem_term();
        mem_term();  // no longer initialised: nothing to do
        std::exit(first == 0 && second == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), ::testing::IsEmpty());
}

// The block comes from std::malloc and so is not counted. Resetting the count matters because the
// child inherits any live blocks of the parent, which would let the free pass the assertion.
TEST_F(CountingAllocator, FreeingWithNoLiveBlocksStops) {
  EXPECT_EXIT(
      {
        void* stray = std::malloc(8);
        mem_init();  // the count starts again at 0
        mem_free(stray);
      },
      ::testing::KilledBySignal(SIGABRT), ::testing::HasSubstr("Assertion failed: mem_count != 0, module mem"));
}
