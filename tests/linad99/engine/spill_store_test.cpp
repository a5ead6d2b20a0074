// A stack's spill split between memory and its named file: blocks below the
// limit (rounded down to whole blocks) lie in the memory file the stack uses
// as its descriptor, and the named file stays empty; blocks past it lie in
// the named file at their position less the memory part; a block across the
// boundary is moved in two pieces and never handed out in place.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/spill_store.hpp"
#include "engine/temp_file.hpp"

namespace {

constexpr std::size_t block = 5000;  // not a page multiple: blocks share pages

std::vector<char> pattern(int seed, std::size_t n = block) {
  std::vector<char> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>(seed * 31 + i * 7);
  return b;
}

off_t size_of(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

class SpillStore : public ::testing::Test {
 protected:
  void SetUp() override {
    file = create_temp_file(temp_file_name("ADTMP", "storetest"));
    ASSERT_GE(file, 0);
  }
  void TearDown() override {
    store.release();
    if (fd != file) ::close(fd);
    close_temp_file(file);
  }
  // Writes blocks 0..count-1 with the patterns of seed, seed + 1, ...
  void write_blocks(int count, int seed) {
    for (int k = 0; k < count; ++k) {
      const std::vector<char> b = pattern(seed + k);
      ASSERT_EQ(store.write_at(fd, b.data(), block, static_cast<off_t>(k * block)), static_cast<ssize_t>(block));
    }
  }
  bool reads_back(int count, int seed) {
    std::vector<char> b(block);
    for (int k = count; k-- > 0;) {
      if (store.read_at(fd, b.data(), block, static_cast<off_t>(k * block)) != static_cast<ssize_t>(block)) {
        return false;
      }
      if (b != pattern(seed + k)) return false;
    }
    return true;
  }

  spill_store store;
  int file = -1;
  int fd = -1;
};

TEST_F(SpillStore, BlocksBelowTheLimitStayInMemoryAndTheRestGoToTheFile) {
  // 3.5 blocks of limit keep three in memory.
  fd = store.keep_in_memory(file, 3 * block + block / 2, block, "storetest");
  ASSERT_NE(fd, file);
  EXPECT_EQ(store.file_descriptor(), file);
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_nlink, 0u) << "a file no directory holds";

  write_blocks(3, 1);
  EXPECT_EQ(size_of(fd), static_cast<off_t>(3 * block));
  EXPECT_EQ(size_of(file), 0);
  write_blocks(5, 1);
  EXPECT_EQ(size_of(fd), static_cast<off_t>(3 * block));
  EXPECT_EQ(size_of(file), static_cast<off_t>(2 * block));
  EXPECT_EQ(store.bytes_held(fd), static_cast<long long>(5 * block));
  // The fourth block lies at the start of the file.
  std::vector<char> direct(block);
  ASSERT_EQ(::pread(file, direct.data(), block, 0), static_cast<ssize_t>(block));
  EXPECT_EQ(direct, pattern(4));
  EXPECT_TRUE(reads_back(5, 1));

  // Written over, both parts are filled and read in place.
  for (int k = 0; k < 5; ++k) {
    void* at = store.writable_view(fd, static_cast<off_t>(k * block), block);
    ASSERT_NE(at, nullptr) << k;
    const std::vector<char> b = pattern(10 + k);
    std::memcpy(at, b.data(), block);
  }
  for (int k = 5; k-- > 0;) {
    const void* at = store.view(fd, static_cast<off_t>(k * block), block);
    ASSERT_NE(at, nullptr) << k;
    EXPECT_EQ(std::memcmp(at, pattern(10 + k).data(), block), 0) << k;
  }
  EXPECT_TRUE(reads_back(5, 10));
}

TEST_F(SpillStore, ABlockAcrossTheBoundaryMovesInTwoPiecesAndIsNeverInPlace) {
  fd = store.keep_in_memory(file, 2 * block, block, "storetest");
  const std::size_t n = 3 * block / 2;
  const off_t at = static_cast<off_t>(block + block / 2);  // from 1.5 to 3 blocks
  const std::vector<char> b = pattern(7, n);
  ASSERT_EQ(store.write_at(fd, b.data(), n, at), static_cast<ssize_t>(n));
  EXPECT_EQ(size_of(fd), static_cast<off_t>(2 * block));
  EXPECT_EQ(size_of(file), static_cast<off_t>(block));
  std::vector<char> back(n);
  ASSERT_EQ(store.read_at(fd, back.data(), n, at), static_cast<ssize_t>(n));
  EXPECT_EQ(back, b);
  EXPECT_EQ(store.view(fd, at, n), nullptr);
  EXPECT_EQ(store.writable_view(fd, at, n), nullptr);
  // A read past what the file holds comes back short by what is missing.
  EXPECT_EQ(store.read_at(fd, back.data(), n, static_cast<off_t>(2 * block)), static_cast<ssize_t>(block));
}

TEST_F(SpillStore, ALimitBelowOneBlockLeavesEverythingToTheFile) {
  for (std::size_t limit : {std::size_t(0), block - 1}) {
    spill_store files_only;
    EXPECT_EQ(files_only.keep_in_memory(file, limit, block, "storetest"), file) << limit;
    EXPECT_EQ(files_only.file_descriptor(), -1);
  }
  fd = file;
  write_blocks(2, 3);
  EXPECT_EQ(size_of(file), static_cast<off_t>(2 * block));
  EXPECT_EQ(store.bytes_held(fd), static_cast<long long>(2 * block));
  EXPECT_TRUE(reads_back(2, 3));
}

}  // namespace
