// Gradient stack: window rule, spilling into one or two files, read-back in
// exact reverse order, file names from ADTMP/ADTMP1 and clean-up.
#include <fvar.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/gradient_stack.hpp"
#include "fatal_expect.hpp"
#include "temp_file_names.hpp"

namespace {

std::vector<long> replayed;

// Derivative routine of the test entries: notes the tag carried in mult1.
void note_tag() { replayed.push_back(static_cast<long>(gradient_structure::GRAD_STACK1->ptr->mult1)); }

struct StackFixture : ::testing::Test {
  std::unique_ptr<grad_stack> stack;

  void make_stack(long entries) {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(entries);
    stack = std::make_unique<grad_stack>();
    gradient_structure::GRAD_STACK1 = stack.get();
  }
  // Pushes n entries tagged from, from + 1, ...
  void push_tagged(long n, long from = 0) {
    for (long k = from; k < from + n; ++k) stack->set_gradient_stack2(note_tag, nullptr, nullptr, double(k));
  }
  bool window_in_buffer() const {
    return stack->ptr_first >= stack->true_ptr_first &&
           stack->ptr_first < stack->true_ptr_first + stack->true_length;
  }
  // Replays everything and checks the tags come back newest first.
  bool replays_in_reverse(long n) {
    replayed.clear();
    --stack->ptr;
    stack->replay();
    if (static_cast<long>(replayed.size()) != n) return false;
    for (long k = 0; k < n; ++k) {
      if (replayed[k] != n - 1 - k) return false;
    }
    return true;
  }
  void TearDown() override {
    stack.reset();
    gradient_structure::GRAD_STACK1 = nullptr;
    gradient_structure::no_derivatives = 0;
    gradient_structure::GRADSTACK_BUFFER_SIZE = 40000;
    gradient_structure::SPILL_MEMORY_LIMITS = spill_memory_limits{};
  }
  // Bytes the named first file holds.
  long first_file_bytes() const {
    struct stat st;
    return ::stat(stack->gradfile_name1.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }
};

constexpr long entry_bytes = sizeof(grad_stack_entry);

// Limits every file this process writes; writes past it come back short.
void limit_file_size(long bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

TEST(GradStackEntry, KeepsItsSixFieldsAtNativeSize) { EXPECT_EQ(sizeof(grad_stack_entry), 48u); }

TEST_F(StackFixture, FullBufferWritesNothingUntilTheNextPush) {
  make_stack(40000);
  push_tagged(40000);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 0);
  push_tagged(1);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 5000 * entry_bytes);
}

TEST_F(StackFixture, LargeBufferKeepsOldestEntriesResidentAndSpillsAWindow) {
  make_stack(40000);
  push_tagged(45000);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 5000 * entry_bytes);
  EXPECT_EQ(stack->ptr_first - stack->true_ptr_first, 35000);
  EXPECT_EQ(stack->length, 5000);
  EXPECT_EQ(stack->ptr - stack->ptr_first, 5000);
  EXPECT_TRUE(replays_in_reverse(45000));
  // The sweep leaves the whole buffer as the window and the first file at 0.
  EXPECT_EQ(stack->ptr_first, stack->true_ptr_first);
  EXPECT_EQ(stack->length, 40000);
  EXPECT_EQ(::lseek(stack->_GRADFILE_PTR1, 0, SEEK_CUR), 0);
}

TEST_F(StackFixture, SmallBufferSpillsWholeAndReadsBackAcrossManyBlocks) {
  make_stack(100);
  push_tagged(1050);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 10 * 100 * entry_bytes);
  EXPECT_TRUE(replays_in_reverse(1050));
  // A second recording after the sweep overwrites the spill files afresh.
  push_tagged(730);
  EXPECT_TRUE(replays_in_reverse(730));
}

