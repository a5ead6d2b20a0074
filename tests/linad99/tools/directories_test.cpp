// Directory services on the test process's scratch directory: the mode of a
// new directory (owner search permission included), the results of failed
// calls, and reading a working directory longer than any fixed buffer.
#include <gtest/gtest.h>

#include <fvar.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string text(const adstring& s) { return static_cast<const char*>(s); }

mode_t permissions_of(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) return 07777;
  return st.st_mode & 07777;
}

// Sets the file-creation mask for one test and puts the old one back.
class MaskedTest : public ::testing::Test {
 protected:
  void set_mask(mode_t mask) { umask(mask); }
  void SetUp() override { saved_ = umask(0); }
  void TearDown() override { umask(saved_); }

 private:
  mode_t saved_ = 0;
};

// Keeps the working directory of the test process for the ones after it.
class WorkingDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

}  // namespace

using DirectoriesTest = MaskedTest;

TEST_F(DirectoriesTest, NewDirectoriesGiveTheOwnerSearchPermission) {
  EXPECT_EQ(ad_mkdir("made"), 0);
  EXPECT_EQ(permissions_of("made"), 0700u);
  // Search permission is what lets the owner work inside it.
  std::ofstream("made/inside.txt") << "x";
  EXPECT_TRUE(std::filesystem::exists("made/inside.txt"));

  EXPECT_EQ(make_sub_directory("sub"), 0);
  EXPECT_EQ(permissions_of("sub"), 0700u);

  set_mask(077);  // the mask only takes bits away, and none of the owner's
  EXPECT_EQ(ad_mkdir("masked"), 0);
  EXPECT_EQ(permissions_of("masked"), 0700u);
}

TEST_F(DirectoriesTest, FailedCreationsReturnMinusOneWithTheReason) {
  ASSERT_EQ(ad_mkdir("exists"), 0);
  errno = 0;
  EXPECT_EQ(ad_mkdir("exists"), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(ad_mkdir("no_parent/child"), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(make_sub_directory("no_parent/child"), -1);
  EXPECT_EQ(errno, ENOENT);
  // A file of that name is not a directory and cannot become one.
  std::ofstream("plain_file") << "x";
  EXPECT_EQ(make_sub_directory("plain_file"), -1);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(DirectoriesTest, AnExistingDirectoryIsReportedAndLeftAlone) {
  ASSERT_EQ(ad_mkdir("there"), 0);
  std::ofstream("there/keep.txt") << "x";
  const auto cwd = std::filesystem::current_path();
  EXPECT_EQ(make_sub_directory("there"), 1);
  EXPECT_EQ(make_sub_directory("."), 1);
  EXPECT_TRUE(std::filesystem::exists("there/keep.txt"));
  EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST_F(WorkingDirectoryTest, ChangesAndReadsTheWorkingDirectoryIntoTheWholeRing) {
  ASSERT_EQ(ad_mkdir("into"), 0);
  const std::string expected = (saved_ / "into").string();
  EXPECT_EQ(ad_chdir("into"), 0);
  adstring where("old");
  adstring copy(where);
  ad_getcd(where);
  EXPECT_EQ(text(copy), expected);
  EXPECT_EQ(ad_chdir("does_not_exist"), -1);
  ad_getcd(copy);
  EXPECT_EQ(text(where), expected);
}

TEST_F(WorkingDirectoryTest, ReadsAWorkingDirectoryOfAnyLength) {
  std::string path = saved_.string();
  // Nested 50-character names, well beyond 100 and 256 characters in all.
  for (int level = 0; level < 12; ++level) {
    std::string name(50, static_cast<char>('a' + level));
    ASSERT_EQ(ad_mkdir(name.c_str()), 0);
    ASSERT_EQ(ad_chdir(name.c_str()), 0);
    path += "/" + name;
  }
  adstring where;
  ad_getcd(where);
  EXPECT_EQ(text(where), path);
  EXPECT_GT(where.size(), 600);
}
