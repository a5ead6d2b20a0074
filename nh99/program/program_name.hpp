// How the program name that every file of a run is named after comes from
// argv[0]. Only the last path component is touched: it is lower-cased and its
// extension (such as ".exe") is cut, while the directory part is kept as it
// is, so a program started through any path finds its files beside it.
#pragma once

#include <string>

// argv[0] with its last path component lower-cased; null gives "".
std::string lower_case_program_name(const char* argv0);
// name without the extension of its last component: cut before the first
// "." of that component, unless the "." starts the component or ends the
// whole text. Without such a "." the name stays whole.
std::string cut_program_extension(const std::string& name);
// The name the usage line shows: the last component (after the last "/" or
// "\\"), lower-cased, without its extension.
std::string usage_program_name(const char* argv0);
