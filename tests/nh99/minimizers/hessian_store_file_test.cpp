// The Hessian store's temporary file: its layout, its private creation, the
// round trip, and the ends of a run that cannot write or read it whole; the
// bare binary stream forms of the store.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fvar.hpp>

#include "fatal_expect.hpp"
#include "minimizers/hessian_store_file.hpp"
#include "temp_file_names.hpp"

namespace {

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// This process's store file, in the working directory.
std::string hessian_file() {
  fill_ad_random_part();
  return std::string("fmm_tmp.") + ad_random_part;
}

// (i, j) holds 10 i + j.
void fill(dfsdmat& h) {
  for (int i = 1; i <= h.size(); ++i)
    for (int j = 1; j <= i; ++j) h(i, j) = 10.0 * i + j;
}

}  // namespace

TEST(HessianStoreFile, HoldsTheOrderThenThePackedRows) {
  dfsdmat h(3);
  fill(h);
  h.save();
  const std::string bytes = file_bytes(hessian_file());
  ASSERT_EQ(bytes.size(), 4u + 48u);
  std::int32_t order = 0;
  std::memcpy(&order, bytes.data(), 4);
  EXPECT_EQ(order, 3);
  const double expected[] = {11, 21, 22, 31, 32, 33};
  for (int k = 0; k < 6; ++k) {
    double d = 0.0;
    std::memcpy(&d, bytes.data() + 4 + 8 * k, 8);
    EXPECT_EQ(d, expected[k]) << k;
  }
  h.restore();
}

// Private while the matrix is out, gone once it is back or its store ends.
TEST(HessianStoreFile, IsPrivateWhileSavedAndRemovedAfterUse) {
  for (bool restored : {true, false}) {
    {
      dfsdmat h(2);
      fill(h);
      h.save();
      struct stat st;
      ASSERT_EQ(::stat(hessian_file().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      if (restored) {
        h.restore();
        EXPECT_NE(::access(hessian_file().c_str(), F_OK), 0);
      }
    }
    EXPECT_NE(::access(hessian_file().c_str(), F_OK), 0) << restored;
  }
}

TEST(HessianStoreFile, RestoreBringsBackWhatWasSaved) {
  dfsdmat h(4);
  fill(h);
  h.save();
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= i; ++j) h(i, j) = -1.0;
  h.restore();
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_EQ(h(i, j), 10.0 * i + j);
  // A second save after the restore starts the file afresh.
  h(4, 4) = 0.5;
  h.save();
  EXPECT_EQ(file_bytes(hessian_file()).size(), 4u + 80u);
  h(4, 4) = 7.0;
  h.restore();
  EXPECT_EQ(h(4, 4), 0.5);
}

TEST(HessianStoreFile, OrderZeroWritesTheHeaderOnly) {
  dfsdmat h(0);
  h.save();
  EXPECT_EQ(file_bytes(hessian_file()), std::string("\0\0\0\0", 4));
  h.restore();
}

TEST(HessianStoreFile, BinaryStreamsCarryTheBarePackedDoubles) {
  dfsdmat h(3);
  fill(h);
  {
    uostream out("hessian.bin");
    out << h;
  }
  EXPECT_EQ(file_bytes("hessian.bin").size(), 48u);
  dfsdmat back(3);
  uistream in("hessian.bin");
  in >> back;
  EXPECT_TRUE(in.good());
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_EQ(back(i, j), 10.0 * i + j);
}

// The name is planted in the child, which names its file after its own pid.
TEST(HessianStoreFileDeath, AnExistingNameOrLinkIsNeverOpened) {
  for (bool link : {true, false}) {
    EXPECT_EXIT(
        {
          if (link) {
            ::symlink("elsewhere.txt", hessian_file().c_str());
          } else {
            std::ofstream(hessian_file()) << "someone else's";
          }
          dfsdmat h(2);
          h.save();
        },
        ::testing::ExitedWithCode(1),
        ::testing::ContainsRegex("error trying to open temporary hessian file fmm_tmp\\." +
                                 random_part_regex + ": File exists\n"));
    const std::vector<std::string> left = temp_files_in(".");
    ASSERT_EQ(left.size(), 1u) << link;
    struct stat st;
    ASSERT_EQ(::lstat(left[0].c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), link);
    if (!link) {
      EXPECT_EQ(file_bytes(left[0]), "someone else's");
    }
    ::unlink(left[0].c_str());
  }
  struct stat st;
  EXPECT_NE(::stat("elsewhere.txt", &st), 0);  // nothing was created through the link
}

// The file size limit cuts the matrix's 1684 bytes short (and leaves room
// for the message in the captured standard error).
TEST(HessianStoreFileDeath, ShortWriteEndsTheRun) {
  dfsdmat h(20);
  fill(h);
  EXPECT_FATAL(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        h.save();
      },
      1, "Error writing to temporary hess file in dfsdmat::save()\n");
}

TEST(HessianStoreFileDeath, ShortOrForeignFileEndsTheRestore) {
  dfsdmat h(3);
  fill(h);
  h.save();
  ASSERT_EQ(::truncate(hessian_file().c_str(), 20), 0);
  EXPECT_FATAL(h.restore(), 1, "Error reading from temporary hess file in dfsdmat::save()\n");
  // A file that holds a matrix of another order is not read into this one.
  h.save();
  const std::int32_t other = 2;
  {
    std::fstream f(hessian_file(), std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(&other), 4);
  }
  EXPECT_FATAL(h.restore(), 1, "Error reading from temporary hess file in dfsdmat::save()\n");
  dfsdmat never_saved(2);
  EXPECT_FATAL(never_saved.restore(), 1, "Error reading from temporary hess file in dfsdmat::save()\n");
}
