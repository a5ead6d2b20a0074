// The derivative-information stack and its named-file twin: reverse-order
// reads across spilled blocks, the block trailer, the refusals (oversized item,
// pop below the bottom, short file), the spill file's name, mode and removal,
// and the "-fsize" log line.
#include <fvar.hpp>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "temp_file_names.hpp"

namespace {

long file_position(const lifo_file_buffer& s) {
  return static_cast<long>(::lseek(s.file_ptr, 0, SEEK_CUR));
}

long file_length(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

bool exists(const std::string& name) {
  struct stat info;
  return ::lstat(name.c_str(), &info) == 0;
}

std::string read_text(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable for the life of the object, then restores it.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~scoped_env() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

class DerivativeInfoStack : public ::testing::Test {
 protected:
  void TearDown() override {
    gradient_structure::no_derivatives = 0;
    ad_comm_base::argc = 0;
    ad_comm_base::argv = nullptr;
    ad_comm_base::global_logfile = nullptr;
    gradient_structure::SPILL_MEMORY_LIMITS = spill_memory_limits{};
  }
};
using DerivativeInfoStackDeathTest = DerivativeInfoStack;

TEST_F(DerivativeInfoStack, IntAndDoubleComeBackUnchangedAndLeaveTheStackEmpty) {
  DF_FILE s(gradient_structure::CMPDIF_BUFFER_SIZE);
  EXPECT_EQ(s.buff_end, 1399994u);
  s.fwrite(-17);
  s.fwrite(2.5e-300);
  EXPECT_EQ(s.offset, 12u);
  double x = 0;
  int i = 0;
  s.fread(x);
  s.fread(i);
  EXPECT_EQ(x, 2.5e-300);
  EXPECT_EQ(i, -17);
  EXPECT_EQ(s.offset, 0u);
  EXPECT_EQ(s.toffset, 0u);
  EXPECT_EQ(file_length(s.cmpdif_file_name), 0) << "nothing spilled";
}

TEST_F(DerivativeInfoStack, FullBufferSpillsAsABlockWithItsLengthInTheTrailer) {
  DF_FILE s(20);
  EXPECT_EQ(s.buff_end, 14u);
  const double first = 1.25, second = -3.5;
  s.fwrite(first);
  s.fwrite(second);
  EXPECT_EQ(s.offset, 8u) << "the second item starts a new buffer";
  EXPECT_EQ(file_position(s), 20);

  // Read through the stack's descriptor: the first blocks are kept in memory.
  char block[20];
  ASSERT_EQ(::pread(s.file_ptr, block, 20, 0), 20);
  double payload;
  std::memcpy(&payload, block, 8);
  EXPECT_EQ(payload, first);
  std::uint32_t trailer;
  std::memcpy(&trailer, block + 15, 4);
  EXPECT_EQ(trailer, 8u);

  double x = 0;
  s.fread(x);
  EXPECT_EQ(x, second);
  s.fread(x);
  EXPECT_EQ(x, first);
  EXPECT_EQ(s.offset, 0u);
  EXPECT_EQ(s.toffset, 0u);
  EXPECT_EQ(file_position(s), 0);
}

// Pushes a random mix of ints, doubles, pointers and byte runs (up to a whole
// block's payload) and pops them all back, twice over the same file.
TEST_F(DerivativeInfoStack, MixedItemsAcrossManySpilledBlocksComeBackInReverseOrder) {
  DF_FILE s(64);
  std::mt19937 random(2024);
  for (int round = 0; round < 2; ++round) {
    std::vector<std::vector<unsigned char>> pushed;
    for (int k = 0; k < 400; ++k) {
      std::vector<unsigned char> item;
      switch (random() % 4) {
        case 0: {
          int i = static_cast<int>(random());
          s.fwrite(i);
          item.resize(sizeof i);
          std::memcpy(item.data(), &i, sizeof i);
          break;
        }
        case 1: {
          double x = std::ldexp(static_cast<double>(random()), -static_cast<int>(random() % 40));
          s.fwrite(x);
          item.resize(sizeof x);
          std::memcpy(item.data(), &x, sizeof x);
          break;
        }
        case 2: {
          void* p = &pushed;
          s.fwrite(&p, sizeof p);
          item.resize(sizeof p);
          std::memcpy(item.data(), &p, sizeof p);
          break;
        }
        default: {
          item.resize(1 + random() % s.buff_end);
          for (auto& c : item) c = static_cast<unsigned char>(random());
          s.fwrite(item.data(), item.size());
        }
      }
      pushed.push_back(item);
    }
    EXPECT_GE(file_position(s), 20 * 64) << "many blocks spilled";
    EXPECT_EQ(file_position(s) % 64, 0);
    while (!pushed.empty()) {
      const std::vector<unsigned char>& item = pushed.back();
      std::vector<unsigned char> got(item.size());
      if (item.size() == sizeof(int) && random() % 2) {
        int i = 0;
        s.fread(i);
        std::memcpy(got.data(), &i, sizeof i);
      } else {
        s.fread(got.data(), got.size());
      }
      ASSERT_EQ(got, item) << "item " << pushed.size() << " of round " << round;
      pushed.pop_back();
    }
    EXPECT_EQ(s.offset, 0u);
    EXPECT_EQ(file_position(s), 0);
  }
}

TEST_F(DerivativeInfoStack, RunsOfItemsMatchSinglePushesAndPopsAcrossBlocks) {
  // Pushed as one run or one by one, the bytes on the stack are the same, so
  // either kind of pop brings the values back; an int between runs shifts
  // where the blocks break.
  std::vector<double> values(23);
  for (size_t k = 0; k < values.size(); ++k) values[k] = 0.5 + k;
  for (bool run_push : {true, false}) {
    DF_FILE s(64);
    s.fwrite(7);
    if (run_push) {
      s.fwrite_items(values.data(), sizeof(double), values.size());
    } else {
      for (double v : values) s.fwrite(v);
    }
    s.fwrite(9);
    int top = 0, bottom = 0;
    s.fread(top);
    std::vector<double> back(values.size());
    if (run_push) {
      for (size_t k = back.size(); k-- > 0;) s.fread(back[k]);
    } else {
      s.fread_items(back.data(), sizeof(double), back.size());
    }
    s.fread(bottom);
    EXPECT_EQ(top, 9);
    EXPECT_EQ(back, values);
    EXPECT_EQ(bottom, 7);
  }
}

TEST_F(DerivativeInfoStack, PushesAfterPopsIntoBlocksReadBackAndRunsReadInPlaceKeepEveryValue) {
  // Blocks of 64 bytes hold seven doubles. The first round writes the file and
  // the second fills its blocks where they lie in the mapping; both read runs
  // of values where they lie (in the block holding the top, and in blocks read
  // back through the mapping) and push again from inside a block read back,
  // which is then written over at its place in the file.
  DF_FILE s(64);
  const bool mapped = spill_mapping::overwrites_in_place(s.file_ptr);
  double next = 0.25;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<double> pushed;
    int runs_in_place = 0;
    const auto push = [&](int count) {
      for (int k = 0; k < count; ++k, next += 1) {
        s.fwrite(next);
        pushed.push_back(next);
      }
    };
    const auto pop = [&](std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) {
        double x = 0;
        s.fread(x);
        ASSERT_EQ(x, pushed.back());
        pushed.pop_back();
      }
    };
    const auto pop_run_in_place = [&](std::size_t n) {
      const auto* run = static_cast<const double*>(s.pop_items_in_place(sizeof(double), n, alignof(double)));
      if (!run) return;
      ++runs_in_place;
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(run[k], pushed[pushed.size() - n + k]);
      pushed.resize(pushed.size() - n);
    };
    push(60);
    // The file holds the recording, whichever way its blocks were filled.
    std::vector<char> third(64);
    ASSERT_EQ(::pread(s.file_ptr, third.data(), third.size(), 2 * 64), 64);
    for (int k = 0; k < 7; ++k) {
      double x = 0;
      std::memcpy(&x, third.data() + k * sizeof x, sizeof x);
      EXPECT_EQ(x, pushed[14 + k]);
    }
    unsigned int payload = 0;
    std::memcpy(&payload, third.data() + s.buff_end + 1, sizeof payload);
    EXPECT_EQ(payload, 56u);
    pop_run_in_place(2);
    pop(28);  // down to two values of the fifth block
    pop_run_in_place(2);
    push(20);
    pop(25);  // down to two values of the fourth block
    EXPECT_EQ(s.pop_items_in_place(sizeof(double), 3, alignof(double)), nullptr) << "a run below the block";
    pop_run_in_place(1);
    push(3);
    pop(pushed.size());
    EXPECT_EQ(s.offset, 0u);
    EXPECT_EQ(file_position(s), 0);
    EXPECT_EQ(runs_in_place, mapped ? 3 : 1);
  }
}

TEST_F(DerivativeInfoStack, ItemOfAWholeBlockPayloadFitsAnEmptyBuffer) {
  DF_FILE s(64);
  std::vector<char> item(s.buff_end, 'q');
  s.fwrite(1);
  s.fwrite(item.data(), item.size());
  EXPECT_EQ(s.offset, s.buff_end);
  std::vector<char> got(item.size());
  s.fread(got.data(), got.size());
  int i = 0;
  s.fread(i);
  EXPECT_EQ(got, item);
  EXPECT_EQ(i, 1);
}

TEST_F(DerivativeInfoStack, PushesWhileRecordingIsOffAreIgnored) {
  DF_FILE s(20);
  s.fwrite(7);
  gradient_structure::set_NO_DERIVATIVES();
  for (int k = 0; k < 10; ++k) s.fwrite(1.0 * k);
  s.fwrite(&s, sizeof(void*));
  EXPECT_EQ(s.offset, 4u);
  EXPECT_EQ(s.toffset, 4u);
  EXPECT_EQ(file_position(s), 0);
  EXPECT_EQ(file_length(s.cmpdif_file_name), 0);
  gradient_structure::set_YES_DERIVATIVES();
  int i = 0;
  s.fread(i);
  EXPECT_EQ(i, 7);
}

TEST_F(DerivativeInfoStackDeathTest, ItemLargerThanABlockEndsTheRunWithTheSizeNeeded) {
  EXPECT_FATAL(
      {
        DF_FILE s(20);
        s.fwrite(5);
        char big[15] = {};
        s.fwrite(big, sizeof big);
      },
      1, "Need to increase gradient_structure::CMPDIF_BUFFER_SIZE to at least25\n");
  // A buffer too small for its own trailer holds nothing at all.
  EXPECT_FATAL(
      {
        DF_FILE s(3);
        s.fwrite(5);
      },
      1, "Need to increase gradient_structure::CMPDIF_BUFFER_SIZE to at least10\n");
}

TEST_F(DerivativeInfoStackDeathTest, PopBelowTheBottomEndsTheRun) {
  EXPECT_FATAL(
      {
        DF_FILE s(20);
        double x = 0;
        s.fread(x);
      },
      1, "Error rewinding file in DF_FILE:fread\n");
  EXPECT_FATAL(
      {
        DF_FILE s(20);
        s.fwrite(1.0);
        s.fwrite(2.0);
        double x = 0;
        s.fread(x);
        s.fread(x);
        s.fread(x);
      },
      1, "Error rewinding file in DF_FILE:fread\n");
  // A pop larger than anything the reloaded block holds is refused too,
  // instead of reading outside the buffer.
  EXPECT_FATAL(
      {
        DF_FILE s(20);
        s.fwrite(1);
        char run[12] = {};
        s.fwrite(run, sizeof run);
        s.fread(run, sizeof run);
        double x = 0;
        s.fread(x);
      },
      1, "Error rewinding file in DF_FILE:fread\n");
}

TEST_F(DerivativeInfoStackDeathTest, ShortBlockReadOrWriteEndsTheRun) {
  // The child names its file with its own process's suffix.
  const std::string file = std::string(std::getenv("ADTMP1")) + "/cmpdiff\\." + random_part_regex;
  EXPECT_EXIT(
      {
        DF_FILE s(20);
        s.fwrite(1.0);
        s.fwrite(2.0);
        if (::ftruncate(s.file_ptr, 10) != 0) std::abort();
        double x = 0;
        s.fread(x);
        s.fread(x);
      },
      ::testing::ExitedWithCode(1),
      ::testing::ContainsRegex("End of file trying to read " + file + "\n"));
  EXPECT_EXIT(
      {
        DF_FILE s(20);
        ::close(s.file_ptr);
        s.file_ptr = ::open("/dev/full", O_WRONLY);
        s.fwrite(1.0);
        s.fwrite(2.0);
      },
      ::testing::ExitedWithCode(1),
      ::testing::ContainsRegex("End of file trying to write to file " + file +
                               "\nThere is probably no more room on the TMP1 \\(if defined\\) "
                               "device\nIf possible set TMP1 environment string to a device with "
                               "more room\n"));
}

// Blocks of 64 bytes hold seven doubles and two of them stay in memory: 60
// values spill eight blocks, of which the file in ADTMP1 holds the last six,
// and come back newest first, in a recording that writes the blocks and in
// one that fills them where they lie.
TEST_F(DerivativeInfoStack, BlocksUpToTheMemoryLimitStayInMemoryAndTheRestGoToTheFile) {
  gradient_structure::SPILL_MEMORY_LIMITS.derivative_info_bytes = 2 * 64 + 10;
  DF_FILE s(64);
  EXPECT_EQ(s.cmpdif_file_name.rfind(std::string(std::getenv("ADTMP1")) + "/", 0), 0u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int k = 0; k < 60; ++k) s.fwrite(round + 0.5 * k);
    EXPECT_EQ(file_position(s), 8 * 64);
    EXPECT_EQ(file_length(s.cmpdif_file_name), 6 * 64);
    struct stat memory;
    ASSERT_EQ(::fstat(s.file_ptr, &memory), 0);
    EXPECT_EQ(memory.st_size, 2 * 64);
    EXPECT_EQ(memory.st_nlink, 0u);
    for (int k = 60; k-- > 0;) {
      double x = 0;
      s.fread(x);
      ASSERT_EQ(x, round + 0.5 * k) << k;
    }
    EXPECT_EQ(file_position(s), 0);
  }
}

