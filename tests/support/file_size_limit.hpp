// A file-size limit for the calling process, the way a full disk meets a
// program: once a file would grow past the limit its writes fail (EFBIG).
// The signal the system sends with such a write (SIGXFSZ) is ignored and
// blocked, so that a program which installs its own handler for it still
// sees only the failed write. Meant for a forked child (a death test, a
// program started by the test): it is never lifted, and the block survives
// the start of another program.
#pragma once

#include <sys/resource.h>

#include <csignal>

inline void limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  sigset_t file_size_signal;
  sigemptyset(&file_size_signal);
  sigaddset(&file_size_signal, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &file_size_signal, nullptr);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}
