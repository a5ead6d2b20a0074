// Whether a name may be opened as an input file stream. Only an existing
// regular file (after symbolic links) qualifies: a directory opens but fails
// at its first read, and a pipe or device may block the open itself, so the
// input streams refuse such names before opening and fail as they would on a
// missing file.
#pragma once

bool names_regular_file(const char* name);
