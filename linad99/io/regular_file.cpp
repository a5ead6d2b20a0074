// The regular-file test of the input streams, through stat, which follows
// symbolic links as the open that comes after it does.
#include "io/regular_file.hpp"

#include <sys/stat.h>

bool names_regular_file(const char* name) {
  struct stat status;
  return name != nullptr && ::stat(name, &status) == 0 && S_ISREG(status.st_mode);
}