// Past the two blocks in memory the file may grow by two and a half blocks:
// the fifth block is short, and the run ends naming the file.
TEST_F(DerivativeInfoStackDeathTest, PastTheMemoryLimitAShortWriteToTheFileEndsTheRun) {
  const std::string file = std::string(std::getenv("ADTMP1")) + "/cmpdiff\\." + random_part_regex;
  auto spill_past_the_limit = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{160, 160};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    gradient_structure::SPILL_MEMORY_LIMITS.derivative_info_bytes = 2 * 64;
    DF_FILE s(64);
    for (int k = 0; k < 40; ++k) s.fwrite(0.5 * k);
  };
  EXPECT_EXIT(
      spill_past_the_limit(),
      ::testing::ExitedWithCode(1),
      ::testing::ContainsRegex("End of file trying to write to file " + file +
                               "\nThere is probably no more room on the TMP1"));
}

TEST_F(DerivativeInfoStack, SpillFileIsPrivateNamedAfterADTMP1AndRemovedAtTheEnd) {
  const std::string scratch = std::getenv("ADTMP1");
  std::filesystem::create_directory("df_subdir");
  fill_ad_random_part();
  const std::string file = std::string("cmpdiff.") + ad_random_part;
  struct Case {
    const char* adtmp1;
    std::string expected;
  };
  const Case cases[] = {{scratch.c_str(), scratch + "/" + file},
                        {"df_subdir", "df_subdir/" + file},
                        {"", file},
                        {nullptr, file}};
  for (const Case& c : cases) {
    scoped_env env("ADTMP1", c.adtmp1);
    {
      DF_FILE s(20);
      EXPECT_EQ(s.cmpdif_file_name, c.expected);
      struct stat info;
      ASSERT_EQ(::stat(c.expected.c_str(), &info), 0) << c.expected;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << c.expected;
      s.fwrite(1.0);
      s.fwrite(2.0);
    }
    EXPECT_FALSE(exists(c.expected)) << c.expected;
  }
  std::filesystem::remove("df_subdir");
}

