// Spill-file names from ADTMP/ADTMP1 and their private creation.
#include "engine/temp_file.hpp"

#include <climits>
#include <cstdlib>
#include <fcntl.h>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"

std::string temp_file_name(const char* env_var, const char* base) {
  std::string name;
  const char* dir = std::getenv(env_var);
  if (dir && *dir) {
    name = dir;
    name += '/';
  }
  name += base;
  name += '.';
  name += ad_random_part;
  if (name.size() >= PATH_MAX) {
    ad_fatal("Error -- temporary file name longer than " + std::to_string(PATH_MAX - 1) +
                 " characters: " + name + "\n",
             1);
  }
  return name;
}

int open_spill_file(const std::string& name) {
  return ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
}
