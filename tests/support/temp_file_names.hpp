// What the tests know about the names of the run's temporary files: a stem,
// a dot and the process-unique suffix "<pid>-<8 hex digits>.tmp".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The suffix as a regular expression, for messages of a forked child whose
// pid the test does not know.
inline const std::string random_part_regex = "[0-9]+-[0-9a-f]{8}\\.tmp";

// The entries of dir named after one of the engine's or the Hessian store's
// temporary files, whatever process made them.
inline std::vector<std::string> temp_files_in(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    const std::string name = entry.path().filename().string();
    for (const char* stem : {"gradfil1.", "gradfil2.", "varssave.", "cmpdiff.", "fmm_tmp."}) {
      if (name.rfind(stem, 0) == 0) found.push_back(name);
    }
  }
  return found;
}