// The name is planted in the child, which names its file after its own pid;
// the run ends and what was there stays as it was.
TEST_F(DerivativeInfoStackDeathTest, SpillFileIsNeverOpenedThroughAnExistingNameOrLink) {
  std::ofstream("target") << "keep";
  scoped_env env("ADTMP1", "");
  for (bool link : {true, false}) {
    EXPECT_EXIT(
        {
          fill_ad_random_part();
          const std::string name = std::string("cmpdiff.") + ad_random_part;
          if (link) {
            std::filesystem::create_symlink("target", name);
          } else {
            std::ofstream(name) << "someone else's";
          }
          DF_FILE s(20);
        },
        ::testing::ExitedWithCode(1),
        ::testing::ContainsRegex("Error opening temporary gradient file cmpdiff\\." +
                                 random_part_regex + ": File exists\n"));
    const std::vector<std::string> left = temp_files_in(".");
    ASSERT_EQ(left.size(), 1u) << link;
    EXPECT_EQ(std::filesystem::is_symlink(left[0]), link);
    EXPECT_EQ(read_text(left[0]), link ? "keep" : "someone else's");
    std::filesystem::remove(left[0]);
  }
  EXPECT_EQ(read_text("target"), "keep");
  std::filesystem::remove("target");
}

TEST_F(DerivativeInfoStackDeathTest, UnopenableSpillFileIsReportedWithItsReason) {
  scoped_env env("ADTMP1", "no-such-directory");
  EXPECT_EXIT(DF_FILE s(20), ::testing::ExitedWithCode(1),
              ::testing::ContainsRegex("Error opening temporary gradient file "
                                       "no-such-directory/cmpdiff\\." +
                                       random_part_regex + ": No such file or directory\n"));
}

