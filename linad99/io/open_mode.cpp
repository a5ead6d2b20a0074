// Translates an int opening mode into std::ios_base::openmode, flag by flag,
// so that only the standard flags survive whatever else the int holds.
#include "io/open_mode.hpp"

std::ios_base::openmode openmode_from_int(int mode) {
  static const std::ios_base::openmode flags[] = {
      std::ios_base::app, std::ios_base::ate, std::ios_base::binary,
      std::ios_base::in,  std::ios_base::out, std::ios_base::trunc};
  std::ios_base::openmode result{};
  for (std::ios_base::openmode flag : flags) {
    if (mode & static_cast<int>(flag)) result |= flag;
  }
  return result;
}
