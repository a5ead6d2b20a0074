// Creation of the run's temporary files: a name that already exists, as a
// file or as a link, is never opened, truncated or followed, and a file never
// takes the descriptor of a closed standard stream.
#include <fvar.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/temp_file.hpp"
#include "fatal_expect.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TempFiles, AnExistingNameIsNeverOpenedTruncatedOrFollowed) {
  const std::string name = temp_file_name("ADTMP1", "probe");
  std::ofstream("target") << "keep";
  struct Case {
    const char* what;
    void (*plant)(const std::string& name);
  };
  const Case cases[] = {
      {"file", [](const std::string& n) { std::ofstream(n) << "someone else's"; }},
      {"link", [](const std::string& n) { fs::create_symlink(fs::absolute("target"), n); }},
      {"dangling link",
       [](const std::string& n) { fs::create_symlink(fs::absolute("absent"), n); }},
  };
  for (const Case& c : cases) {
    c.plant(name);
    errno = 0;
    EXPECT_EQ(create_temp_file(name), -1) << c.what;
    EXPECT_EQ(errno, EEXIST) << c.what;
    struct stat st;
    ASSERT_EQ(::lstat(name.c_str(), &st), 0) << c.what;  // left in place
    if (!S_ISLNK(st.st_mode)) {
      EXPECT_EQ(read_text(name), "someone else's");
    }
    fs::remove(name);
  }
  EXPECT_EQ(read_text("target"), "keep");
  EXPECT_FALSE(fs::exists("absent"));
  fs::remove("target");
}

// Spill data written to a descriptor 0, 1 or 2 would mix with whatever the
// run later writes to that stream.
TEST(TempFilesDeathTest, ClosedStandardStreamsAreNotReused) {
  EXPECT_EXIT(
      {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        const int fd = create_temp_file(temp_file_name("ADTMP1", "probe"));
        std::exit(fd > STDERR_FILENO ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
