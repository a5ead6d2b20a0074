// Saving the packed Hessian store to its temporary file and reading it back.
// The file, "fmm_tmp.<suffix>" in the working directory, is private to the run
// (created afresh with mode 0600, never through a symbolic link, its suffix
// unique to the process) and removed when the matrix comes back. A matrix that
// cannot be written or read whole ends the run: the minimiser must never go
// on with a Hessian approximation that is partly stale.
#include "minimizers/hessian_store_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/exit_hooks.hpp"
#include "engine/temp_file.hpp"
#include "io/binary_streams.hpp"

namespace {

std::size_t packed_count(int order) {
  return static_cast<std::size_t>(order) * (static_cast<std::size_t>(order) + 1) / 2;
}

// Writes all bytes, resuming after partial writes and interrupted calls;
// false when the file takes no more.
bool write_all(int fd, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t done = ::write(fd, p, bytes);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    bytes -= static_cast<std::size_t>(done);
  }
  return true;
}

// Reads all bytes, resuming likewise; false at an early end of the file.
bool read_all(int fd, void* data, std::size_t bytes) {
  char* p = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t done = ::read(fd, p, bytes);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    bytes -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

void dfsdmat::save() {
  // A temporary file's descriptor is never 0, which reads as "no file open".
  if (tmp_file == 0) {
    const std::string name = temp_file_name(nullptr, "fmm_tmp");
    const int fd = create_temp_file(name);
    if (fd < 0) {
      temp_file_fatal("error trying to open temporary hessian file", name, errno);
      return;
    }
    tmp_file = fd;
  }
  const std::int32_t order = n;
  if (::lseek(tmp_file, 0, SEEK_SET) != 0 || !write_all(tmp_file, &order, sizeof order) ||
      !write_all(tmp_file, minp, packed_count(n) * sizeof(double))) {
    ad_fatal("Error writing to temporary hess file in dfsdmat::save()\n", 1);
  }
}

void dfsdmat::restore() {
  std::int32_t order = -1;
  // The file must hold this store's own matrix, written by the last save.
  if (tmp_file == 0 || ::lseek(tmp_file, 0, SEEK_SET) != 0 ||
      !read_all(tmp_file, &order, sizeof order) || order != n ||
      !read_all(tmp_file, minp, packed_count(n) * sizeof(double))) {
    ad_fatal("Error reading from temporary hess file in dfsdmat::save()\n", 1);
    return;
  }
  close_temp_file(tmp_file);
  tmp_file = 0;
}

uostream& operator<<(uostream& ofs, const dfsdmat& m) {
  ofs.write_bytes(m.getminp(), static_cast<std::streamsize>(packed_count(m.size()) * sizeof(double)));
  return ofs;
}

uistream& operator>>(uistream& ifs, dfsdmat& m) {
  ifs.read_bytes(m.getminp(), static_cast<std::streamsize>(packed_count(m.size()) * sizeof(double)));
  return ifs;
}
