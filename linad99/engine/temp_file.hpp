// Names, creation and removal of the run's temporary files. A name is
// "<dir>/<stem>.<ad_random_part>" when the directory variable is set and
// non-empty, else "<stem>.<ad_random_part>" in the working directory; the
// suffix is unique to the process, so concurrent runs in one directory never
// meet. The files are private to the run (mode 0600, never through a symbolic
// link) and removed at every ending of the process, signals included.
#pragma once

#include <string>

// The temporary file name for stem ("gradfil1", "cmpdiff", ...) under the
// directory named by the environment variable env_var (the working directory
// when env_var is null). A name longer than the system's path limit is
// reported and ends the run.
std::string temp_file_name(const char* env_var, const char* stem);

// How a file comes into being: a name of the run's own must not exist yet;
// a name a caller chose replaces whatever file it names.
enum class temp_file_mode { exclusive, replace };

// Opens name for reading and writing as a fresh private file, recorded for
// removal at the process's end; the descriptor is never one of the standard
// streams'. Returns -1 with errno set on failure (an existing file or link of
// an exclusive name is left as it was).
int create_temp_file(const std::string& name, temp_file_mode mode = temp_file_mode::exclusive);

// Removes the file created as fd (only if this process created it) and closes
// fd; returns the result of close.
int close_temp_file(int fd);

// Writes "<what> <name>: <the system's reason for err>" to standard error and
// ends the run with status 1.
void temp_file_fatal(const char* what, const std::string& name, int err);