TEST_F(StackFixture, LaterRecordingsRecordTheirWindowsInTheFileUpToWhatItHolds) {
  // Each recording of n entries is checked at the points given: whether its
  // window then lies in the buffer. The first writes the file (five blocks);
  // the second records in it up to that length, the third beyond it (the
  // file grows to eleven blocks), the fourth within it; the fifth moves its
  // window into the buffer, as a marked position needs, and keeps the rest
  // of the recording there. Every one replays newest first.
  make_stack(40000);
  const bool mapped = spill_mapping::overwrites_in_place(stack->_GRADFILE_PTR1);
  struct Check {
    long at;
    bool in_buffer;
  };
  struct Recording {
    long n;
    std::vector<Check> checks;
    bool record_in_buffer_at_first_check;
  };
  const Recording recordings[] = {
      {62000, {{42000, true}, {52000, true}}, false},
      {62000, {{42000, !mapped}, {52000, !mapped}, {61000, true}}, false},
      {91000, {{52000, !mapped}, {70000, true}, {90500, true}}, false},
      {47000, {{46000, !mapped}}, false},
      {62000, {{52000, true}, {58000, true}}, true},
      {62000, {{52000, !mapped}}, false},
  };
  for (const Recording& r : recordings) {
    SCOPED_TRACE(r.n);
    long pushed = 0;
    bool first = true;
    for (const Check& c : r.checks) {
      push_tagged(c.at - pushed, pushed);
      pushed = c.at;
      if (first && r.record_in_buffer_at_first_check) stack->record_in_buffer();
      first = false;
      EXPECT_EQ(window_in_buffer(), c.in_buffer) << "after " << c.at << " entries";
    }
    push_tagged(r.n - pushed, pushed);
    EXPECT_TRUE(replays_in_reverse(r.n));
  }
  EXPECT_EQ(::lseek(stack->_GRADFILE_PTR1, 0, SEEK_END), 11 * 5000 * entry_bytes);
}

TEST_F(StackFixture, NothingMovesWhileRecordingIsOff) {
  make_stack(100);
  gradient_structure::set_NO_DERIVATIVES();
  grad_stack_entry* before = stack->ptr;
  push_tagged(500);
  double x = 0;
  stack->set_gradient_stack(note_tag, &x, &x, 1.0, &x, 2.0, &x, 3.0, &x, 4.0);
  EXPECT_EQ(stack->ptr, before);
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 0);
}

// A stopped replay runs everything above the newest entry of its start
// routine and leaves ptr on that entry, whether the sweep calls the routine
// through its pointer or runs it in place.
TEST_F(StackFixture, StoppedReplayEndsOnTheNewestEntryOfItsStartRoutine) {
  struct Case {
    const char* name;
    void (*start)();
    long stop_index;
    std::vector<long> tags_run;
    double copied;  // what the copies above the stop moved into x
  };
  static void (*const called_stop)() = [] {};
  const Case cases[] = {{"called", called_stop, 2, {2, 1}, 1.0},
                        {"run in place", default_evaluation1, 4, {2}, 0.0}};
  for (const Case& c : cases) {
    stack.reset();
    make_stack(100);
    double x = 0, y = 1;
    push_tagged(1, 0);
    stack->set_gradient_stack1(default_evaluation1, &y, &x);
    stack->set_gradient_stack(called_stop);
    push_tagged(1, 1);
    stack->set_gradient_stack1(default_evaluation1, &y, &x);
    push_tagged(1, 2);
    grad_stack_entry* const first = stack->ptr_first;
    replayed.clear();
    --stack->ptr;
    EXPECT_TRUE(stack->replay_down_to(c.start)) << c.name;
    EXPECT_EQ(stack->ptr, first + c.stop_index) << c.name;
    EXPECT_EQ(replayed, c.tags_run) << c.name;
    EXPECT_EQ(x, c.copied) << c.name;
  }
}

TEST_F(StackFixture, TwoEntryRecordMaySplitAcrossASpill) {
  make_stack(100);
  push_tagged(99);
  double d = 0, x = 0, y = 0, z = 0, w = 0;
  stack->set_gradient_stack(note_tag, &d, &x, 1.0, &y, 2.0, &z, 3.0, &w, 4.0);
  // The lower half filled the buffer; the upper half spilled it and came first.
  EXPECT_EQ(gradient_structure::TOTAL_BYTES, 100 * entry_bytes);
  const grad_stack_entry& upper = stack->ptr_first[0];
  EXPECT_EQ(upper.func, note_tag);
  EXPECT_EQ(upper.ind_addr1, &z);
  EXPECT_EQ(upper.mult1, 3.0);
  EXPECT_EQ(upper.ind_addr2, &w);
  EXPECT_EQ(upper.mult2, 4.0);
}