TEST_F(DerivativeInfoStack, FileSizeIsLoggedOnlyWithTheOptionAndAnOpenLog) {
  char program[] = "prog";
  char fsize[] = "-fsize";
  char* with_option[] = {program, fsize, nullptr};
  char* without_option[] = {program, nullptr};
  struct Case {
    bool option;
    bool log_open;
  };
  const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    std::filesystem::remove("run.log");
    std::ofstream log("run.log");
    ad_comm_base::argc = c.option ? 2 : 1;
    ad_comm_base::argv = c.option ? with_option : without_option;
    ad_comm_base::global_logfile = c.log_open ? &log : nullptr;
    std::string name;
    {
      DF_FILE s(20);
      name = s.cmpdif_file_name;
      s.fwrite(1.0);
      s.fwrite(2.0);
      s.fwrite(3.0);
    }
    log.close();
    const std::string expected =
        c.option && c.log_open ? "size of file " + name + " = 40\n" : std::string();
    EXPECT_EQ(read_text("run.log"), expected) << c.option << c.log_open;
  }
  std::filesystem::remove("run.log");
}

TEST_F(DerivativeInfoStack, NamedBufferUsesItsOwnFileAndLogsNothing) {
  std::filesystem::create_directory("elsewhere");
  scoped_env env("ADTMP1", "elsewhere");
  char program[] = "prog";
  char fsize[] = "-fsize";
  char* argv[] = {program, fsize, nullptr};
  ad_comm_base::argc = 2;
  ad_comm_base::argv = argv;
  std::ofstream log("named.log");
  ad_comm_base::global_logfile = &log;
  {
    ad_sbuffer s(24, "named_stack.tmp");
    EXPECT_STREQ(static_cast<const char*>(s.file_name), "named_stack.tmp");
    struct stat info;
    ASSERT_EQ(::stat("named_stack.tmp", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (int k = 0; k < 20; ++k) s.fwrite(&k, sizeof k);
    EXPECT_GT(file_length("named_stack.tmp"), 0);
    for (int k = 19; k >= 0; --k) {
      int got = -1;
      s.fread(&got, sizeof got);
      ASSERT_EQ(got, k);
    }
    EXPECT_EQ(file_position(s), 0);
  }
  log.close();
  EXPECT_FALSE(exists("named_stack.tmp"));
  EXPECT_EQ(read_text("named.log"), "");
  std::filesystem::remove("named.log");
  std::filesystem::remove("elsewhere");
}

TEST_F(DerivativeInfoStackDeathTest, NamedBufferNamesItselfWhenPoppedBelowTheBottom) {
  EXPECT_FATAL(
      {
        ad_sbuffer s(24, "named_stack.tmp");
        int i = 0;
        s.fread(&i, sizeof i);
      },
      1, "Error rewinding file in ad_sbuffer:fread\n");
}

}  // namespace
