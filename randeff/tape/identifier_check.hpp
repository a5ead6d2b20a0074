// Every record and saved block on the second-order tape starts with a
// two-letter identifier; every reader checks it at its position first, so a
// reader out of step with its list stops the run instead of reading garbage.
#pragma once

class test_smartlist;

// Checks that the bytes at the list's position are id and moves past them; a
// mismatch writes what was expected and the four bytes found to standard
// error and ends the run. The optimised build only moves past them.
void checkidentiferstring(const char* id, test_smartlist& list);