// Files are limited to three and a half blocks, so the fourth spill is short
// and the stack goes on in the second file, which has the same limit. These
// run in a child process: the limit is process-wide.
TEST_F(StackFixture, ShortWriteMovesToTheSecondFileAndReplaysBothInOrder) {
  auto run = [this] {
    limit_file_size(350 * entry_bytes);
    make_stack(100);
    push_tagged(650);
    bool second_file_used = stack->_GRADFILE_PTR == stack->_GRADFILE_PTR2;
    bool ok = second_file_used && stack->end_pos1 == 300 * entry_bytes && replays_in_reverse(650);
    std::exit(ok ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(StackFixture, SpillBeyondTheSecondFileIsFatal) {
  auto run = [this] {
    limit_file_size(350 * entry_bytes);
    make_stack(100);
    push_tagged(1000);
  };
  EXPECT_FATAL(run(), 1,
               "Attempted to open a third gradient file -- There is\n"
               "probably no more room on the TMP1 (if defined) device\n"
               "if possible set TMP1 environment string to a device with more room\n");
}

// 100-entry blocks; the memory part holds limit / block whole blocks. Two
// recordings of 650 entries (six blocks spilled) each replay newest first;
// the blocks past the memory part, and only those, lie in the first file,
// which lies in ADTMP. The memory part is a file no directory holds, behind
// the descriptor that positions the recording.
TEST_F(StackFixture, BlocksUpToTheMemoryLimitStayInMemoryAndTheRestGoToTheFirstFile) {
  struct Case {
    std::size_t limit;
    long blocks_in_file;
  };
  const std::size_t block = 100 * entry_bytes;
  const Case cases[] = {{0, 6}, {block - 1, 6}, {3 * block + block / 2, 3}, {6 * block, 0}, {1 << 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    gradient_structure::SPILL_MEMORY_LIMITS.gradient_stack_bytes = c.limit;
    stack.reset();
    make_stack(100);
    EXPECT_EQ(stack->gradfile_name1.rfind(std::string(std::getenv("ADTMP")) + "/", 0), 0u);
    struct stat st;
    ASSERT_EQ(::fstat(stack->_GRADFILE_PTR1, &st), 0);
    EXPECT_EQ(st.st_nlink == 0, c.blocks_in_file < 6);
    for (int round = 0; round < 2; ++round) {
      push_tagged(250);
      if (round == 0) {
        EXPECT_EQ(first_file_bytes(), std::max(0L, 2 - (6 - c.blocks_in_file)) * 100 * entry_bytes);
      }
      push_tagged(400, 250);
      EXPECT_EQ(first_file_bytes(), c.blocks_in_file * 100 * entry_bytes);
      EXPECT_EQ(::lseek(stack->_GRADFILE_PTR1, 0, SEEK_CUR), 6 * 100 * entry_bytes);
      EXPECT_TRUE(replays_in_reverse(650));
    }
  }
}

// Two blocks in memory and files limited to three and a half blocks: the
// first file takes blocks three to five and half the sixth, which goes to
// the second file, which takes three blocks more before a third is needed.
TEST_F(StackFixture, PastTheMemoryLimitAShortWriteMovesToTheSecondFileAndThenToTheThirdFileMessage) {
  auto record = [this](long n) {
    limit_file_size(350 * entry_bytes);
    gradient_structure::SPILL_MEMORY_LIMITS.gradient_stack_bytes = 2 * 100 * entry_bytes;
    make_stack(100);
    push_tagged(n);
  };
  auto moves_on = [&] {
    record(800);
    const bool ok = stack->_GRADFILE_PTR == stack->_GRADFILE_PTR2 && stack->end_pos1 == 500 * entry_bytes &&
                    first_file_bytes() == 350 * entry_bytes && replays_in_reverse(800);
    std::exit(ok ? 0 : 3);
  };
  EXPECT_EXIT(moves_on(), ::testing::ExitedWithCode(0), "");
  EXPECT_FATAL(record(1200), 1,
               "Attempted to open a third gradient file -- There is\n"
               "probably no more room on the TMP1 (if defined) device\n"
               "if possible set TMP1 environment string to a device with more room\n");
}

TEST(GradStackFiles, NamesFollowTheDirectoryVariables) {
  struct Case {
    const char* adtmp;   // null: unset
    const char* adtmp1;  // null: unset
    const char* first;   // directory part of each name
    const char* second;
    const char* save;
  };
  const Case cases[] = {
      {nullptr, nullptr, "", "", ""},
      {"sub", "sub", "sub/", "sub/", "sub/"},
      {"sub", "", "sub/", "", ""},
      {"", nullptr, "", "", ""},
  };
  const std::string adtmp = std::getenv("ADTMP"), adtmp1 = std::getenv("ADTMP1");
  ASSERT_EQ(::mkdir("sub", 0700), 0);
  fill_ad_random_part();
  const std::string suffix = ad_random_part;
  for (const Case& c : cases) {
    c.adtmp ? setenv("ADTMP", c.adtmp, 1) : unsetenv("ADTMP");
    c.adtmp1 ? setenv("ADTMP1", c.adtmp1, 1) : unsetenv("ADTMP1");
    const std::string first = c.first + ("gradfil1." + suffix);
    const std::string second = c.second + ("gradfil2." + suffix);
    const std::string save = c.save + ("varssave." + suffix);
    {
      grad_stack stack;
      EXPECT_EQ(stack.gradfile_name1, first);
      EXPECT_EQ(stack.gradfile_name2, second);
      EXPECT_EQ(stack.var_store_file_name, save);
      EXPECT_EQ(std::string(stack.get_gradfile_name()), first);
      for (const std::string& name : {first, second, save}) {
        EXPECT_EQ(::access(name.c_str(), F_OK), 0) << name;
      }
      struct stat st;
      ::stat(first.c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    for (const std::string& name : {first, second, save}) {
      EXPECT_NE(::access(name.c_str(), F_OK), 0) << name;
    }
  }
  setenv("ADTMP", adtmp.c_str(), 1);
  setenv("ADTMP1", adtmp1.c_str(), 1);
  ::rmdir("sub");
}

// On standard error with the system's reason, whether or not the print hook
// is set.
TEST(GradStackFilesDeathTest, UnopenableFirstFileIsReportedWithItsReason) {
  for (bool with_print_hook : {true, false}) {
    EXPECT_EXIT(
        {
          setenv("ADTMP", "no/such/dir", 1);
          if (!with_print_hook) ad_printf = nullptr;
          grad_stack stack;
        },
        ::testing::ExitedWithCode(1),
        ::testing::ContainsRegex("Error opening temporary gradient file no/such/dir/gradfil1\\." +
                                 random_part_regex + ": No such file or directory\n"))
        << with_print_hook;
  }
}

TEST(GradStackFilesDeathTest, OverlongDirectoryIsAnError) {
  auto open_in_long_dir = [] {
    setenv("ADTMP", std::string(5000, 'd').c_str(), 1);
    grad_stack stack;
  };
  EXPECT_FATAL(open_in_long_dir(), 1, "Error -- temporary file name longer than");
}

TEST(GradStackFiles, FileSizesAreLoggedOnlyWithTheOption) {
  const char* with_option[] = {"prog", "-fsize"};
  const char* without_option[] = {"prog", "-nox"};
  for (const char** argv : {with_option, without_option}) {
    std::ofstream log("prog.log");
    ad_comm_base::argc = 2;
    ad_comm_base::argv = const_cast<char**>(argv);
    ad_comm_base::global_logfile = &log;
    { grad_stack stack; }
    log.close();
    std::ifstream in("prog.log");
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string dir = std::getenv("ADTMP") + std::string("/");
    const std::string suffix = std::string(".") + ad_random_part;
    if (argv == with_option) {
      EXPECT_EQ(contents, "size of file " + dir + "gradfil1" + suffix + " = 0\n" +
                              "size of file " + dir + "gradfil2" + suffix + " = 0\n" +
                              "size of file " + dir + "varssave" + suffix + " = 0\n");
    } else {
      EXPECT_EQ(contents, "");
    }
  }
  ad_comm_base::global_logfile = nullptr;
  ad_comm_base::argc = 0;
  ad_comm_base::argv = nullptr;
}
