// Directory services: thin wrappers of mkdir, chdir, getcwd and opendir. The
// working directory is read into a buffer that grows until the path fits, so
// a deep directory is read whole rather than failing at a fixed length.
#include "tools/directories.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "strings/adstring.hpp"

namespace {
// Owner read, write and search: without search permission the owner could
// neither create nor open anything inside the new directory.
constexpr mode_t directory_mode = S_IRWXU;
}  // namespace

int ad_mkdir(const char* path) { return mkdir(path, directory_mode); }

int ad_chdir(const char* path) { return chdir(path); }

void ad_getcd(adstring& s) {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      s = adstring();
      return;
    }
    buffer.resize(buffer.size() * 2);
  }
  s = adstring(buffer.data());
}

int make_sub_directory(const char* path) {
  if (DIR* dir = opendir(path)) {
    closedir(dir);
    return 1;
  }
  return ad_mkdir(path);
}
