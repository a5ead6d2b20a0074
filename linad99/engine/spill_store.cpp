// The split of a stack's spill between its memory file and its named file.
#include "engine/spill_store.hpp"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptors of the standard streams stay theirs: a memory file that took
// the place of a closed one would receive what is written to that stream.
int memory_file(const char* name) {
  int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // Duplicates onto the lowest free descriptor above the standard streams; the file survives the
  // close below because the duplicate still refers to it. If this fails, the -1 makes
  // keep_in_memory() fall back to the named file.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

long long size_of(int fd) {
  struct stat st;
  return fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

}  // namespace

// Returns the descriptor the caller is to pass to later transfers. The limit is rounded down to
// whole blocks, so that blocks laid end to end from offset 0 never straddle the boundary: limit
// 1000 with block 300 keeps 900 bytes.
int spill_store::keep_in_memory(int file_fd, std::size_t limit, std::size_t block, const char* name) {
  const std::size_t bytes = block > 0 ? limit / block * block : 0;
  if (bytes == 0) return file_fd;
  const int fd = memory_file(name);
  if (fd < 0) return file_fd;
  memory_bytes_ = bytes;
  file_fd_ = file_fd;
  return fd;
}

// With 900 bytes in memory, 300 bytes at offset 800 become 100 at 800 of the memory file and 200,
// taken from data + 100, at offset 0 of the named file.
template <class Transfer>
ssize_t spill_store::split(int fd, std::size_t n, off_t offset, Transfer transfer) {
  if (memory_bytes_ == 0 || offset < 0) return transfer(first_, fd, 0, n, offset);
  const std::size_t at = static_cast<std::size_t>(offset);
  const std::size_t below = at < memory_bytes_ ? std::min(n, memory_bytes_ - at) : 0;
  if (below > 0) {
    const ssize_t done = transfer(first_, fd, 0, below, offset);
    // A short or failed first part ends the transfer, since the count returned must describe an
    // unbroken run from the start of the data.
    if (done != static_cast<ssize_t>(below) || below == n) return done;
  }
  const ssize_t done =
      transfer(rest_, file_fd_, below, n - below, static_cast<off_t>(at + below - memory_bytes_));
  // Bytes already moved outweigh the failure: the caller sees a short count, and -1 only when
  // nothing was moved.
  if (done < 0) return below > 0 ? static_cast<ssize_t>(below) : -1;
  return static_cast<ssize_t>(below) + done;
}

// Picks the one file holding the whole range and rewrites fd and offset to suit it. A range across
// the boundary gives false, as no single address covers it; the views then return null, while
// read_at() and write_at() can still split it.
bool spill_store::part_of(int& fd, off_t& offset, std::size_t n, spill_mapping*& part) {
  part = &first_;
  if (memory_bytes_ == 0 || offset < 0) return true;
  const std::size_t at = static_cast<std::size_t>(offset);
  if (at + n <= memory_bytes_) return true;
  if (at < memory_bytes_) return false;
  part = &rest_;
  fd = file_fd_;
  offset = static_cast<off_t>(at - memory_bytes_);
  return true;
}

ssize_t spill_store::write_at(int fd, const void* data, std::size_t n, off_t offset) {
  const char* bytes = static_cast<const char*>(data);
  return split(fd, n, offset, [bytes](spill_mapping& m, int f, std::size_t from, std::size_t k, off_t at) {
    return m.write_at(f, bytes + from, k, at);
  });
}

ssize_t spill_store::read_at(int fd, void* data, std::size_t n, off_t offset) {
  char* bytes = static_cast<char*>(data);
  return split(fd, n, offset, [bytes](spill_mapping& m, int f, std::size_t from, std::size_t k, off_t at) {
    return m.read_at(f, bytes + from, k, at);
  });
}

const void* spill_store::view(int fd, off_t offset, std::size_t n) {
  spill_mapping* part = nullptr;
  return part_of(fd, offset, n, part) ? part->view(fd, offset, n) : nullptr;
}

void* spill_store::writable_view(int fd, off_t offset, std::size_t n) {
  spill_mapping* part = nullptr;
  return part_of(fd, offset, n, part) ? part->writable_view(fd, offset, n) : nullptr;
}

// Only the mappings go; the boundary and the named file's descriptor stay, so later offsets still
// lead to the same file.
void spill_store::release() {
  first_.release();
  rest_.release();
}

long long spill_store::bytes_held(int fd) const { return size_of(fd) + size_of(file_fd_); }
