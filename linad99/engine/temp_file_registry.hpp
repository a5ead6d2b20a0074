// The record of the temporary files this process has created and not yet
// removed, so that every ending of the process removes them: a normal exit,
// the exit hook, and the signal handlers, which may only make
// async-signal-safe calls. Entries are fixed-size slots filled before they
// are published, so a handler that interrupts a change sees either no entry
// or a whole one. A forked child inherits the record but removes only the
// files it created itself.
#pragma once

#include <string>

// Records name as the file this process created as descriptor fd; false when
// every slot is taken.
bool record_temp_file(int fd, const std::string& name);

// Removes the file recorded for fd when this process created it, and forgets
// the entry; nothing happens for a descriptor that was never recorded.
void remove_recorded_temp_file(int fd);

// Removes every recorded file this process created. Async-signal-safe: it
// makes only getpid and unlink calls on names stored in advance.
void remove_all_recorded_temp_files() noexcept;
