// Spill transfers: blocks that extend the file go through the system calls,
// blocks written over go through the mapping, and either way the file holds
// exactly what was last written. A file cut short or a descriptor replaced
// between writing and reading, or a size limit, is reported as the system
// calls report it, never met by a copy into pages the file no longer has.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "engine/spill_mapping.hpp"
#include "engine/temp_file.hpp"

namespace {

constexpr std::size_t block = 5000;  // not a page multiple: blocks share pages

std::vector<char> pattern(int seed) {
  std::vector<char> b(block);
  for (std::size_t i = 0; i < block; ++i) b[i] = static_cast<char>(seed * 31 + i * 7);
  return b;
}

// Puts a new descriptor of fd's file, opened with mode, in fd's place.
void replace_descriptor(int fd, int mode) {
  const int other = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::dup2(other, fd), fd);
  ::close(other);
}

class SpillFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fd = create_temp_file(temp_file_name("ADTMP", "spilltest"));
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    mapping.release();
    close_temp_file(fd);
  }
  // Writes blocks 0..count-1 with the patterns of seed, seed + 1, ...
  void write_blocks(int count, int seed) {
    for (int k = 0; k < count; ++k) {
      const std::vector<char> b = pattern(seed + k);
      ASSERT_EQ(mapping.write_at(fd, b.data(), block, static_cast<off_t>(k * block)),
                static_cast<ssize_t>(block));
    }
  }
  // Every block read back, newest first, through the mapping and straight
  // from the file, holds the pattern last written there.
  void expect_blocks(int count, int seed) {
    for (int k = count - 1; k >= 0; --k) {
      std::vector<char> mapped(block), direct(block);
      const off_t at = static_cast<off_t>(k * block);
      ASSERT_EQ(mapping.read_at(fd, mapped.data(), block, at), static_cast<ssize_t>(block));
      ASSERT_EQ(::pread(fd, direct.data(), block, at), static_cast<ssize_t>(block));
      EXPECT_EQ(mapped, pattern(seed + k)) << "block " << k;
      EXPECT_EQ(direct, pattern(seed + k)) << "block " << k;
    }
  }

  int fd = -1;
  spill_mapping mapping;
};

}  // namespace

TEST_F(SpillFile, BlocksWrittenOverAgainAndAgainComeBackAsLastWritten) {
  write_blocks(6, 0);  // extends the file
  expect_blocks(6, 0);
  for (int round = 1; round <= 3; ++round) {  // written over in place
    write_blocks(6, 10 * round);
    expect_blocks(6, 10 * round);
  }
  // A longer recording writes over what the file holds and extends it.
  write_blocks(9, 100);
  expect_blocks(9, 100);
  EXPECT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(9 * block));
}

TEST_F(SpillFile, ADamagedFileIsReportedByTheSystemCalls) {
  struct Case {
    const char* what;
    void (*damage)(int fd);
    bool writing;
    ssize_t expected;  // what the transfer of the first block returns
  };
  const Case cases[] = {
      {"cut short", [](int f) { ASSERT_EQ(::ftruncate(f, 0), 0); }, false, 0},
      {"replaced by a write-only descriptor", [](int f) { replace_descriptor(f, O_WRONLY); }, false, -1},
      {"replaced by a read-only descriptor", [](int f) { replace_descriptor(f, O_RDONLY); }, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_blocks(4, 0);
    expect_blocks(4, 0);
    write_blocks(4, 1);  // now mapped both ways
    // The damage falls between a recording and its sweep, or between a
    // sweep and the next recording.
    if (c.writing) expect_blocks(4, 1);
    c.damage(fd);
    std::vector<char> b = pattern(7);
    const ssize_t moved = c.writing ? mapping.write_at(fd, b.data(), block, 0)
                                    : mapping.read_at(fd, b.data(), block, 0);
    EXPECT_EQ(moved, c.expected);
    // Back to a fresh file of the same descriptor for the next case.
    mapping.release();
    close_temp_file(fd);
    fd = create_temp_file(temp_file_name("ADTMP", "spilltest"));
    ASSERT_GE(fd, 0);
  }
}

// The size limit is process-wide, so this runs in a child.
TEST_F(SpillFile, AWriteBeyondASizeLimitIsShortAndWritingOverWithinItGoesOn) {
  auto run = [this] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = 2 * block + block / 2;
    rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    write_blocks(2, 0);
    const std::vector<char> b = pattern(2);
    const bool short_write = mapping.write_at(fd, b.data(), block, 2 * block) == static_cast<ssize_t>(block / 2);
    write_blocks(2, 5);
    expect_blocks(2, 5);
    std::exit(short_write && !::testing::Test::HasFailure() ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
