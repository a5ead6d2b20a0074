// An advisory lock (flock) on the working directory itself, so that no lock
// file is left behind; the system drops it when the process ends, however it
// ends.
#include "program/exchange_files_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

int held_fd = -1;

void warn_unlocked(int reason) {
  std::cerr << "Warning -- could not lock the working directory against other runs: "
            << std::strerror(reason) << "\n";
}

}  // namespace

void hold_exchange_files_lock() {
  if (held_fd >= 0) return;
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    warn_unlocked(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      warn_unlocked(errno);
      ::close(fd);
      return;
    }
    std::cerr << "Waiting for another run in this directory to finish its Hessian and reports\n";
    int status = 0;
    while ((status = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (status != 0) {
      warn_unlocked(errno);
      ::close(fd);
      return;
    }
  }
  held_fd = fd;
}

void release_exchange_files_lock() {
  if (held_fd < 0) return;
  ::close(held_fd);
  held_fd = -1;
}
