// Directory services over the operating system's calls: creating a
// directory, changing to one and reading the current one. Paths go straight
// to the POSIX calls, never through a shell, so no path can run a command.
#pragma once

class adstring;

// Creates the directory path with mode 0700 (owner read, write and search;
// the process's file-creation mask may only take bits away). Returns 0 on
// success, -1 on failure with errno set.
int ad_mkdir(const char* path);
// Changes the working directory; returns 0 on success, -1 on failure.
int ad_chdir(const char* path);
// Gives s (and every shallow copy of it) the current working directory,
// however long; the empty text when it cannot be read.
void ad_getcd(adstring& s);
// 1 when path can be opened as a directory; otherwise creates it as
// ad_mkdir does and returns that result (0 or -1). The working directory is
// unchanged either way.
int make_sub_directory(const char* path);
