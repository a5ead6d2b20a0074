// The mapped and the system-call transfers of spill blocks.
#include "engine/spill_mapping.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems that write a file's existing blocks in place (statfs f_type).
constexpr long ext_magic = 0xEF53;  // ext2, ext3, ext4
constexpr long xfs_magic = 0x58465342;
constexpr long tmpfs_magic = 0x01021994;

// Moves all n bytes unless the file ends or a call fails first; returns the
// count moved, or -1 (errno set) when the first call failed, as one call would.
template <typename Transfer, typename Byte>
ssize_t transfer_all(Transfer transfer, int fd, Byte* data, std::size_t n, off_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = transfer(fd, data + done, n - done, offset + static_cast<off_t>(done));
    if (k < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (k == 0) break;
    done += static_cast<std::size_t>(k);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

bool spill_mapping::overwrites_in_place(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  const long type = static_cast<long>(fs.f_type);
  return type == ext_magic || type == xfs_magic || type == tmpfs_magic;
}

spill_mapping::~spill_mapping() { release(); }

void spill_mapping::release() {
  if (base_) ::munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
  held_ = 0;
  fd_ = -1;
  in_place_ = read_write_ = false;
  turn_ = turn::none;
}

void spill_mapping::check(int fd, turn t) {
  if (fd == fd_ && t == turn_) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    release();
    fd_ = fd;
    turn_ = t;
    return;
  }
  if (fd != fd_ || st.st_dev != device_ || st.st_ino != inode_) {
    release();
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    in_place_ = overwrites_in_place(fd);
  }
  held_ = std::min(held_, static_cast<std::size_t>(st.st_size));
  const int flags = ::fcntl(fd, F_GETFL);
  read_write_ = flags != -1 && (flags & O_ACCMODE) == O_RDWR;
  turn_ = t;
}

bool spill_mapping::mapped(off_t offset, std::size_t n) {
  if (!in_place_ || !read_write_ || offset < 0) return false;
  const std::size_t end = static_cast<std::size_t>(offset) + n;
  if (end > held_) return false;
  if (end <= length_) return true;
  // Widened past what the file holds, so that a recording that grows a
  // little maps again rarely; only bytes the file holds are ever touched.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t want = (held_ + held_ / 4 + page - 1) / page * page;
  void* p = base_ ? ::mremap(base_, length_, want, MREMAP_MAYMOVE)
                  : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return false;  // the old mapping, if any, is still in place
  base_ = static_cast<char*>(p);
  length_ = want;
  return true;
}

ssize_t spill_mapping::write_at(int fd, const void* data, std::size_t n, off_t offset) {
  check(fd, turn::writing);
  if (mapped(offset, n)) {
    std::memcpy(base_ + offset, data, n);
    return static_cast<ssize_t>(n);
  }
  const ssize_t done = transfer_all(::pwrite, fd, static_cast<const char*>(data), n, offset);
  if (done > 0 && offset >= 0) held_ = std::max(held_, static_cast<std::size_t>(offset + done));
  return done;
}

ssize_t spill_mapping::read_at(int fd, void* data, std::size_t n, off_t offset) {
  check(fd, turn::reading);
  if (mapped(offset, n)) {
    std::memcpy(data, base_ + offset, n);
    return static_cast<ssize_t>(n);
  }
  return transfer_all(::pread, fd, static_cast<char*>(data), n, offset);
}

const void* spill_mapping::view(int fd, off_t offset, std::size_t n) {
  check(fd, turn::reading);
  return mapped(offset, n) ? base_ + offset : nullptr;
}

void* spill_mapping::writable_view(int fd, off_t offset, std::size_t n) {
  check(fd, turn::writing);
  return mapped(offset, n) ? base_ + offset : nullptr;
}
