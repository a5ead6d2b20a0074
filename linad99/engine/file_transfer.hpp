// Whole transfers to and from the run's files: read and write may move fewer
// bytes than asked, so the spill and store files loop until all have moved.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads or writes (transfer is ::read or ::write) all n bytes unless the file
// ends or fails first; returns the count moved.
template <typename Transfer, typename Byte>
std::size_t transfer_all(Transfer transfer, int fd, Byte* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = transfer(fd, data + done, n - done);
    if (k <= 0) break;
    done += static_cast<std::size_t>(k);
  }
  return done;
}

// The same at the file offset given (transfer is ::pread or ::pwrite), which
// leaves the file's own position alone.
template <typename Transfer, typename Byte>
std::size_t transfer_all_at(Transfer transfer, int fd, Byte* data, std::size_t n, off_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = transfer(fd, data + done, n - done, offset + static_cast<off_t>(done));
    if (k <= 0) break;
    done += static_cast<std::size_t>(k);
  }
  return done;
}
