// Names and opening of the engine's temporary spill files. A name is
// "<dir>/<base>.<suffix>" when the directory variable is set and non-empty,
// else "<base>.<suffix>" in the working directory. The files are private to
// the run: created with mode 0600, truncated, never through a symbolic link.
#pragma once

#include <string>

// The spill file name for base ("gradfil1", "cmpdiff", ...) under the directory
// named by the environment variable env_var, with the suffix ad_random_part.
// A name longer than the system's path limit is reported and ends the run.
std::string temp_file_name(const char* env_var, const char* base);

// Opens name for reading and writing as a fresh private file; -1 on failure.
int open_spill_file(const std::string& name);
